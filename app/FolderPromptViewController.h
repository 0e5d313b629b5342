#pragma once

#include "platform/ViewController.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class Button;
class StackView;
class TextField;
class View;
}  // namespace platform

// The content of the prompt popover: a bold title, a secondary message, a name field and a
// row of Cancel and confirm buttons, at least 240 pt wide.
class FolderPromptViewController : public platform::ViewController {
 public:
  std::function<void(bool confirmed)> onClose;
  platform::TextField* titleLabel = nullptr;
  platform::TextField* messageLabel = nullptr;
  platform::TextField* field = nullptr;
  platform::Button* cancelButton = nullptr;
  platform::Button* confirmButton = nullptr;
  std::function<void(const std::string&)> nameHandler;
  std::function<void()> confirmHandler;
  bool editable = true;
  double fieldWidth = 240;
  // The views whose width is held to the prompt's width: message, field and button row.
  std::vector<platform::View*> widthConstraints;

  // Widens the prompt to fit both buttons side by side, never below 240 pt.
  void fitWidthToButtons();
  // The field takes the focus with its text selected, or the confirm button when there is no
  // field to type in.
  void takeFocus();
  // Hands the trimmed name (unless empty) or the confirmation over once, closing the prompt.
  void confirm();
  void cancel();

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  platform::StackView* stack_ = nullptr;
};
