#pragma once

#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/full-screen/FullScreenPictures.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DodiRerCapture;
class DodiRerCoverPanel;
class DodiRerCoverView;
class DodiRerFullScreenReveal;
namespace cover {
struct TightState;
}  // namespace cover

// The copies' displays showing a full-screen application. Copy sync and the visibility refresh
// tell it for every copy once its alpha is set; it watches the bar sliding down there and, while
// it is down, lays a picture of that very bar over the copy: the bar's solid colour with the
// packed icons redrawn at their places, so the hidden icons stay hidden. The picture fades out
// when the bar goes up and is kept for the next pull-down. Made and owned by the cover, which
// passes in what it needs of it; main thread only.
class CopyFullScreen {
 public:
  using DisplayID = cover::DisplayID;
  using Picture = cover::MirrorFullScreenPicture;

  struct Needs {
    DodiRerCapture& capture;
    // The copies, by display; the copy panels themselves belong to the cover.
    const std::map<DisplayID, cover::Mirror>& copies;
    // The packed cover's request while there is one, else null.
    std::function<const cover::TightState*()> packed;
    // The bar's item changes so far; a picture shot under another count is out of date.
    std::function<int()> barChanges;
    std::function<bool()> suspendedForSolidBar;
    // The display the shown cover lies on; none while no cover is shown.
    std::function<std::optional<platform::Screen>()> shownCoverScreen;
    std::function<std::optional<platform::Screen>(DisplayID)> screenWithID;
    // The height of the listed bar window that starts at x with that width.
    std::function<std::optional<double>(double atX, double width)> barHeightPt;
    // The windows a photograph of the bar leaves out.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    // Names the photograph in the refusal lines.
    std::function<void(const std::string&)> nameShot;
    // Where the front application's menus end on each bar; none while nobody tells.
    std::function<std::optional<std::vector<double>>()> menusEnds;
    // The photo's fill stretched, the placements drawn on it and the cover rectangle cut out.
    std::function<platform::ImageRef(const platform::ImageRef& glyphs, const platform::Rect& regionPt, double scale,
                                     const std::vector<DodiRerTightPlan::Placement>& placements,
                                     const platform::Rect& coverRect, std::optional<double> barHeightPt)>
        fullScreenImage;
    // One line on how a copy's picture is scaled, for the log.
    std::function<std::string(const DodiRerCoverPanel&, const DodiRerCoverView&, const platform::ImageRef&)>
        scaleNote;
  };

  explicit CopyFullScreen(Needs needs);
  ~CopyFullScreen();
  CopyFullScreen(const CopyFullScreen&) = delete;
  CopyFullScreen& operator=(const CopyFullScreen&) = delete;

  // `away` when the copy was hidden for a full-screen application or a solid-bar pause: watches
  // that display's bar and puts the stored picture back while it is shown; else ends the
  // handling there.
  void applyMirrorFullScreen(DisplayID id, const platform::Screen& screen, bool away);
  // Ends one display's full-screen handling; the copy panel itself is left to the caller.
  void stopMirrorReveal(DisplayID id);
  // The same for every display, as the copies are hidden.
  void stopAllMirrorReveals();
  // The watch's callback: the full-screen bar on that display went down (true) or up.
  void mirrorRevealChanged(DisplayID id, bool revealed);
  // The placements drawn on the picture that this copy panel shows right now, or none.
  [[nodiscard]] std::optional<std::vector<DodiRerTightPlan::Placement>> fullScreenPictureDrawn(
      const DodiRerCoverPanel& on) const;
  // Whether a full-screen bar is pulled down over the display's copy.
  [[nodiscard]] bool fullScreenBarDown(DisplayID id) const;

  [[nodiscard]] const std::map<DisplayID, std::shared_ptr<DodiRerFullScreenReveal>>& mirrorReveals() const {
    return mirrorReveals_;
  }
  [[nodiscard]] const std::map<DisplayID, Picture>& mirrorFullScreenPictures() const {
    return mirrorFullScreenPictures_;
  }
  [[nodiscard]] const std::set<DisplayID>& mirrorFullScreenShown() const { return mirrorFullScreenShown_; }
  [[nodiscard]] const std::set<DisplayID>& mirrorShotsInFlight() const { return mirrorShotsInFlight_; }
  [[nodiscard]] const std::set<DisplayID>& mirrorBarDown() const { return mirrorBarDown_; }
  // How many more of the diagnostic notes and as-seen photos may follow.
  [[nodiscard]] int restoreNotesLeft() const { return restoreNotesLeft_; }
  [[nodiscard]] int asSeenShotsLeft() const { return asSeenShotsLeft_; }
  [[nodiscard]] int matchedAsSeenLeft() const { return matchedAsSeenLeft_; }

  // Seams for tests that start from a stored picture or a bar already down.
  void setPictureForTesting(DisplayID id, const Picture& picture) { mirrorFullScreenPictures_[id] = picture; }
  void setMirrorBarDownForTesting(DisplayID id, bool down);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // Puts the stored picture up on the copy while the watch reports the bar down.
  void showMirrorFullScreen(DisplayID id);
  // Photographs the display's pulled-down bar (one request per display, up to 8 attempts 0.25 s
  // apart, a picture only from two photos whose inks agree), composes, stores and shows it.
  void shootMirrorFullScreenBar(DisplayID id, int attempt, std::optional<long long> previousInk);
  // Diagnostics only: the copy's stretch photographed as seen 0.4 s from now.
  void recordMirrorFullScreenAsSeen(DisplayID id);
  // Whether the display's full-screen bar watch exists and reports the bar down.
  [[nodiscard]] bool mirrorBarRevealed(DisplayID id) const;
  // The copy panel placed at the picture's frame with the picture as its contents.
  static void putMirrorFullScreenPicture(const cover::Mirror& mirror, const Picture& picture);

  Needs needs_;
  std::map<DisplayID, std::shared_ptr<DodiRerFullScreenReveal>> mirrorReveals_;
  std::map<DisplayID, Picture> mirrorFullScreenPictures_;
  std::set<DisplayID> mirrorFullScreenShown_;
  std::set<DisplayID> mirrorShotsInFlight_;
  std::set<DisplayID> mirrorBarDown_;
  int restoreNotesLeft_ = 6;
  int asSeenShotsLeft_ = 3;
  int matchedAsSeenLeft_ = 3;
  platform::Lifetime lifetime_;
};
