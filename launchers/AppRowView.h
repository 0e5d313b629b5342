#pragma once

#include "app/KeyHighlightableMenuRow.h"
#include "platform/Image.h"
#include "platform/View.h"

#include <functional>
#include <string>

namespace platform {
class Menu;
}

// One application row of the Apps menu: a running dot, a 16 pt icon and the name. It lights up
// under the pointer and under the keyboard. A left click closes the menu and then acts; a right
// click acts with the menu left open, handing over the menu that holds the row. Made only in code.
class AppRowView : public platform::View, public KeyHighlightableMenuRow {
 public:
  static constexpr double kLeftPad = 14;
  static constexpr double kIconSize = 16;
  static constexpr double kGap = 6;
  static constexpr double kRightPad = 26;
  static constexpr double kMaxWidth = 210;
  static constexpr double kMinWidth = 180;
  static constexpr double kHeight = 22;

  AppRowView(std::string title, platform::ImageRef icon, bool isRunning, std::function<void()> onClick,
             std::function<void(platform::Menu*)> onRightClick);

  const std::string& titleText() const { return titleText_; }
  bool isRunning() const { return isRunning_; }
  bool hovered() const { return hovered_; }
  [[nodiscard]] bool keyHighlighted() const override { return keyHighlighted_; }
  // Redraws only when the value changes.
  void setKeyHighlighted(bool highlighted) override;
  // The title as drawn in the row's current width.
  std::string shownTitle() const;

  void mouseEntered(const platform::Event& event) override;
  void mouseExited(const platform::Event& event) override;
  void mouseDown(const platform::Event&) override {}
  void rightMouseDown(const platform::Event&) override {}
  void mouseUp(const platform::Event& event) override;
  void rightMouseUp(const platform::Event& event) override;
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  std::string titleText_;
  platform::ImageRef icon_;
  bool isRunning_ = false;
  std::function<void()> onClick_;
  std::function<void(platform::Menu*)> onRightClick_;
  bool hovered_ = false;
  bool keyHighlighted_ = false;
};
