#pragma once

#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/cover/RetiredPanels.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Panel;
}  // namespace platform

class IconTooltip;

// The small bar under the system's overflow arrow that shows what the overflow holds. It sits
// just above ordinary windows on every Space and stays until the manager hides it; it neither
// closes on clicks nor watches them. Main thread only.
class ApplePileBarController {
 public:
  static constexpr double kHeight = 42;
  static constexpr double kBarGap = 4;
  static constexpr double kScreenInset = 8;
  static constexpr int kLevel = 2;

  ApplePileBarController();
  ~ApplePileBarController();
  ApplePileBarController(const ApplePileBarController&) = delete;
  ApplePileBarController& operator=(const ApplePileBarController&) = delete;

  // Shows the cells centred under the arrow (screen coordinates, y up), clamped 8 pt inside
  // the screen's whole frame, 4 pt under the bar. Same keys and frame while up: nothing
  // changes. No cells: hidden.
  void show(std::vector<HiddenIconStripView::Cell> cells, std::vector<std::string> keys, double arrowMidX,
            double barBottomY, const platform::Screen& screen);
  void hide();

  [[nodiscard]] bool isShown() const { return shown_; }
  [[nodiscard]] const std::vector<std::string>& shownKeys() const { return shownKeys_; }
  [[nodiscard]] platform::Rect shownFrame() const { return shownFrame_; }
  [[nodiscard]] platform::Panel* panel() const { return panel_.get(); }
  [[nodiscard]] HiddenIconStripView* stripView() const { return stripView_; }
  [[nodiscard]] IconTooltip* tooltip() const { return tooltip_.get(); }

  // The bar's frame for `cellCount` cells.
  [[nodiscard]] static platform::Rect barFrame(std::size_t cellCount, double arrowMidX, double barBottomY,
                                               const platform::Rect& screenFrame);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void updateTooltip(std::optional<platform::Rect> iconScreenRect, const std::optional<std::string>& name);

  std::unique_ptr<platform::Panel> panel_;
  // Panels taken down, kept until the queue's next turn: a cell's action may take its own
  // panel down while the panel is still delivering the click.
  RetiredPanels retired_;
  HiddenIconStripView* stripView_ = nullptr;  // inside panel_
  std::unique_ptr<IconTooltip> tooltip_;
  std::vector<std::string> shownKeys_;
  platform::Rect shownFrame_;
  bool shown_ = false;
  platform::Lifetime lifetime_;
};
