#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CopyWindows;
class DodiRerCapture;
class DodiRerCoverPanel;
class MenusEnds;
class OverflowShield;
class PackedCover;
class PackedPictures;
namespace platform {
class Window;
class WorkItem;
}  // namespace platform

// What the cover does when the displays change: when each display was first seen, stand-in
// copies on bars that have no copy yet, the packed picture repainted onto other bars' photos,
// and the pin that puts the cover, the shield and the copies back on their bars, with the state
// in which the copies carry the hiding while the cover's display lost the bar. Made and owned by
// the cover, which passes in its records and what this needs of it; main thread only.
class DisplayChanges {
 public:
  using DisplayID = cover::DisplayID;
  using BarPhoto = DodiRerBarMeasure::BarPhoto;
  using GlyphSpan = DodiRerBarMeasure::GlyphSpan;

  // A copy's picture with its icons moved onto the row its own display draws them in.
  struct OnOwnRow {
    platform::ImageRef image;
    double widenedPt = 0;
    std::vector<GlyphSpan> glyphs;
  };

  // A picture trimmed to its display and fitted to where the menus end there, with its plain
  // background fitted alike.
  struct Fitted {
    platform::ImageRef picture;
    platform::ImageRef plain;
    platform::Rect frame;
  };

  struct Needs {
    DodiRerCapture& capture;
    OverflowShield& shield;
    MenusEnds& menusEnds;
    // The copies' windows and their records, which these changes move, repaint and take down.
    CopyWindows& copies;
    const std::map<cover::BarKey, BarPhoto>& barPhotos;
    std::function<void(const cover::BarKey&, const BarPhoto&)> keepBarPhoto;
    // The main cover: its panel and where it was placed; the pin moves the placement with its display.
    const std::unique_ptr<DodiRerCoverPanel>& coverPanel;
    const std::optional<platform::Rect>& placedFrame;
    const std::optional<cover::PlacedScreen>& placedScreen;
    std::function<void(const platform::Rect& frame, const cover::PlacedScreen& screen)> movePlacement;
    // The packed cover (its request, the main display when it was photographed) and its pictures
    // with the rows and columns they show, read through their calls.
    const PackedCover& packed;
    const PackedPictures& pictures;
    // The packed picture is repainted for another bar: which display was main when it was shot
    // no longer holds.
    std::function<void()> forgetPackedShotMain;

    std::function<bool()> suspendedForSolidBar;
    std::function<bool()> fullScreenCoverShown;
    // The screen whose bar holds our buttons, when known.
    std::function<std::optional<platform::Screen>()> activeBarScreen;
    // That display's bar counts as the active one for a while.
    std::function<void(DisplayID)> predictActiveBar;
    std::function<void()> redrawBrightness;
    std::function<bool(const platform::Screen&)> barIsDimmed;
    std::function<bool(const platform::Screen&, const std::optional<std::vector<int>>&)> onSystemGrey;
    std::function<std::optional<OnOwnRow>(const platform::ImageRef& picture, const platform::Rect& placed,
                                          double layoutMaxX, const std::vector<DodiRerTightPlan::Placement>& drawn,
                                          const platform::Screen& onto, bool quiet, double widenUpToPt)>
        relaidOntoOwnRow;
    std::function<BarPhoto(const BarPhoto&, const platform::Screen&, const platform::Rect&, bool demoted)>
        startingPhoto;
    // The copies' own fit of a picture to a bar, so a repaint starts where a copy would.
    std::function<std::optional<Fitted>(const platform::ImageRef& picture, const platform::ImageRef& plain,
                                        const platform::Rect& frame, const platform::Screen& screen,
                                        std::optional<double> menusEnd)>
        fitToBar;
    std::function<void(const platform::ImageRef& bright, const platform::ImageRef& background,
                       const platform::ImageRef& below, const std::optional<platform::Screen>&)>
        rebaseCoverPicture;
    std::function<void()> syncCopies;
    std::function<void(double seconds)> watchCopyColours;
    std::function<void(DisplayID)> stopCopyReveal;
    std::function<void()> hideShield;
    std::function<void()> showPacked;
    std::function<void(DisplayID id, DisplayID main, int tries, std::optional<platform::Date> lookAgainUntil)>
        reshootCoverColours;
    std::function<void(DisplayID)> noteDemoted;
    // The windows a photograph of the bar leaves out.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;

    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    // The display whose frame origin is (0, 0).
    std::function<std::optional<DisplayID>()> barHolderID;
    std::function<std::optional<platform::Screen>(DisplayID)> screenWithID;
    std::function<bool(DisplayID)> fullScreenWindowFills;
    std::function<std::optional<std::vector<int>>(const platform::Screen&)> rememberedStartColour;
    std::function<std::optional<BarPhoto>(const std::vector<int>&, const platform::Screen&, const platform::Rect&)>
        rememberedDemotedPhoto;
    std::function<std::optional<std::vector<int>>(const platform::Screen&)> likelyDemotedColour;
    std::function<std::optional<double>(double atX, double width)> barHeightPt;
    std::function<void(platform::Window&, const platform::Screen&)> matchColour;
    // Positions and frames for the log.
    std::function<std::string(double)> decimalText;
    std::function<std::string(const platform::Rect&)> frameText;
  };

  explicit DisplayChanges(Needs needs);
  ~DisplayChanges();
  DisplayChanges(const DisplayChanges&) = delete;
  DisplayChanges& operator=(const DisplayChanges&) = delete;

  // --- New displays and stand-in copies ---
  // Records when each display was first seen; true while `id` is still held back (only under
  // the test switches "holdforever" and "latecopy").
  bool holdsNewScreen(DisplayID id);
  // When each attached display was first seen (the distant past for those there at the start).
  [[nodiscard]] const std::map<DisplayID, platform::Date>& screenFirstSeen() const { return screenFirstSeen_; }
  // Keeps the first-seen dates of attached displays only.
  void pruneScreenFirstSeen();
  // Whether a held display's recheck is waiting.
  [[nodiscard]] bool newScreenRecheckPending() const { return newScreenRecheck_ != nullptr; }
  // A stand-in copy on every other display that has no visible copy yet.
  void standInOnScreensWithoutCopy();
  // The cover moved to display `id`, which had no copy: its bar counts as the active one for 4 s.
  void standInOnNewMain(DisplayID id);
  // Makes or refreshes the stand-in copy on one display; `what` names it in the log.
  void standIn(DisplayID id, const std::optional<BarPhoto>& photo, const std::string& what);

  // --- Repainting the cover and copies on changed bars ---
  struct Repainted {
    platform::ImageRef image;
    platform::Rect frame;
    std::optional<DodiRerBarMeasure::RGB> bar;    // the old picture just right of the repaint start
    std::optional<DodiRerBarMeasure::RGB> photo;  // the new bar just left of it
    platform::ImageRef composed;                  // the bar background built from the photo
    platform::ImageRef tall;                      // the same, taller
  };
  struct BelowBandPicture {
    platform::ImageRef image;
    int rows = 0;
    int stretches = 0;
  };
  // The packed picture repainted onto a photo of another bar for `frame` on `screen`.
  [[nodiscard]] std::optional<Repainted> repainted(const platform::ImageRef& image, const platform::Rect& frame,
                                                   const platform::Screen& screen, const BarPhoto& onto,
                                                   std::optional<double> menusEnd, std::optional<int> tallRows);
  // A copy continued below its band on a display whose bar is taller.
  [[nodiscard]] std::optional<BelowBandPicture> belowBandCopy(const platform::ImageRef& image,
                                                              const platform::ImageRef& source,
                                                              const platform::Rect& frame,
                                                              const platform::Screen& screen,
                                                              const platform::ImageRef& photo,
                                                              const platform::ImageRef& flat);
  // The copy on the new main display repainted onto that bar's photo as the main one.
  bool repaintCopyOnNewBar(DisplayID main, bool coverReflow);
  // Photographs the new main's bar for its copy, up to three attempts 0.5 s apart.
  void photographSurvivorBar(DisplayID screen, int tries);
  void copyOnResizedCoverScreen(DisplayID screen, DisplayID holder);
  void repaintCoverOnItsBar(DisplayID screen, DisplayID main, bool justSeen, bool demoted);

  // --- The pin ---
  // The cover was placed on a screen of that size: the copies stop carrying the hiding.
  void coverPlaced(platform::Size screenSize);
  // The size of the cover's screen when it was placed.
  [[nodiscard]] const std::optional<platform::Size>& placedScreenSize() const { return placedScreenSize_; }
  // Whether the cover's display lost the bar and the copies carry the hiding.
  [[nodiscard]] bool mainScreenGone() const { return mainScreenGone_; }
  void endMainScreenGone();
  // Whether the cover's display still has the size the packed picture was placed for.
  [[nodiscard]] bool pictureFitsItsBar(DisplayID screen) const;
  // Puts the cover, the shield and the copies back on their bars after the displays changed,
  // takes down copies of gone displays and hands the hiding to the copies when the cover's
  // display lost the bar. Repeating it without a change moves nothing.
  void pinToBar();
  // The cover is on its own bar again: repaint when its picture was shot under another main.
  void coverShownOnItsBar(DisplayID screen);

  // Seams for tests that start from displays seen earlier or a bar already lost.
  void setScreenFirstSeenForTesting(std::map<DisplayID, platform::Date> seen) { screenFirstSeen_ = std::move(seen); }
  void setMainScreenGoneForTesting(bool gone) { mainScreenGone_ = gone; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // Keeps both brightness variants of a copy's picture when they have one size; else none.
  void keepCopyVariants(DisplayID id, const platform::ImageRef& shown, const platform::ImageRef& other, bool dimmed);

  Needs needs_;
  std::map<DisplayID, platform::Date> screenFirstSeen_;
  bool screenFirstSeenStarted_ = false;
  std::shared_ptr<platform::WorkItem> newScreenRecheck_;
  std::optional<platform::Size> placedScreenSize_;
  bool mainScreenGone_ = false;
  platform::Lifetime lifetime_;
};
