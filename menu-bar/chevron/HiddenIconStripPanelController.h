#pragma once

#include "menu-bar/cover/RetiredPanels.h"

#include "app/AnchorDismissGuard.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "platform/EventMonitor.h"
#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Panel;
class View;
class VisualEffectView;
}  // namespace platform

class IconTooltip;

// The floating strip of hidden icons under the chevron, a frosted rounded panel at the pop-up
// menu level. It closes itself when a cell is clicked or when the user clicks anywhere
// outside it; the manager closes it on a second chevron click. Main thread only.
class HiddenIconStripPanelController {
 public:
  static constexpr double kHeight = 42;
  static constexpr double kCornerRadius = 10;
  static constexpr double kAnchorGap = 4;
  static constexpr double kScreenInset = 8;

  HiddenIconStripPanelController();
  ~HiddenIconStripPanelController();
  HiddenIconStripPanelController(const HiddenIconStripPanelController&) = delete;
  HiddenIconStripPanelController& operator=(const HiddenIconStripPanelController&) = delete;

  // Closes whatever is up, then shows the cells under `anchor` (the chevron's button); with no
  // cells it only closes. Each cell's action closes the panel before it runs.
  void show(std::vector<HiddenIconStripView::Cell> cells, platform::View* anchor);
  // Removes the monitors, takes the tooltip and the panel down, forgets the anchor. The
  // dismissal guard is kept. Harmless when nothing is up.
  void close();

  [[nodiscard]] bool isShown() const { return shown_; }
  [[nodiscard]] AnchorDismissGuard& dismissGuard() { return dismissGuard_; }

  [[nodiscard]] platform::Panel* panel() const { return panel_.get(); }
  [[nodiscard]] HiddenIconStripView* stripView() const { return stripView_; }
  [[nodiscard]] IconTooltip* tooltip() const { return tooltip_.get(); }

  // Where a panel of `size` goes: 4 pt under the anchor rectangle, centred on it, kept 8 pt
  // inside `bounds` (the upper clamp wins when both cannot hold).
  [[nodiscard]] static platform::Point anchoredOrigin(platform::Size size, const platform::Rect& anchor,
                                                      const platform::Rect& bounds);
  // Without an anchor: centred 8 pt under the top of the main screen's visible frame.
  [[nodiscard]] static platform::Point unanchoredOrigin(platform::Size size,
                                                        const std::optional<platform::Rect>& mainVisibleFrame);

  // The frosted menu-material background, rounded by the frost mask, that strips sit on (the
  // pile bar's too).
  [[nodiscard]] static std::unique_ptr<platform::VisualEffectView> frostedBackground(double width, double height);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void position(platform::Panel& panel, platform::Size size, platform::View* anchor);
  // The one place that asks where the anchor button is drawn when the packed cover draws it
  // elsewhere. No such drawing is published yet, so there is never an answer.
  [[nodiscard]] std::optional<platform::Rect> drawnAnchorRect(const platform::View& anchor) const;
  void armClickOutsideMonitor();
  void removeMonitors();
  void handleLocalClick(double timestamp);
  void updateTooltip(std::optional<platform::Rect> iconScreenRect, const std::optional<std::string>& name);

  std::unique_ptr<platform::Panel> panel_;
  // Panels taken down, kept until the queue's next turn: a cell's action may take its own
  // panel down while the panel is still delivering the click.
  RetiredPanels retired_;
  HiddenIconStripView* stripView_ = nullptr;  // inside panel_
  std::optional<platform::EventMonitor::Token> clickOutsideMonitor_;
  std::optional<platform::EventMonitor::Token> localClickMonitor_;
  platform::WeakRef<platform::View> anchorButton_;
  AnchorDismissGuard dismissGuard_;
  std::unique_ptr<IconTooltip> tooltip_;
  bool shown_ = false;
  platform::Lifetime lifetime_;
};
