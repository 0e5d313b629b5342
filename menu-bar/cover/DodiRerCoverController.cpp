#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/colour/BarFilm.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/copies/FirstPhotos.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/ClickThrough.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/LogText.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/full-screen/FullScreenBarCover.h"
#include "menu-bar/full-screen/FullScreenBarMath.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/ScreenFillerWatch.h"
#include "menu-bar/full-screen/SlideWatch.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedInkReading.h"
#include "menu-bar/packed/PackedPictures.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"

#include <algorithm>
#include <iterator>

namespace {

// How long a new main display's bar counts as the active one, and when that is looked at again.
constexpr double kPredictedBarSeconds = 4;
constexpr double kPredictedBarCheck = 4.05;

// Closes a panel now and lets it go on a later turn of the main queue, so that a take-down
// reached from the panel's own click handler never frees the window under its feet.
void retire(std::unique_ptr<DodiRerCoverPanel>& panel) {
  if (!panel) return;
  panel->close();
  platform::MainQueue::async([gone = std::shared_ptr<DodiRerCoverPanel>(std::move(panel))] {});
}

}  // namespace

// --- Records ---

std::string cover::BarKey::text() const { return std::to_string(screen) + "/" + std::to_string(main); }

std::string cover::BarKey::listed(const std::vector<BarKey>& keys) {
  std::vector<std::string> texts;
  for (const auto& key : keys) texts.push_back(key.text());
  std::ranges::sort(texts);
  std::string out;
  for (const auto& text : texts) out += (out.empty() ? "" : " ") + text;
  return out;
}

// --- Lifecycle ---

DodiRerCoverController::DodiRerCoverController() : DodiRerCoverController(Operations::photographing()) {}

DodiRerCoverController::DodiRerCoverController(Operations operations)
    : operations_(std::move(operations)),
      pictures_(std::make_unique<PackedPictures>(PackedPictures::Needs{
          .barIsDimmed = [this](const platform::Screen& screen) { return brightness_->barIsDimmed(screen); },
          .revealPictureWanted =
              [this](const platform::Screen& screen) { return brightness_->revealPictureWanted(screen); },
          .darkensWhenDimmed =
              [this](const std::optional<platform::Screen>& screen) { return brightness_->darkensWhenDimmed(screen); },
      })),
      packed_(std::make_unique<PackedCover>(PackedCover::Needs{
          .capture = capture_,
          .pictures = *pictures_,
          .inkReading = [this]() -> PackedInkReading& { return *inkReading_; },
          .panel = [this] { return panel_.get(); },
          .view = [this] { return view_; },
          .ensurePanel = [this](const platform::Screen& screen) -> DodiRerCoverPanel& { return ensurePanel(screen); },
          .takedowns = [this] { return takedowns_; },
          .coverShown = [this] { return shownRegion_.has_value(); },
          .bridgeCopy = [this](DodiRerCoverPanel& cover,
                               const platform::Screen& screen) { bridgeCopyBeforeCoverLeaves(cover, screen); },
          .placeCover = [this](const platform::Rect& frame,
                               const platform::Screen& screen) { placeCover(frame, screen); },
          .shownOver =
              [this](const CoverRegion& region) {
                shownRegion_ = region;
                lastInputs_.reset();
                watches_->noteStoreStamp();
                watches_->startStoreWatch();
                watches_->startBatteryWatch();
              },
          .noteStoreStamp = [this] { watches_->noteStoreStamp(); },
          .syncCopies = [this] { syncMirrors(); },
          .refreshOwnCopyPictures = [this] { copyPhotos_->refreshOwnMirrorPictures(); },
          .keepBarPhoto = [this](const cover::BarKey& key, const BarPhoto& photo) { keepBarPhoto(key, photo); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .fullScreenImage =
              [this]() -> platform::ImageRef {
                const auto& picture = fullScreenBar_->picture();
                return picture && picture->image ? picture->image : nullptr;
              },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .suspendForSolidBar = [this](const std::string& reason) { solidBarPause_->suspendForSolidBar(reason); },
          .resumeAfterSolidBar = [this] { solidBarPause_->resumeAfterSolidBar(); },
          .mainScreenGone = [this] { return displays_->mainScreenGone(); },
          .supersedeReshoots = [this] { brightness_->supersedeReshoots(); },
          .ownImagesNow = [this] { return hooks.ownImagesNow ? hooks.ownImagesNow() : ButtonImages{}; },
          .backdropRefreshWanted =
              [this] {
                if (hooks.onNeedsBackdropRefresh) hooks.onNeedsBackdropRefresh();
              },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .displayID = &BarLookup::displayID,
          .barHolderID = &BarLookup::barHolderID,
          .barHeightPt = [](const platform::Screen& screen) { return BarLookup::barHeightPt(screen); },
      })),
      copyWindows_(std::make_unique<CopyWindows>(CopyWindows::Needs{
          .photos = [this]() -> CopyPhotos& { return *copyPhotos_; },
          .firstPhotos = [this]() -> FirstPhotos& { return *firstPhotos_; },
          .fullScreen = [this]() -> CopyFullScreen& { return *copyFullScreen_; },
          .menusEnds = [this]() -> MenusEnds& { return *menusEnds_; },
          .displays = [this]() -> DisplayChanges& { return *displays_; },
          .colourMemory = [this]() -> BarColourMemory& { return *colourMemory_; },
          .coverPanel = [this] { return panel_.get(); },
          .coverView = [this] { return view_; },
          .coverShown = [this] { return shownRegion_.has_value(); },
          .packed = [this]() -> const cover::TightState* { return packed_->state() ? &*packed_->state() : nullptr; },
          .packedPictures =
              [this] {
                return CopyWindows::MainPictures{pictures_->bright(), pictures_->dim(), pictures_->shownBright(),
                                                 pictures_->shownDim()};
              },
          .coverPanelScreen = [this] { return coverPanelScreen(); },
          .mainScreenGone = [this] { return displays_->mainScreenGone(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .menusEndsReading = [this] { return hooks.menusEndsNow(); },
          .activeBarScreen = [this]() -> std::optional<platform::Screen> {
            if (!hooks.activeBarScreen) return std::nullopt;
            return hooks.activeBarScreen();
          },
          .barIsDimmed = [this](const platform::Screen& screen) { return brightness_->barIsDimmed(screen); },
          .drawnGlyph = [this](double x) { return drawnGlyph(x); },
          .lookAfterClickWithGreyUp = [this] { colourLooks_->lookAfterClickWithGreyUp(); },
          .setClickShift = [this](platform::Point shift) { clickShift_ = shift; },
          .onClicked = hooks.onClicked,
          .onTightClicked = hooks.onTightClicked,
          .onTightReleased = hooks.onTightReleased,
          .showPacked = [this] { packed_->showTight(); },
          .startFillerWatch = [this] { fillers_->start(); },
          .displayID = &BarLookup::displayID,
          .barHolderID = &BarLookup::barHolderID,
          .screenWithID = &BarLookup::screenWithID,
          .screenBarHeightPt = [](const platform::Screen& screen) { return BarLookup::barHeightPt(screen); },
          .barHeightPt = [](double atX, double width) { return BarLookup::barHeightPt(atX, width); },
          .copyFootFade = &BarLookup::copyFootFade,
          .fullScreenWindowFills = &BarLookup::fullScreenWindowFills,
          .matchColour = &BarLookup::matchColour,
          .decimalText = &LogText::decimalText,
          .colourText = &LogText::colourText,
      })),
      film_(std::make_unique<BarFilm>(capture_)),
      shield_(std::make_unique<OverflowShield>(OverflowShield::Needs{
          .fill = fill_,
          .capture = capture_,
          .makePanel =
              [this](const platform::Screen& screen) {
                BarPatch made = makeBarPatchPanel(screen);
                fillers_->start();
                return made;
              },
          .matchColour = &BarLookup::matchColour,
          .barHeightPt = [](const platform::Screen& screen) { return BarLookup::barHeightPt(screen); },
          .displayID = &BarLookup::displayID,
          .currentMode = [this] { return currentMode(); },
          .plainCoverUp = [this] { return shownRegion_ && !packed_->state(); },
          .packedCoverUp = [this] { return packed_->state().has_value(); },
          .desktopRevealed = [this] { return brightness_->desktopRevealed(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .pictureFromCover =
              [this](const platform::Rect& frame, double bandPt, const platform::Screen& screen) {
                return shieldPictureFromCover(frame, bandPt, screen);
              },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .onHidden =
              [this] {
                if (hooks.onOverflowShieldHidden) hooks.onOverflowShieldHidden();
              },
      })),
      away_(std::make_unique<AwayPatch>(AwayPatch::Needs{
          .capture = capture_,
          .makePanel = [this](const platform::Screen& screen) { return makeBarPatchPanel(screen); },
          .matchColour = &BarLookup::matchColour,
          .barHeightPt = [](const platform::Screen& screen) { return BarLookup::barHeightPt(screen); },
          .displayID = &BarLookup::displayID,
          .packedCoverUp = [this] { return shownRegion_ && packed_->state(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .hasDimmedBackground = [this] { return pictures_->dimBackground() != nullptr; },
          .desktopRevealed = [this] { return brightness_->desktopRevealed(); },
          .barIsDimmed = [this](const platform::Screen& screen) { return brightness_->barIsDimmed(screen); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .decimalText = &LogText::decimalText,
      })),
      hiddenLooks_(std::make_unique<HiddenBarLooks>()),
      awayRedraws_(std::make_unique<AwayRedraws>(AwayRedraws::Needs{
          .capture = capture_,
          .hiddenLooks = *hiddenLooks_,
          .shownRegion = shownRegion_,
          .packed = packed_->state(),
          .packedPhoto = packed_->photo(),
          .ownImagesInPhoto = packed_->ownImagesInPhoto(),
          .coverScreen = [this] { return coverPanelScreen(); },
          .activeBarScreen =
              [this] { return hooks.activeBarScreen ? hooks.activeBarScreen() : std::optional<platform::Screen>(); },
          .displayID = &BarLookup::displayID,
          .barHeightPt = [](double atX, double width) { return BarLookup::barHeightPt(atX, width); },
          .windowsToExclude =
              [this] {
                std::vector<std::uint32_t> excluding = captureExcludingCoverPanels();
                std::ranges::copy(copyWindows_->windowNumbers(false), std::back_inserter(excluding));
                return excluding;
              },
          .nameShot = [this](const std::string& reason) { packed_->nameShot(reason); },
          .noteOwnImagesAtShot = [this](const ButtonImages& images) { packed_->noteOwnImagesAtShot(images); },
          .present =
              [this](const DodiRerCaptureSet& set, cover::TightState& state, bool refuseDimmed, bool adoptUnlisted) {
                return packed_->present(set, state, refuseDimmed, adoptUnlisted);
              },
      })),
      clickThrough_(std::make_unique<ClickThrough>(ClickThrough::Needs{
          .copies = copyWindows_->windows(),
          .coverPanel = [this] { return panel_.get(); },
          .coverShown = [this] { return shownRegion_.has_value(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
      })),
      fullScreenBar_(std::make_unique<FullScreenBarPicture>()),
      fullScreenCover_(std::make_unique<FullScreenBarCover>(FullScreenBarCover::Needs{
          .bar = *fullScreenBar_,
          .capture = capture_,
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .slidingIn = [this] { return slides_->slidingIn(); },
          .packed = [this]() -> const cover::TightState* { return packed_->state() ? &*packed_->state() : nullptr; },
          .coverShown = [this] { return shownRegion_.has_value(); },
          .panel = [this] { return panel_.get(); },
          .view = [this] { return view_; },
          .takedowns = [this] { return takedowns_; },
          .barChanges = [this] { return packed_->barChanges(); },
          .brightPictureChanges = [this] { return pictures_->brightChanges(); },
          .brightPicture = [this] { return pictures_->bright(); },
          .shownBrightPicture = [this] { return pictures_->shownBright(); },
          .footFade = [this] { return packed_->footFade(); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .nameShot = [this](const std::string& reason) { packed_->nameShot(reason); },
          .displayID = &BarLookup::displayID,
          .shieldFollows =
              [this](bool visible, const platform::ImageRef& fill) {
                return shield_->followFullScreenCover(visible, fill);
              },
          .restoreShield = [this] { shield_->restoreDesktopContents(); },
      })),
      menusEnds_(std::make_unique<MenusEnds>(MenusEnds::Needs{
          .capture = capture_,
          .frontMenusEndProvider = hooks.frontMenusEndProvider,
          .displayID = &BarLookup::displayID,
          .screenWithID = &BarLookup::screenWithID,
          .menusOwnerPID = &BarLookup::menusOwnerPID,
          .barIsDimmed = [this](const platform::Screen& screen) { return brightness_->barIsDimmed(screen); },
          .barHeightPt = [](double atX, double width) { return BarLookup::barHeightPt(atX, width); },
          .canPhotographNow = [this] { return hooks.canPhotographNow(); },
          .barsSettling = [this] { return hooks.barsAreSettling(); },
          .copyPlacement = [this](DisplayID id) -> std::optional<cover::Placement> {
            const auto placed = copyWindows_->placed().find(id);
            if (placed == copyWindows_->placed().end()) return std::nullopt;
            return placed->second;
          },
          .shownPanelWindows =
              [this] {
                std::vector<std::uint32_t> out = captureExcludingCoverPanels(true);
                std::ranges::copy(copyWindows_->windowNumbers(true), std::back_inserter(out));
                return out;
              },
          .hasCopy = [this](DisplayID id) { return copyWindows_->windows().contains(id); },
          .copyMinX = [this](DisplayID id) -> std::optional<double> {
            const auto& copies = copyWindows_->windows();
            const auto mirror = copies.find(id);
            if (mirror == copies.end() || !mirror->second.panel) return std::nullopt;
            return mirror->second.panel->frame().minX();
          },
          .syncCopies = [this] { syncMirrors(); },
          .copyMoved =
              [this](DisplayID id, double before, double after) {
                if (copyPhotos_->pictures().contains(id)) copyPhotos_->refreshOwnMirrorPictures();
                if (after > before) copyWindows_->scheduleEdgeChecks({0.4, 0.8, 1.2, 1.6, 2.0, 2.5, 3.0, 4.0, 6.0});
              },
      })),
      firstPhotos_(std::make_unique<FirstPhotos>(FirstPhotos::Needs{
          .displayID = &BarLookup::displayID,
          .barHolderID = &BarLookup::barHolderID,
          .recordedDiffers = [this](const cover::BarKey& key) -> std::optional<bool> {
            const auto& differs = colourLooks_->barColourDiffers();
            const auto recorded = differs.find(key);
            if (recorded == differs.end()) return std::nullopt;
            return recorded->second;
          },
          .lastBarPhoto = [this](const cover::BarKey& key) -> const BarPhoto* {
            const auto photo = lastBarPhotos_.find(key);
            return photo == lastBarPhotos_.end() ? nullptr : &photo->second;
          },
          .rememberedStartColour = &BarColourMemory::rememberedStartColour,
          .rememberedDemotedPhoto = &BarColourMemory::rememberedDemotedPhoto,
          .paintOnto =
              [this](const platform::ImageRef& base, const platform::Rect& frame, const platform::Screen& screen,
                     const BarPhoto& photo) -> std::optional<FirstPhotos::Painted> {
                const auto painted = displays_->repainted(base, frame, screen, photo, std::nullopt, std::nullopt);
                if (!painted || !painted->image) return std::nullopt;
                FirstPhotos::Painted out{painted->image, painted->frame, painted->bar, painted->photo, std::nullopt};
                const auto below =
                    displays_->belowBandCopy(painted->image, base, painted->frame, screen, painted->composed,
                                             photo.image);
                if (below && below->image) {
                  out.image = below->image;
                  out.belowRows = below->rows;
                }
                return out;
              },
          .menusEndOnBar =
              [this](const platform::Screen& screen) {
                return menusEnds_->menusEndOnBar(screen, hooks.menusEndsNow());
              },
          .hasOwnPicture = [this](DisplayID id) { return copyPhotos_->pictures().contains(id); },
          .hideCopy =
              [this](DisplayID id) {
                const auto& copies = copyWindows_->windows();
                if (const auto mirror = copies.find(id); mirror != copies.end() && mirror->second.panel)
                  mirror->second.panel->setAlphaValue(0);
              },
          .refreshOwnPictures = [this] { copyPhotos_->refreshOwnMirrorPictures(); },
          .syncCopies = [this] { syncMirrors(); },
          .watchCopyColours = [this](double seconds) { watchCopyColours(seconds); },
      })),
      copyFullScreen_(std::make_unique<CopyFullScreen>(CopyFullScreen::Needs{
          .capture = capture_,
          .copies = copyWindows_->windows(),
          .packed = [this]() -> const cover::TightState* { return packed_->state() ? &*packed_->state() : nullptr; },
          .barChanges = [this] { return packed_->barChanges(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .shownCoverScreen =
              [this]() -> std::optional<platform::Screen> {
                if (!shownRegion_) return std::nullopt;
                return coverPanelScreen();
              },
          .screenWithID = &BarLookup::screenWithID,
          .barHeightPt = [](double atX, double width) { return BarLookup::barHeightPt(atX, width); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .nameShot = [this](const std::string& reason) { packed_->nameShot(reason); },
          .menusEnds =
              [this]() -> std::optional<std::vector<double>> {
                if (!hooks.menusEndsProvider) return std::nullopt;
                return hooks.menusEndsProvider();
              },
          .fullScreenImage = &FullScreenBarMath::fullScreenImage,
          .scaleNote = &LogText::scaleNote,
      })),
      solidBarPause_(std::make_unique<SolidBarPause>(SolidBarPause::Needs{
          .fullScreenBar = *fullScreenBar_,
          .fullScreenRevealChanged = [this](bool revealed) { fullScreenCover_->fullScreenRevealChanged(revealed); },
          .coverPanels = [this] { return coverPanels(); },
          .mainPanel = [this] { return panel_.get(); },
          .shieldPanel = [this] { return shield_->panel(); },
          .awayPanel = [this] { return away_->panel(); },
          .packed = [this]() -> const cover::TightState* { return packed_->state() ? &*packed_->state() : nullptr; },
          .coverShown = [this] { return shownRegion_.has_value(); },
          .shieldShowing = [this] { return shield_->isShowing(); },
          .startSlides = [this] { slides_->start(); },
          .stopSlides = [this] { slides_->stop(); },
          .restoreDesktopPictures = [this] { fullScreenCover_->restoreDesktopPictures(); },
          .refreshCopyVisibility = [this] { copyWindows_->refreshVisibility(); },
          .scheduleCopyEdgeChecks =
              [this](const std::vector<double>& delays) { copyWindows_->scheduleEdgeChecks(delays); },
          .coverScreen = [this] { return coverScreen(); },
          .barHeightPt = [](const platform::Screen& screen) { return BarLookup::barHeightPt(screen); },
          .barWindow = &BarLookup::barWindow,
          .fullScreenWindowRidingIn =
              [this](const platform::Screen& on, const platform::Window& watched, double home) {
                return BarLookup::fullScreenWindowRidingIn(on, watched, home);
              },
          .decimalText = &LogText::decimalText,
      })),
      watches_(std::make_unique<CoverWatches>(CoverWatches::Needs{
          .fill = fill_,
          .coverShown = [this] { return shownRegion_.has_value(); },
          .packedCoverShown = [this] { return shownRegion_ && packed_->state(); },
          .currentMode = [this] { return currentMode(); },
          .modeSource = [this] { return hooks.modeSource ? hooks.modeSource() : nullptr; },
          .replan =
              [this] {
                if (hooks.onNeedsReplan) hooks.onNeedsReplan();
              },
          .refreshPixels =
              [this] {
                if (hooks.onNeedsPixelRefresh) hooks.onNeedsPixelRefresh();
              },
          .refreshCopyPictures = [this] { copyPhotos_->refreshOwnMirrorPictures(); },
          .scheduleSettleRefresh = [this] { packed_->scheduleSettleRefresh(); },
      })),
      colourMemory_(std::make_unique<BarColourMemory>(BarColourMemory::Needs{
          .barPhotos = lastBarPhotos_,
          .barHolderID = &BarLookup::barHolderID,
          .barOverWallpaper = [this](DisplayID id) { return colourLooks_->barOverWallpaper().contains(id); },
          .barPhotosAllFlat = [this](DisplayID id) { return colourLooks_->barPhotosAllFlat(id); },
      })),
      colourLooks_(std::make_unique<BarColourLooks>(BarColourLooks::Needs{
          .capture = capture_,
          .copies = copyWindows_->windows(),
          .barPhotos = lastBarPhotos_,
          .greyPhotoKeys = greyPhotoKeys_,
          .keepBarPhoto = [this](const cover::BarKey& key, const BarPhoto& photo) { keepBarPhoto(key, photo); },
          .noteGreyPhoto = [this](const cover::BarKey& key, bool grey) { noteGreyPhoto(key, grey); },
          .coverPanel = [this] { return panel_.get(); },
          .packedCoverUp = [this] { return packed_->state().has_value(); },
          .coverPlaced = [this] { return placedFrame_.has_value(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .mainScreenGone = [this] { return displays_->mainScreenGone(); },
          .canPhotograph = [this] { return hooks.canPhotographNow(); },
          .brightPicture = [this] { return pictures_->bright(); },
          .colourPicture = [this] { return pictures_->background() ? pictures_->background() : pictures_->bright(); },
          .packedShotScreen = [this] { return packed_->shot().screenID; },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .displayID = &BarLookup::displayID,
          .barHolderID = &BarLookup::barHolderID,
          .fullScreenWindowFills = &BarLookup::fullScreenWindowFills,
          .barHeightPt = [](double atX, double width) { return BarLookup::barHeightPt(atX, width); },
          .memory = *colourMemory_,
          .repaintCover =
              [this](DisplayID screen, DisplayID main) {
                displays_->repaintCoverOnItsBar(screen, main, true, false);
                packed_->showTight();
              },
          .dropOwnCopyPicture =
              [this](DisplayID id) {
                copyPhotos_->forget(id);
                syncMirrors();
              },
          .reshootCopy =
              [this](const platform::Screen& copy, const platform::Screen& main, std::function<void()> done) {
                const int generation = copyPhotos_->startNewGeneration();
                copyPhotos_->shootOwnMirror(copy, main, *packed_->state(), generation, 0, std::move(done));
              },
      })),
      brightness_(std::make_unique<BarBrightness>(BarBrightness::Needs{
          .capture = capture_,
          .coverPanel = [this] { return panel_.get(); },
          .packedScreen = [this]() -> std::optional<platform::Screen> {
            if (!packed_->state()) return std::nullopt;
            return packed_->state()->inputs.screen;
          },
          .placedScreenID = [this]() -> std::optional<DisplayID> {
            if (!placedScreen_) return std::nullopt;
            return placedScreen_->id;
          },
          .darkBar = [this] { return currentMode() == BarMode::dark; },
          .mainScreenGone = [this] { return displays_->mainScreenGone(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .activeBarScreen = [this]() -> std::optional<platform::Screen> {
            if (!hooks.activeBarScreen) return std::nullopt;
            return hooks.activeBarScreen();
          },
          .displayID = &BarLookup::displayID,
          .barHolderID = &BarLookup::barHolderID,
          .brightPicture = [this] { return pictures_->bright(); },
          .backgroundPicture = [this] { return pictures_->background(); },
          .shownRows = [this] { return pictures_->shownRows(); },
          .shotRevealed = [this] { return packed_->shot().revealed; },
          .shotAt = [this] { return packed_->shot().at; },
          .onMacOSGrey = [this](const platform::Screen& screen,
                                const std::optional<std::vector<int>>& colour) { return onMacOSGrey(screen, colour); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .copyWindows = [this] { return copyWindows_->windowNumbers(false); },
          .colourText = &LogText::colourText,
          .lookAfterClickWithGreyUp = [this] { colourLooks_->lookAfterClickWithGreyUp(); },
          .swapCopyBrightness = [this] { copyWindows_->swapBrightness(); },
          .refreshCopies = [this] { copyWindows_->refresh(); },
          .showPictureFor =
              [this](const platform::Screen& screen) {
                if (view_) view_->layer().contents = pictures_->barPicture(pictures_->bright(), screen);
              },
          .dimOnDarkenedBar =
              [this](const platform::ImageRef& bright, const platform::ImageRef& photo) {
                pictures_->dimOnDarkenedBar(bright, photo);
                copyWindows_->refresh();
              },
          .takeReshot =
              [this](const BarBrightness::Reshot& shot) {
                pictures_->rebaseCoverPicture(shot.recoloured, shot.plain, shot.below, shot.on);
                packed_->noteReshot(shot.main, brightness_->desktopRevealed(), platform::Clock::now());
                lastBarPhotos_[cover::BarKey{shot.id, shot.main}] =
                    BarPhoto{shot.plain, shot.frame.minX() - shot.on.frame.maxX(), shot.frame.width(), std::nullopt};
              },
          .showPacked = [this] { packed_->showTight(); },
          .redrawShield =
              [this] {
                if (const auto& tight = packed_->state()) shield_->redrawOn(tight->inputs.screen);
              },
          .shieldFollowsReveal =
              [this](bool revealed, platform::Date at) { shield_->followDesktopReveal(revealed, at); },
          .coverShownOnItsBar = [this](DisplayID screen) { displays_->coverShownOnItsBar(screen); },
      })),
      slides_(std::make_unique<SlideWatch>(SlideWatch::Needs{
          .paused = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .watchedPanel = [this] { return shownRegion_ ? panel_.get() : shield_->panel(); },
          .judgeSlide = [this](double x, double home,
                               DodiRerCoverPanel& watched) { return solidBarPause_->judgeSlide(x, home, watched); },
          .slidBack = [this] { solidBarPause_->slideWentBack(); },
      })),
      fillers_(std::make_unique<ScreenFillerWatch>(ScreenFillerWatch::Needs{
          .panels = [this] { return coverPanels(); },
          .coveredDisplays = [] { return BarLookup::screenFillerDisplays(); },
      })),
      inkReading_(std::make_unique<PackedInkReading>(PackedInkReading::Needs{
          .packed = *packed_,
          .coverShown = [this] { return shownRegion_.has_value(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .suspendForSolidBar = [this](const std::string& reason) { solidBarPause_->suspendForSolidBar(reason); },
          .resumeAfterSolidBar = [this] { solidBarPause_->resumeAfterSolidBar(); },
          .scheduleSettleRefresh = [this] { packed_->scheduleSettleRefresh(); },
          .refreshPixels =
              [this] {
                if (hooks.onNeedsPixelRefresh) hooks.onNeedsPixelRefresh();
              },
          .barWindow = &BarLookup::barWindow,
          .markBar = [this](std::uint32_t window, bool fullScreen) { fullScreenBar_->markBar(window, fullScreen); },
          .barIsDimmed = [this](const platform::Screen& screen) { return brightness_->barIsDimmed(screen); },
      })),
      glyphRows_(std::make_unique<GlyphRowMemory>()),
      displays_(std::make_unique<DisplayChanges>(DisplayChanges::Needs{
          .capture = capture_,
          .shield = *shield_,
          .menusEnds = *menusEnds_,
          .copies = *copyWindows_,
          .barPhotos = lastBarPhotos_,
          .keepBarPhoto = [this](const cover::BarKey& key, const BarPhoto& photo) { keepBarPhoto(key, photo); },
          .coverPanel = panel_,
          .placedFrame = placedFrame_,
          .placedScreen = placedScreen_,
          .movePlacement =
              [this](const platform::Rect& frame, const cover::PlacedScreen& screen) {
                placedFrame_ = frame;
                placedScreen_ = screen;
              },
          .packed = *packed_,
          .pictures = *pictures_,
          .forgetPackedShotMain = [this] { packed_->forgetShotMain(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .activeBarScreen = [this]() -> std::optional<platform::Screen> {
            return hooks.activeBarScreen ? hooks.activeBarScreen() : std::nullopt;
          },
          .predictActiveBar =
              [this](DisplayID id) {
                brightness_->predictActiveBar(id, platform::Clock::now() + kPredictedBarSeconds);
                platform::MainQueue::asyncAfter(
                    kPredictedBarCheck, [weak = platform::WeakRef<DodiRerCoverController>(this), id] {
                      auto* self = weak.get();
                      if (!self) return;
                      const auto& predicted = self->brightness_->predictedActiveBar();
                      if (!predicted || predicted->id != id) return;
                      if (platform::Clock::now() < predicted->until) return;
                      self->brightness_->forgetPrediction();
                      self->brightness_->redrawBrightness();
                    });
              },
          .redrawBrightness = [this] { brightness_->redrawBrightness(); },
          .barIsDimmed = [this](const platform::Screen& screen) { return brightness_->barIsDimmed(screen); },
          .onSystemGrey = [this](const platform::Screen& screen,
                                 const std::optional<std::vector<int>>& colour) { return onMacOSGrey(screen, colour); },
          .relaidOntoOwnRow =
              [this](const platform::ImageRef& picture, const platform::Rect& placed, double layoutMaxX,
                     const std::vector<DodiRerTightPlan::Placement>& drawn, const platform::Screen& onto, bool quiet,
                     double widenUpToPt) -> std::optional<DisplayChanges::OnOwnRow> {
                auto relaid =
                    copyPhotos_->relaidOntoOwnRow(picture, placed, layoutMaxX, drawn, onto, quiet, widenUpToPt);
                if (!relaid) return std::nullopt;
                return DisplayChanges::OnOwnRow{relaid->image, relaid->widenedPt, std::move(relaid->glyphs)};
              },
          .startingPhoto = [this](const BarPhoto& photo, const platform::Screen& screen, const platform::Rect& frame,
                                  bool demoted) { return BarColourMemory::startingPhoto(photo, screen, frame, demoted); },
          .fitToBar = [this](const platform::ImageRef& picture, const platform::ImageRef& plain,
                             const platform::Rect& frame, const platform::Screen& screen,
                             std::optional<double> menusEnd) -> std::optional<DisplayChanges::Fitted> {
            const auto fitted = firstPhotos_->fitToBar(picture, plain, frame, screen, menusEnd);
            if (!fitted || !fitted->picture) return std::nullopt;
            return DisplayChanges::Fitted{fitted->picture, fitted->plain, fitted->frame};
          },
          .rebaseCoverPicture =
              [this](const platform::ImageRef& bright, const platform::ImageRef& background,
                     const platform::ImageRef& below, const std::optional<platform::Screen>& screen) {
                pictures_->rebaseCoverPicture(bright, background, below, screen);
              },
          .syncCopies = [this] { syncMirrors(); },
          .watchCopyColours = [this](double seconds) { watchCopyColours(seconds); },
          .stopCopyReveal = [this](DisplayID id) { copyFullScreen_->stopMirrorReveal(id); },
          .hideShield = [this] { shield_->hide(); },
          .showPacked = [this] { packed_->showTight(); },
          .reshootCoverColours = [this](DisplayID id, DisplayID main, int tries,
                                        std::optional<platform::Date> until) {
            brightness_->reshootCoverColours(id, main, tries, until);
          },
          .noteDemoted = [this](DisplayID id) { colourMemory_->noteDemoted(id); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .displayID = &BarLookup::displayID,
          .barHolderID = &BarLookup::barHolderID,
          .screenWithID = &BarLookup::screenWithID,
          .fullScreenWindowFills = &BarLookup::fullScreenWindowFills,
          .rememberedStartColour = &BarColourMemory::rememberedStartColour,
          .rememberedDemotedPhoto = &BarColourMemory::rememberedDemotedPhoto,
          .likelyDemotedColour = &BarColourMemory::likelyDemotedColour,
          .barHeightPt = [](double atX, double width) { return BarLookup::barHeightPt(atX, width); },
          .matchColour = &BarLookup::matchColour,
          .decimalText = &LogText::decimalText,
          .frameText = &LogText::frameText,
      })),
      copyPhotos_(std::make_unique<CopyPhotos>(CopyPhotos::Needs{
          .capture = capture_,
          .firstPhotos = *firstPhotos_,
          .copyFullScreen = *copyFullScreen_,
          .menusEnds = *menusEnds_,
          .glyphRows = *glyphRows_,
          .barPhotos = lastBarPhotos_,
          .keepBarPhoto = [this](const cover::BarKey& key, const BarPhoto& photo) { keepBarPhoto(key, photo); },
          .coverPanel = panel_,
          .packed = packed_->state(),
          .bright = pictures_->bright(),
          .dim = pictures_->dim(),
          .background = pictures_->background(),
          .dimBackground = pictures_->dimBackground(),
          .mainScreenGone = [this] { return displays_->mainScreenGone(); },
          .coverPanelScreen = [this] { return coverPanelScreen(); },
          .menusEndsReading = [this] { return hooks.menusEndsNow(); },
          .barIsDimmed = [this](const platform::Screen& screen) { return brightness_->barIsDimmed(screen); },
          .onSystemGrey = [this](const platform::Screen& screen,
                                 const std::optional<std::vector<int>>& colour) { return onMacOSGrey(screen, colour); },
          .windowsToExclude =
              [this] {
                // Only what shows: a hidden window cannot spoil the shot.
                std::vector<std::uint32_t> excluded = captureExcludingCoverPanels(true);
                std::ranges::copy(copyWindows_->windowNumbers(true), std::back_inserter(excluded));
                return excluded;
              },
          .syncCopies = [this] { syncMirrors(); },
          .displayID = &BarLookup::displayID,
          .barHolderID = &BarLookup::barHolderID,
          .screenWithID = &BarLookup::screenWithID,
          .screenBarHeightPt = [](const platform::Screen& screen) { return BarLookup::barHeightPt(screen); },
          .barHeightPt = [](double atX, double width) { return BarLookup::barHeightPt(atX, width); },
          .colourText = &LogText::colourText,
      })) {}

void DodiRerCoverController::filmBarsNow(bool full, double seconds) { film_->filmNow(full, seconds); }

void DodiRerCoverController::filmBarsIfAsked() { film_->filmIfAsked(); }

DodiRerCoverController::~DodiRerCoverController() = default;

void DodiRerCoverController::keepBarPhoto(const cover::BarKey& key, const BarPhoto& photo) {
  lastBarPhotos_[key] = photo;
}

void DodiRerCoverController::noteGreyPhoto(const cover::BarKey& key, bool grey) {
  if (grey) {
    greyPhotoKeys_.insert(key);
  } else {
    greyPhotoKeys_.erase(key);
  }
}

std::optional<platform::Screen> DodiRerCoverController::coverScreen() const {
  if (const auto& tight = packed_->state()) return tight->inputs.screen;
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

void DodiRerCoverController::tearDown(std::source_location caller) {
  DodiRerDiag::line("TEARDOWN from " + LogText::callerSite(caller));
  hide();
  watches_->stopModeObserver();
  packed_->cancelSettle();
  retire(panel_);
  view_ = nullptr;
  copyWindows_->retireAll();
  shield_->retirePanel();
  away_->retirePanel();
}

std::vector<DodiRerCoverPanel*> DodiRerCoverController::coverPanels() const {
  std::vector<DodiRerCoverPanel*> out;
  if (panel_) out.push_back(panel_.get());
  if (shield_->panel()) out.push_back(shield_->panel());
  for (const auto& [display, mirror] : copyWindows_->windows()) {
    if (mirror.panel) out.push_back(mirror.panel.get());
  }
  return out;
}
