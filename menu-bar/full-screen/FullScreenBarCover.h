#pragma once

#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class DodiRerCapture;
class DodiRerCoverPanel;
class DodiRerCoverView;
class FullScreenBarPicture;
namespace cover {
struct TightState;
}  // namespace cover

// The main cover while a full-screen application's bar is pulled down: the packed icons drawn
// on a photograph of the solid bar's own colour, so that the hidden icons stay hidden, faded in
// while the bar is down and out when it goes up. Made and owned by the cover, which passes in
// what it needs of its panel, pictures and shield; main thread only.
class FullScreenBarCover {
 public:
  struct Needs {
    // The full-screen bar's state: its watch, picture, fill and whether the picture is shown.
    FullScreenBarPicture& bar;
    DodiRerCapture& capture;
    // Paused for a solid bar; a full-screen window is sliding in.
    std::function<bool()> suspendedForSolidBar;
    std::function<bool()> slidingIn;
    // The packed cover's request while there is one, else null; whether the cover is shown.
    std::function<const cover::TightState*()> packed;
    std::function<bool()> coverShown;
    // The cover's panel and view, or null; raised each time the cover is taken down.
    std::function<DodiRerCoverPanel*()> panel;
    std::function<DodiRerCoverView*()> view;
    std::function<int()> takedowns;
    // Raised each time the bar changes, and its value when the bright picture was made.
    std::function<int()> barChanges;
    std::function<int()> brightPictureChanges;
    // The packed picture bright, the one shown bright (or null), and the foot fade it has.
    std::function<platform::ImageRef()> brightPicture;
    std::function<platform::ImageRef()> shownBrightPicture;
    std::function<std::optional<DodiRerGlyphBoxes::FootFade>()> footFade;
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    std::function<void(const std::string& reason)> nameShot;
    std::function<std::optional<cover::DisplayID>(const platform::Screen&)> displayID;
    // The shield follows the picture being shown (returns its panel to fade along, or null), or
    // gets its desktop contents back.
    std::function<DodiRerCoverPanel*(bool visible, const platform::ImageRef& fill)> shieldFollows;
    std::function<void()> restoreShield;
  };

  explicit FullScreenBarCover(Needs needs) : needs_(std::move(needs)) {}

  // The reveal watcher's callback: the full-screen app's bar went down (true) or up.
  void fullScreenRevealChanged(bool revealed);
  // Photographs the solid bar and builds the full-screen picture; attempt 1 has no previous ink.
  void shootFullScreenBar(int attempt, std::optional<int> previousInk);
  void setFullScreenCover(bool visible, bool instant);
  // "display|bundle|dark"; none without a packed cover, a display id or a front bundle.
  [[nodiscard]] std::optional<std::string> fullScreenFillKey() const;
  // The desktop pictures back on the cover and the overflow shield.
  void restoreDesktopPictures();

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  [[nodiscard]] bool barDown() const;
  // After the gap, the next attempt only while the bar is still down; the in-flight flag is
  // cleared in every case, before the next attempt starts.
  void nextAfterGap(int attempt, std::optional<int> ink, bool mustStayPaused);

  Needs needs_;
  platform::Lifetime lifetime_;
};
