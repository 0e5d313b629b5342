#pragma once

#include "platform/View.h"

#include <functional>

namespace platform {
class Button;
class ImageView;
class TextField;
}  // namespace platform

// A row of the Apps settings pane's application list: a check box that files the application
// into the selected folder, its icon and its name.
class AppCheckCellView : public platform::View {
 public:
  AppCheckCellView();

  platform::Button& check() const { return *check_; }
  platform::ImageView& iconView() const { return *icon_; }
  platform::TextField& label() const { return *label_; }
  // Run by the check box; the owner decides from its own state, not from the box.
  std::function<void()> onToggle;

  bool isFlipped() const override { return true; }
  void layout() override;

 protected:
  void didResize(platform::Size) override { layout(); }

 private:
  void toggled();

  platform::Button* check_ = nullptr;
  platform::ImageView* icon_ = nullptr;
  platform::TextField* label_ = nullptr;
};
