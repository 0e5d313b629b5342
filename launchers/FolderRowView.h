#pragma once

#include "app/KeyHighlightableMenuRow.h"
#include "platform/Image.h"
#include "platform/View.h"

#include <functional>
#include <string>

// One row of the Folders menu (and of the launchers' action pages): a 16 pt icon or a "‹" and
// the title, with a "›" at the right for folders. It lights up under the pointer and under the
// keyboard and handles its own clicks, so the menu can change while it stays open. Made only in
// code.
class FolderRowView : public platform::View, public KeyHighlightableMenuRow {
 public:
  enum class Accessory { none, chevron, back };

  static constexpr double kLeftPad = 14;
  static constexpr double kIconSize = 16;
  static constexpr double kGap = 6;
  static constexpr double kRightPad = 26;
  static constexpr double kMinWidth = 180;
  static constexpr double kMaxWidth = 380;
  static constexpr double kHeight = 22;

  FolderRowView(std::string title, platform::ImageRef icon, Accessory accessory, std::function<void()> onSingleClick,
                std::function<void()> onRightClick);

  const std::string& titleText() const { return titleText_; }
  const platform::ImageRef& icon() const { return icon_; }
  Accessory accessory() const { return accessory_; }
  bool hovered() const { return hovered_; }
  [[nodiscard]] bool keyHighlighted() const override { return keyHighlighted_; }
  // Redraws only when the value changes.
  void setKeyHighlighted(bool highlighted) override;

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
  Accessory accessory_ = Accessory::none;
  std::function<void()> onSingleClick_;
  std::function<void()> onRightClick_;
  bool hovered_ = false;
  bool keyHighlighted_ = false;
};
