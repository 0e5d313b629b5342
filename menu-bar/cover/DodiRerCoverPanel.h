#pragma once

#include "platform/Window.h"

#include <optional>

// What every panel laid over a bar shares: one level above the status items, on every Space and
// out of the window cycle, and the tip that says what a click does.
namespace cover {
inline constexpr int kBarPanelLevel = 26;
inline constexpr unsigned kBarPanelCollection = platform::CollectionBehavior::canJoinAllSpaces |
                                                platform::CollectionBehavior::stationary |
                                                platform::CollectionBehavior::ignoresCycle;
static_assert(kBarPanelCollection == 81);
inline constexpr const char* kBarPanelToolTip = "Hidden menu bar icons - click to show them";
}  // namespace cover

// The borderless, never-key panel of every window the cover lays over a bar. It keeps exactly
// the frame it is given (over the bar included) and asks for a Space repair whenever it comes to
// the front from hidden.
class DodiRerCoverPanel : public platform::Panel {
 public:
  DodiRerCoverPanel(const platform::Rect& contentRect, unsigned styleMask);

  platform::Rect constrainFrameRect(const platform::Rect& frame, const platform::Screen* screen) const override;
  bool canBecomeKey() const override { return false; }
  bool canBecomeMain() const override { return false; }
  void orderFrontRegardless() override;

  // Lowered under a screen-filling window, and the level to return to when it goes.
  bool underScreenFiller = false;
  std::optional<int> homeLevel;
};
