#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/TightState.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BarColourMemory;
class CopyFullScreen;
class CopyPhotos;
class DisplayChanges;
class DodiRerCoverPanel;
class DodiRerCoverView;
class FirstPhotos;
class MenusEnds;
namespace platform {
class Window;
class WorkItem;
}  // namespace platform

// The copies of the cover on other displays' bars: their windows and clicks, the sync that
// makes them match the displays and the packed picture, their brightness, visibility and the
// checks against where the menus end. Made and owned by the cover, which passes in what this
// needs of it and of the other families; main thread only.
class CopyWindows {
 public:
  using DisplayID = cover::DisplayID;
  using GlyphSpan = DodiRerBarMeasure::GlyphSpan;
  using Mirror = cover::Mirror;
  using Placement = cover::Placement;
  using MirrorVariants = cover::MirrorVariants;
  using Windows = std::map<DisplayID, Mirror>;
  using Placements = std::map<DisplayID, Placement>;

  // The packed pictures a copy shows when it has none of its own: bright and dimmed, and the
  // taller ones for bars that paint below the band.
  struct MainPictures {
    platform::ImageRef bright, dim, shownBright, shownDim;
  };

  struct Needs {
    // The families made after this one, reached when used.
    std::function<CopyPhotos&()> photos;
    std::function<FirstPhotos&()> firstPhotos;
    std::function<CopyFullScreen&()> fullScreen;
    std::function<MenusEnds&()> menusEnds;
    std::function<DisplayChanges&()> displays;
    std::function<BarColourMemory&()> colourMemory;
    // The main cover: its panel and view, whether it is shown, the packed request and pictures,
    // the display it lies on.
    std::function<DodiRerCoverPanel*()> coverPanel;
    std::function<DodiRerCoverView*()> coverView;
    std::function<bool()> coverShown;
    std::function<const cover::TightState*()> packed;
    std::function<MainPictures()> packedPictures;
    std::function<std::optional<platform::Screen>()> coverPanelScreen;
    std::function<bool()> mainScreenGone;
    std::function<bool()> suspendedForSolidBar;
    // Where the menus end on each bar, as the manager tells it (empty when it cannot).
    std::function<std::vector<double>()> menusEndsReading;
    // The screen whose bar holds our buttons; none when unknown.
    std::function<std::optional<platform::Screen>()> activeBarScreen;
    std::function<bool(const platform::Screen&)> barIsDimmed;
    // The glyph of the main cover drawn at x (global points).
    std::function<std::optional<std::string>(double)> drawnGlyph;
    // What a click on a copy does to the cover: the colour look, the shift of the click onto
    // the main cover, and the cover's own hooks.
    std::function<void()> lookAfterClickWithGreyUp;
    std::function<void(platform::Point)> setClickShift;
    const std::function<void()>& onClicked;
    const std::function<void(const std::string& id, bool rightClick)>& onTightClicked;
    const std::function<void(const std::optional<std::string>& id, bool rightClick)>& onTightReleased;
    std::function<void()> showPacked;
    std::function<void()> startFillerWatch;

    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    std::function<std::optional<DisplayID>()> barHolderID;
    std::function<std::optional<platform::Screen>(DisplayID)> screenWithID;
    std::function<std::optional<double>(const platform::Screen&)> screenBarHeightPt;
    std::function<std::optional<double>(double atX, double width)> barHeightPt;
    std::function<std::optional<DodiRerGlyphBoxes::FootFade>(const platform::Screen& copy,
                                                             const platform::Screen& main)>
        copyFootFade;
    std::function<bool(DisplayID)> fullScreenWindowFills;
    std::function<void(platform::Window&, const platform::Screen&)> matchColour;
    std::function<std::string(double)> decimalText;
    std::function<std::string(const std::optional<std::vector<int>>&)> colourText;
  };

  explicit CopyWindows(Needs needs);
  ~CopyWindows();
  CopyWindows(const CopyWindows&) = delete;
  CopyWindows& operator=(const CopyWindows&) = delete;

  // --- The windows (CopyWindowsWindow.cpp) ---
  // A copy window: a cover panel over another display's bar, not yet placed, filled or shown;
  // its presses and releases map onto the glyphs of the main cover.
  [[nodiscard]] Mirror makeWindow();
  void pressed(const DodiRerCoverPanel& copy, platform::Point point, bool rightClick);
  void released(const DodiRerCoverPanel& copy, platform::Point point, bool rightClick);

  // --- The sync (CopyWindowsSync.cpp) ---
  // Makes the copies match the displays and the packed picture: made, placed, filled, shown or
  // held; the copies of displays that are gone taken down.
  void sync();

  // --- Between two syncs (CopyWindows.cpp) ---
  void hide();
  // Shows each copy unless a screen-filling window covers its display; nothing while no cover is
  // up or the cover is paused.
  void refreshVisibility();
  // Shows the packed cover again and photographs the copies' own bars again when their pictures
  // are taken under another main or brightness.
  void refresh();
  // Re-draws a copy whose bar's menus now end left of it; the checks run after each delay (s).
  void checkEdges();
  void scheduleEdgeChecks(const std::vector<double>& delays);
  // Swaps each copy between its bright and dimmed picture, with no photo.
  void swapBrightness();
  // Shows `image` on the copy of display `id` (made when missing) at `frame` of `screen`, fully
  // opaque and letting clicks through, and records where it was placed.
  const Mirror& showPicture(DisplayID id, const platform::Screen& screen, const platform::Rect& frame,
                            const platform::ImageRef& image, double contentsScale);
  // Before the cover leaves a display for `screen`: its picture stays there on a copy until
  // that bar's own copy lands.
  void bridgeBeforeCoverLeaves(DodiRerCoverPanel& panel, DodiRerCoverView* view, const platform::Screen& screen);
  // Takes every copy window down and lets it go on a later turn.
  void retireAll();

  // --- What the other families and the log read ---
  [[nodiscard]] const Windows& windows() const { return windows_; }
  [[nodiscard]] const Placements& placed() const { return placed_; }
  [[nodiscard]] const Placements& planned() const { return planned_; }
  [[nodiscard]] const std::map<DisplayID, MirrorVariants>& variants() const { return variants_; }
  [[nodiscard]] const std::map<DisplayID, std::vector<GlyphSpan>>& glyphSpans() const { return glyphSpans_; }
  [[nodiscard]] const std::map<DisplayID, platform::ImageRef>& shownPlan() const { return shownPlan_; }
  [[nodiscard]] const std::map<int, platform::Point>& offsets() const { return offsets_; }
  [[nodiscard]] const std::vector<std::shared_ptr<platform::WorkItem>>& edgeChecks() const { return edgeChecks_; }
  [[nodiscard]] bool settleRecheckPending() const { return settleRecheck_ != nullptr; }
  // The copies' window numbers; `visibleOnly` leaves out the hidden ones.
  [[nodiscard]] std::vector<std::uint32_t> windowNumbers(bool visibleOnly) const;

  // --- What the display changes write when they move, repaint or take down a copy ---
  void notePlaced(DisplayID id, const Placement& placement) { placed_[id] = placement; }
  void notePlanned(DisplayID id, const Placement& placement) { planned_[id] = placement; }
  void keepGlyphSpans(DisplayID id, std::vector<GlyphSpan> spans) { glyphSpans_[id] = std::move(spans); }
  void forgetGlyphSpans(DisplayID id) { glyphSpans_.erase(id); }
  void keepVariants(DisplayID id, const MirrorVariants& variants) { variants_[id] = variants; }
  void forgetVariants(DisplayID id) { variants_.erase(id); }
  // The copy of a display that is gone: its window, placement and plan; the stand-in and the
  // next sync rewrite the rest.
  void dropWindow(DisplayID id);
  // No copy holds its place: the next sync places every copy afresh.
  void forgetPlacements() { placed_.clear(); }

  // Tests put windows of their own in.
  void adoptWindowForTesting(DisplayID id, Mirror window);
  void dropAllWindowsForTesting();

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  Windows windows_;
  Placements placed_, planned_;
  std::map<DisplayID, platform::ImageRef> shownPlan_;
  std::map<DisplayID, MirrorVariants> variants_;
  std::map<int, platform::Point> offsets_;
  std::map<DisplayID, std::vector<GlyphSpan>> glyphSpans_, lastLoggedSpans_;
  std::vector<std::shared_ptr<platform::WorkItem>> edgeChecks_;
  std::shared_ptr<platform::WorkItem> settleRecheck_;
  platform::Lifetime lifetime_;
};
