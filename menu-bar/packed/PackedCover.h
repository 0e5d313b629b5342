#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/packed/TightCoverInputs.h"
#include "menu-bar/packed/TightPresentationWork.h"
#include "menu-bar/packed/TightState.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DodiRerCoverPanel;
class DodiRerCoverView;
class PackedInkReading;
class PackedPictures;
namespace platform {
class StatusButton;
class WorkItem;
}  // namespace platform

// The packed cover's request and presentation: photographing the stretch of the bar, reading,
// packing and showing it, the two refreshes that keep it current, and the facts of the
// photograph it was drawn from. Made and owned by the cover, which passes in its panel, its
// records and what the other families answer; main thread only. Everything it hands to the
// capture and the main queue holds it weakly.
class PackedCover {
 public:
  using DisplayID = cover::DisplayID;
  using TightState = cover::TightState;
  using TightPhoto = cover::TightPhoto;
  using BarKey = cover::BarKey;
  using BarPhoto = DodiRerBarMeasure::BarPhoto;
  using ButtonImages = std::map<const platform::StatusButton*, platform::Icon>;
  using TightLayoutAnswer = std::expected<DodiRerTightCoverPlan::Layout, TightCoverGap>;
  using TightDoneAnswer = std::expected<void, TightCoverGap>;

  // What the photograph the packed picture was cut from was taken under: the desktop revealed
  // (now, and when the plan's photograph was taken), when, which display held the bar and
  // which screen, at which frame, it was taken on.
  struct Shot {
    bool revealed = false;
    bool planRevealed = false;
    platform::Date at = platform::kDistantPast;
    std::optional<DisplayID> mainID, screenID;
    std::optional<platform::Rect> screenFrame;
  };

  struct Needs {
    DodiRerCapture& capture;
    PackedPictures& pictures;
    std::function<PackedInkReading&()> inkReading;
    // The cover's panel and its view, or null; the panel on a screen, made when missing; how
    // many times the cover was taken down; whether a cover is shown.
    std::function<DodiRerCoverPanel*()> panel;
    std::function<DodiRerCoverView*()> view;
    std::function<DodiRerCoverPanel&(const platform::Screen&)> ensurePanel;
    std::function<int()> takedowns;
    std::function<bool()> coverShown;
    // Before the panel moves, a copy bridges its old place; then the cover is placed at a frame.
    std::function<void(DodiRerCoverPanel&, const platform::Screen&)> bridgeCopy;
    std::function<void(const platform::Rect&, const platform::Screen&)> placeCover;
    // The packed cover is up over `region`: the cover's records and watches follow.
    std::function<void(const CoverRegion&)> shownOver;
    std::function<void()> noteStoreStamp;
    std::function<void()> syncCopies;
    std::function<void()> refreshOwnCopyPictures;
    // The photo of a bar under the cover, kept for the colour matching.
    std::function<void(const BarKey&, const BarPhoto&)> keepBarPhoto;
    // The full-screen bar's picture on the cover, and that picture (null when none).
    std::function<bool()> fullScreenCoverShown;
    std::function<platform::ImageRef()> fullScreenImage;
    std::function<bool()> suspendedForSolidBar;
    std::function<void(const std::string& reason)> suspendForSolidBar;
    std::function<void()> resumeAfterSolidBar;
    std::function<bool()> mainScreenGone;
    // A new packed picture: re-shoots of the older one's colours are dropped.
    std::function<void()> supersedeReshoots;
    // What our own icons look like now; the background under the picture wanted again.
    std::function<ButtonImages()> ownImagesNow;
    std::function<void()> backdropRefreshWanted;
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    std::function<std::optional<DisplayID>()> barHolderID;
    std::function<std::optional<double>(const platform::Screen&)> barHeightPt;
  };

  explicit PackedCover(Needs needs);
  ~PackedCover();
  PackedCover(const PackedCover&) = delete;
  PackedCover& operator=(const PackedCover&) = delete;

  // --- Asking for a packed cover (PackedCover.cpp) ---
  // The program's operations: photograph the bar, then read, pack and show it; `done` gets the
  // shown layout or why not, on a later turn, and is not called once the cover is gone.
  void photographTight(const TightCoverInputs& inputs, bool adoptUnlisted,
                       std::function<void(TightLayoutAnswer)> done);
  void photographTightPixels(std::function<void(TightLayoutAnswer)> done);
  void photographTightBackdrop(std::function<void(TightDoneAnswer)> done);
  // The whole presentation from a photograph already taken: reads the ink, packs the row and,
  // when both agree, shows and remembers it. `state` is the request's record and is updated.
  [[nodiscard]] TightLayoutAnswer present(const DodiRerCaptureSet& set, TightState& state, bool refuseDimmed,
                                         bool adoptUnlisted);
  // The last half of a presentation: puts the packed picture on the cover panel over the
  // layout's stretch and remembers what was shown for refreshes, copies and clicks.
  TightLayoutAnswer showPacking(const DodiRerCaptureSet& set, TightState& state, const TightInkReading& ink,
                                const TightPacking& packing);
  // Puts the current packed picture on the panel again and records its bar photo for the copies.
  void showTight();
  // What our own icons look like and the bar's change count, just before a photograph.
  void noteOwnImagesForShot();
  // Redraws the shown packed cover from a fresh photograph with the layout it has.
  [[nodiscard]] TightDoneAnswer repaintTight(const DodiRerCaptureSet& set, const TightState& state, bool settleShots);
  // Keeps the packed picture, its background and the photograph's facts; the dimmed and
  // desktop-revealed variants are left absent until they are made.
  void setTightImages(const platform::ImageRef& cutOut, const platform::ImageRef& composed,
                      const platform::ImageRef& background, const platform::Rect& cropPx,
                      const platform::ImageRef& glyphs, const std::vector<DodiRerTightPlan::Placement>& drawn,
                      const platform::Rect& region, double scale, double barHeightPt, const platform::Screen& screen);
  // Asks for the background again 2 s from now, as a settle shot; a later ask replaces it.
  void scheduleSettleRefresh();
  // The cover was taken down or the plain cover put up: the request and its photo are gone.
  void forget();
  // The plain cover is up: the fade at the packed picture's foot is gone with it.
  void forgetFootFade() { footFade_.reset(); }
  // Drops a settle shot not yet taken.
  void cancelSettle();

  // --- Layout and composition (PackedCoverPack.cpp) ---
  // The second phase: the packed row planned from the kept ink, every own icon found, no ink
  // nobody claims (or adopted), the picture composed and the shown band cut out. Sets the
  // state's unlisted boxes.
  [[nodiscard]] std::expected<TightPacking, TightCoverGap> packTight(const DodiRerCaptureSet& set, TightState& state,
                                                                    const TightInkReading& ink, bool adoptUnlisted);
  // After a showing: an external display's spacing is kept for the built-in one, which is
  // placed by it.
  void noteTightSpacing(const TightState& state, const TightInkReading& ink);
  // The spacing of the last packed row shown on a display that is not built in.
  [[nodiscard]] static std::optional<DodiRerTightPlan::Spacing>& spacingReference();

  // --- What the others read ---
  // The request shown, none while no packed cover is up.
  [[nodiscard]] const std::optional<TightState>& state() const { return tight_; }
  [[nodiscard]] const std::optional<TightPhoto>& photo() const { return photo_; }
  [[nodiscard]] const Shot& shot() const { return shot_; }
  [[nodiscard]] const std::optional<DodiRerGlyphBoxes::FootFade>& footFade() const { return footFade_; }
  // How many times the bar's items changed; the count when the last photograph was asked for.
  [[nodiscard]] int barChanges() const { return barChanges_; }
  void noteBarChanged() { ++barChanges_; }
  // Our own icons when the last photograph was asked for, and in the photograph shown.
  [[nodiscard]] const ButtonImages& ownImagesAtShot() const { return ownImagesAtShot_; }
  [[nodiscard]] const ButtonImages& ownImagesInPhoto() const { return ownImagesInPhoto_; }
  void noteOwnImagesAtShot(const ButtonImages& images) { ownImagesAtShot_ = images; }
  // What the photograph under way is for, in the log ("showTight", "refreshPixels", …).
  [[nodiscard]] const std::string& reason() const { return diagReason_; }
  void nameShot(const std::string& reason) { diagReason_ = reason; }
  // A settle shot asked for and not yet taken; the next backdrop photograph is one.
  [[nodiscard]] const std::shared_ptr<platform::WorkItem>& settleWork() const { return settleWork_; }
  [[nodiscard]] bool settleShotInFlight() const { return settleShotInFlight_; }
  // A re-shot picture was taken: its bar, desktop and time become the photograph's.
  void noteReshot(DisplayID main, bool revealed, platform::Date at);
  // The picture was repainted for another bar: the display main at the shot no longer counts.
  void forgetShotMain() { shot_.mainID.reset(); }
  // Whether the last presentation saw an icon change width: the bar is worth reading again.
  [[nodiscard]] bool lastPresentSawWidthChange() const;
  void setLastPresentSawWidthChangeForTesting(bool changed);

  // Seams for tests that start from a packed cover the cover left.
  [[nodiscard]] std::optional<TightState>& stateForTesting() { return tight_; }
  [[nodiscard]] std::optional<TightPhoto>& photoForTesting() { return photo_; }
  [[nodiscard]] Shot& shotForTesting() { return shot_; }
  [[nodiscard]] std::optional<DodiRerGlyphBoxes::FootFade>& footFadeForTesting() { return footFade_; }
  [[nodiscard]] ButtonImages& ownImagesInPhotoForTesting() { return ownImagesInPhoto_; }
  [[nodiscard]] std::string& reasonForTesting() { return diagReason_; }
  [[nodiscard]] std::shared_ptr<platform::WorkItem>& settleWorkForTesting() { return settleWork_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  std::optional<TightState> tight_;
  std::optional<TightPhoto> photo_;
  Shot shot_;
  std::optional<DodiRerGlyphBoxes::FootFade> footFade_, lastLoggedFootFade_;
  int barChanges_ = 0;
  int changesAtShot_ = 0;
  ButtonImages ownImagesAtShot_;
  ButtonImages ownImagesInPhoto_;
  std::shared_ptr<platform::WorkItem> settleWork_;
  bool settleShotInFlight_ = false;
  std::string diagReason_ = "showTight";
  platform::Lifetime lifetime_;
};
