#pragma once

#include "platform/Window.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TextField;
class View;
}  // namespace platform

// The small floating panel that asks for a snippet's blanks before it is typed: one labelled
// field per blank, Cancel and Insert. It finishes exactly once: with every field's text on
// Insert (or Return in a field), with nothing on Cancel, Escape, losing key or closing.
class TextExpansionFillPanel : public platform::WindowDelegate {
 public:
  using Values = std::map<std::string, std::string>;
  using Finish = std::function<void(std::optional<Values>)>;

  static constexpr const char* kTitle = "Fill In The Blanks";
  static constexpr double kFieldWidth = 250;

  // The panel window: takes the keyboard without becoming main; Escape cancels; Tab moves
  // through the fields only.
  class FillPanel : public platform::Panel {
   public:
    using Panel::Panel;
    std::function<void()> onCancel;

    bool canBecomeKey() const override { return true; }
    bool canBecomeMain() const override { return false; }
    void cancelOperation() override {
      if (onCancel) onCancel();
    }
    void sendEvent(const platform::Event& event) override;
    // Tab in `from` moves the focus to `to`, and Shift-Tab in `to` back to `from`.
    void setNextKeyView(platform::View& from, platform::View& to);

   private:
    std::vector<std::pair<platform::WeakRef<platform::View>, platform::WeakRef<platform::View>>> keyLoop_;
  };

  // `names` is never empty: the blank names in order of first appearance.
  TextExpansionFillPanel(std::vector<std::string> names, Finish finish);
  ~TextExpansionFillPanel() override;
  TextExpansionFillPanel(const TextExpansionFillPanel&) = delete;
  TextExpansionFillPanel& operator=(const TextExpansionFillPanel&) = delete;

  // Builds the panel on first use, places it on the screen under the pointer, brings it up
  // and puts the caret in the first field.
  void show();
  void insertTapped();
  void cancelTapped();
  void windowDidResignKey(platform::Window&) override;
  void windowWillClose(platform::Window&) override;
  // The owner closes the panel itself: finished, ordered out, and the completion told nothing.
  void abandon();

  bool isFinished() const { return finished_; }
  FillPanel& panel();
  const std::vector<platform::TextField*>& fields() const { return fields_; }

 private:
  std::unique_ptr<platform::View> buildContent();
  void finishWith(std::optional<Values> values);

  Finish finish_;
  std::vector<std::string> names_;
  std::vector<platform::TextField*> fields_;
  bool finished_ = false;
  std::unique_ptr<FillPanel> panel_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
