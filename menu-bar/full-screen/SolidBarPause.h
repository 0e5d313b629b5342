#pragma once

#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class DodiRerCoverPanel;
class FullScreenBarPicture;
namespace cover {
struct TightState;
}  // namespace cover
namespace platform {
class Window;
}  // namespace platform

// The cover's pause while a full-screen application's solid bar is the active bar: the cover,
// the shield and the copies stay transparent and let clicks through. Space changes and the
// slide watch decide when it begins and ends; while paused, a pulled-down full-screen bar is
// watched for. Made and owned by the cover, which passes in what it needs of it; main thread
// only.
class SolidBarPause {
 public:
  struct Needs {
    // The full-screen application's bar and its picture, which the pause starts and ends.
    FullScreenBarPicture& fullScreenBar;
    // The watch's callback: the full-screen bar was pulled down (true) or went up.
    std::function<void(bool revealed)> fullScreenRevealChanged;
    // Every cover panel that exists: the main cover, the shield, then the copies.
    std::function<std::vector<DodiRerCoverPanel*>()> coverPanels;
    // The main cover's, the shield's and the away patch's panel, or null.
    std::function<DodiRerCoverPanel*()> mainPanel;
    std::function<DodiRerCoverPanel*()> shieldPanel;
    std::function<DodiRerCoverPanel*()> awayPanel;
    // The packed cover's request while there is one, else null.
    std::function<const cover::TightState*()> packed;
    std::function<bool()> coverShown;
    std::function<bool()> shieldShowing;
    // The slide watch, run while paused.
    std::function<void()> startSlides;
    std::function<void()> stopSlides;
    // The desktop pictures back on the cover and the shield.
    std::function<void()> restoreDesktopPictures;
    // Shows each copy unless a screen-filling window covers its display.
    std::function<void()> refreshCopyVisibility;
    std::function<void(const std::vector<double>& delays)> scheduleCopyEdgeChecks;
    // The screen of the packed cover's request while one exists, else the primary screen.
    std::function<std::optional<platform::Screen>()> coverScreen;
    // The height of that screen's listed bar window; none when it is not listed.
    std::function<std::optional<double>(const platform::Screen&)> barHeightPt;
    // The number of the bar window spanning the screen whose left edge is within 3 pt of x.
    std::function<std::optional<std::uint32_t>(double atX, const platform::Screen&)> barWindow;
    // How far a full-screen window sliding in with `panel` stands from `home`; none for the desktop.
    std::function<std::optional<double>(const platform::Screen&, const platform::Window& panel, double home)>
        fullScreenWindowRidingIn;
    // A position for the log.
    std::function<std::string(double)> decimalText;
  };

  explicit SolidBarPause(Needs needs);
  ~SolidBarPause();
  SolidBarPause(const SolidBarPause&) = delete;
  SolidBarPause& operator=(const SolidBarPause&) = delete;

  [[nodiscard]] bool suspendedForSolidBar() const { return suspended_; }
  // Pauses the cover for `reason`; nothing while it is paused already.
  void suspendForSolidBar(const std::string& reason);
  // Ends the pause; nothing while there is none.
  void resumeAfterSolidBar();
  // Told after a Space change.
  void spaceChanged();
  // Pauses, keeps paused or resumes for the bar now on `screen`.
  void followSpace(const platform::Screen& screen);
  // The slide watch's judgement of a slide to x from `home`, and of a slide that went back.
  bool judgeSlide(double x, double home, DodiRerCoverPanel& watched);
  void slideWentBack();

  // A seam for tests that start paused, or not, without the panels following.
  void setSuspendedForTesting(bool suspended) { suspended_ = suspended; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  bool suspended_ = false;
  platform::Lifetime lifetime_;
};
