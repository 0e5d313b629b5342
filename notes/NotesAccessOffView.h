#pragma once

#include "platform/StackView.h"

#include <functional>
#include <string>

namespace platform {
class Button;
class TextField;
}  // namespace platform

// Stands in for a note list when scripting Notes was refused: where to turn it on, and a
// button that opens that page of System Settings (after telling the owner, which closes its
// window first). Starts hidden; the owner shows, hides and places it.
class NotesAccessOffView : public platform::StackView {
 public:
  static constexpr const char* kAutomationPaneURL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";

  explicit NotesAccessOffView(double fontSize);

  std::function<void()> onOpenSettings;

  platform::TextField& text() const { return *text_; }
  platform::Button& button() const { return *button_; }
  void openSettings();

  // The label's text: the steps to turn access on and the way back.
  static std::string labelText(bool macOS27);

  void layout() override;

 private:
  platform::TextField* text_ = nullptr;
  platform::Button* button_ = nullptr;
};
