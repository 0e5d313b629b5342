#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarColourMemory.h"
#include "menu-bar/colour/BarFilm.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/FirstPhotos.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "menu-bar/cover/ClickThrough.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/displays/DisplayChanges.h"
#include "menu-bar/full-screen/FullScreenBarCover.h"
#include "menu-bar/full-screen/FullScreenBarMath.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/ScreenFillerWatch.h"
#include "menu-bar/full-screen/SlideWatch.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedInkReading.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"

#include <algorithm>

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
      film_(std::make_unique<BarFilm>(capture)),
      shield_(std::make_unique<OverflowShield>(OverflowShield::Needs{
          .fill = fill,
          .capture = capture,
          .makePanel =
              [this](const platform::Screen& screen) {
                BarPatch made = makeBarPatchPanel(screen);
                fillers_->start();
                return made;
              },
          .matchColour = &DodiRerCoverController::matchColour,
          .barHeightPt = [](const platform::Screen& screen) { return barHeightPt(screen); },
          .displayID = &DodiRerCoverController::displayID,
          .currentMode = [this] { return currentMode(); },
          .plainCoverUp = [this] { return shownRegion && !tight; },
          .packedCoverUp = [this] { return tight.has_value(); },
          .desktopRevealed = [this] { return brightness_->desktopRevealed(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .pictureFromCover =
              [this](const platform::Rect& frame, double bandPt, const platform::Screen& screen) {
                return shieldPictureFromCover(frame, bandPt, screen);
              },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .onHidden =
              [this] {
                if (onOverflowShieldHidden) onOverflowShieldHidden();
              },
      })),
      away_(std::make_unique<AwayPatch>(AwayPatch::Needs{
          .capture = capture,
          .makePanel = [this](const platform::Screen& screen) { return makeBarPatchPanel(screen); },
          .matchColour = &DodiRerCoverController::matchColour,
          .barHeightPt = [](const platform::Screen& screen) { return barHeightPt(screen); },
          .displayID = &DodiRerCoverController::displayID,
          .packedCoverUp = [this] { return shownRegion && tight; },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .hasDimmedBackground = [this] { return tightDimBackground != nullptr; },
          .desktopRevealed = [this] { return brightness_->desktopRevealed(); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .decimalText = &DodiRerCoverController::decimalText,
      })),
      hiddenLooks_(std::make_unique<HiddenBarLooks>()),
      awayRedraws_(std::make_unique<AwayRedraws>(AwayRedraws::Needs{
          .capture = capture,
          .hiddenLooks = *hiddenLooks_,
          .shownRegion = shownRegion,
          .packed = tight,
          .packedPhoto = tightPhoto,
          .ownImagesInPhoto = ownImagesInPhoto,
          .coverScreen = [this] { return coverPanelScreen(); },
          .activeBarScreen =
              [this] { return activeBarScreen ? activeBarScreen() : std::optional<platform::Screen>(); },
          .displayID = &DodiRerCoverController::displayID,
          .barHeightPt = [](double atX, double width) { return barHeightPt(atX, width); },
          .windowsToExclude =
              [this] {
                std::vector<std::uint32_t> excluding = captureExcludingCoverPanels();
                for (const auto& [display, mirror] : mirrors) {
                  if (mirror.panel) excluding.push_back(mirror.panel->windowNumber());
                }
                return excluding;
              },
          .nameShot = [this](const std::string& reason) { diagReason = reason; },
          .noteOwnImagesAtShot = [this](const ButtonImages& images) { ownImagesAtShot = images; },
          .present =
              [this](const DodiRerCaptureSet& set, TightState& state, bool refuseDimmed, bool adoptUnlisted) {
                return present(set, state, refuseDimmed, adoptUnlisted);
              },
      })),
      clickThrough_(std::make_unique<ClickThrough>(ClickThrough::Needs{
          .copies = mirrors,
          .coverPanel = [this] { return panel.get(); },
          .coverShown = [this] { return shownRegion.has_value(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
      })),
      fullScreenBar_(std::make_unique<FullScreenBarPicture>()),
      fullScreenCover_(std::make_unique<FullScreenBarCover>(FullScreenBarCover::Needs{
          .bar = *fullScreenBar_,
          .capture = capture,
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .slidingIn = [this] { return slides_->slidingIn(); },
          .packed = [this]() -> const TightState* { return tight ? &*tight : nullptr; },
          .coverShown = [this] { return shownRegion.has_value(); },
          .panel = [this] { return panel.get(); },
          .view = [this] { return view; },
          .takedowns = [this] { return takedowns; },
          .barChanges = [this] { return barChanges; },
          .brightPictureChanges = [this] { return tightBrightChanges; },
          .brightPicture = [this] { return tightBright; },
          .shownBrightPicture = [this] { return tightShownBright; },
          .footFade = [this] { return tightFootFade; },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .nameShot = [this](const std::string& reason) { diagReason = reason; },
          .displayID = &DodiRerCoverController::displayID,
          .shieldFollows =
              [this](bool visible, const platform::ImageRef& fill) {
                return shield_->followFullScreenCover(visible, fill);
              },
          .restoreShield = [this] { shield_->restoreDesktopContents(); },
      })),
      menusEnds_(std::make_unique<MenusEnds>(MenusEnds::Needs{
          .capture = capture,
          .frontMenusEndProvider = frontMenusEndProvider,
          .displayID = &DodiRerCoverController::displayID,
          .screenWithID = &DodiRerCoverController::screenWithID,
          .menusOwnerPID = &DodiRerCoverController::menusOwnerPID,
          .barIsDimmed = [this](const platform::Screen& screen) { return barIsDimmed(screen); },
          .barHeightPt = [](double atX, double width) { return barHeightPt(atX, width); },
          .canPhotographNow = [this] { return canPhotographNow(); },
          .barsSettling = [this] { return barsAreSettling(); },
          .copyPlacement = [this](DisplayID id) -> std::optional<Placement> {
            const auto placed = mirrorPlaced.find(id);
            if (placed == mirrorPlaced.end()) return std::nullopt;
            return placed->second;
          },
          .shownPanelWindows =
              [this] {
                std::vector<const DodiRerCoverPanel*> ours{panel.get(), shield_->panel(), away_->panel()};
                for (const auto& [each, mirror] : mirrors) ours.push_back(mirror.panel.get());
                std::vector<std::uint32_t> out;
                for (const auto* each : ours) {
                  if (each && each->isVisible()) out.push_back(each->windowNumber());
                }
                return out;
              },
          .hasCopy = [this](DisplayID id) { return mirrors.contains(id); },
          .copyMinX = [this](DisplayID id) -> std::optional<double> {
            const auto mirror = mirrors.find(id);
            if (mirror == mirrors.end() || !mirror->second.panel) return std::nullopt;
            return mirror->second.panel->frame().minX();
          },
          .syncCopies = [this] { syncMirrors(); },
          .copyMoved =
              [this](DisplayID id, double before, double after) {
                if (copyPhotos_->pictures().contains(id)) refreshOwnMirrorPictures();
                if (after > before) scheduleMirrorEdgeChecks({0.4, 0.8, 1.2, 1.6, 2.0, 2.5, 3.0, 4.0, 6.0});
              },
      })),
      firstPhotos_(std::make_unique<FirstPhotos>(FirstPhotos::Needs{
          .displayID = &DodiRerCoverController::displayID,
          .barHolderID = &DodiRerCoverController::barHolderID,
          .recordedDiffers = [this](const BarKey& key) -> std::optional<bool> {
            const auto& differs = colourLooks_->barColourDiffers();
            const auto recorded = differs.find(key);
            if (recorded == differs.end()) return std::nullopt;
            return recorded->second;
          },
          .lastBarPhoto = [this](const BarKey& key) -> const BarPhoto* {
            const auto photo = lastBarPhotos.find(key);
            return photo == lastBarPhotos.end() ? nullptr : &photo->second;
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
                return menusEnds_->menusEndOnBar(screen,
                                                 menusEndsProvider ? menusEndsProvider() : std::vector<double>{});
              },
          .hasOwnPicture = [this](DisplayID id) { return copyPhotos_->pictures().contains(id); },
          .hideCopy =
              [this](DisplayID id) {
                if (const auto mirror = mirrors.find(id); mirror != mirrors.end() && mirror->second.panel)
                  mirror->second.panel->setAlphaValue(0);
              },
          .refreshOwnPictures = [this] { refreshOwnMirrorPictures(); },
          .syncCopies = [this] { syncMirrors(); },
          .watchCopyColours = [this](double seconds) { watchCopyColours(seconds); },
      })),
      copyFullScreen_(std::make_unique<CopyFullScreen>(CopyFullScreen::Needs{
          .capture = capture,
          .copies = mirrors,
          .packed = [this]() -> const TightState* { return tight ? &*tight : nullptr; },
          .barChanges = [this] { return barChanges; },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .shownCoverScreen =
              [this]() -> std::optional<platform::Screen> {
                if (!shownRegion) return std::nullopt;
                return coverPanelScreen();
              },
          .screenWithID = &DodiRerCoverController::screenWithID,
          .barHeightPt = [](double atX, double width) { return barHeightPt(atX, width); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .nameShot = [this](const std::string& reason) { diagReason = reason; },
          .menusEnds =
              [this]() -> std::optional<std::vector<double>> {
                if (!menusEndsProvider) return std::nullopt;
                return menusEndsProvider();
              },
          .fullScreenImage = &FullScreenBarMath::fullScreenImage,
          .scaleNote = &DodiRerCoverController::scaleNote,
      })),
      solidBarPause_(std::make_unique<SolidBarPause>(SolidBarPause::Needs{
          .fullScreenBar = *fullScreenBar_,
          .fullScreenRevealChanged = [this](bool revealed) { fullScreenCover_->fullScreenRevealChanged(revealed); },
          .coverPanels = [this] { return coverPanels(); },
          .mainPanel = [this] { return panel.get(); },
          .shieldPanel = [this] { return shield_->panel(); },
          .awayPanel = [this] { return away_->panel(); },
          .packed = [this]() -> const TightState* { return tight ? &*tight : nullptr; },
          .coverShown = [this] { return shownRegion.has_value(); },
          .shieldShowing = [this] { return shield_->isShowing(); },
          .startSlides = [this] { slides_->start(); },
          .stopSlides = [this] { slides_->stop(); },
          .restoreDesktopPictures = [this] { fullScreenCover_->restoreDesktopPictures(); },
          .refreshCopyVisibility = [this] { refreshMirrorVisibility(); },
          .scheduleCopyEdgeChecks = [this](const std::vector<double>& delays) { scheduleMirrorEdgeChecks(delays); },
          .coverScreen = [this] { return coverScreen(); },
          .barHeightPt = [](const platform::Screen& screen) { return barHeightPt(screen); },
          .barWindow = &DodiRerCoverController::barWindow,
          .fullScreenWindowRidingIn =
              [this](const platform::Screen& on, const platform::Window& watched, double home) {
                return fullScreenWindowRidingIn(on, watched, home);
              },
          .decimalText = &DodiRerCoverController::decimalText,
      })),
      watches_(std::make_unique<CoverWatches>(CoverWatches::Needs{
          .fill = fill,
          .coverShown = [this] { return shownRegion.has_value(); },
          .packedCoverShown = [this] { return shownRegion && tight; },
          .currentMode = [this] { return currentMode(); },
          .modeSource = [this] { return modeSource ? modeSource() : nullptr; },
          .replan =
              [this] {
                if (onNeedsReplan) onNeedsReplan();
              },
          .refreshPixels =
              [this] {
                if (onNeedsPixelRefresh) onNeedsPixelRefresh();
              },
          .refreshCopyPictures = [this] { refreshOwnMirrorPictures(); },
          .scheduleSettleRefresh = [this] { scheduleSettleRefresh(); },
      })),
      colourMemory_(std::make_unique<BarColourMemory>(BarColourMemory::Needs{
          .barPhotos = lastBarPhotos,
          .barHolderID = &DodiRerCoverController::barHolderID,
          .barOverWallpaper = [this](DisplayID id) { return colourLooks_->barOverWallpaper().contains(id); },
          .barPhotosAllFlat = [this](DisplayID id) { return colourLooks_->barPhotosAllFlat(id); },
      })),
      colourLooks_(std::make_unique<BarColourLooks>(BarColourLooks::Needs{
          .capture = capture,
          .copies = mirrors,
          .barPhotos = lastBarPhotos,
          .greyPhotoKeys = greyPhotoKeys,
          .coverPanel = [this] { return panel.get(); },
          .packedCoverUp = [this] { return tight.has_value(); },
          .coverPlaced = [this] { return placedFrame.has_value(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .mainScreenGone = [this] { return mainScreenGone(); },
          .canPhotograph = [this] { return canPhotographNow(); },
          .brightPicture = [this] { return tightBright; },
          .colourPicture = [this] { return tightBackground ? tightBackground : tightBright; },
          .packedShotScreen = [this] { return tightShotScreenID; },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .displayID = &DodiRerCoverController::displayID,
          .barHolderID = &DodiRerCoverController::barHolderID,
          .fullScreenWindowFills = &DodiRerCoverController::fullScreenWindowFills,
          .barHeightPt = [](double atX, double width) { return barHeightPt(atX, width); },
          .memory = *colourMemory_,
          .repaintCover =
              [this](DisplayID screen, DisplayID main) {
                displays_->repaintCoverOnItsBar(screen, main, true, false);
                showTight();
              },
          .dropOwnCopyPicture =
              [this](DisplayID id) {
                copyPhotos_->pictures().erase(id);
                syncMirrors();
              },
          .reshootCopy =
              [this](const platform::Screen& copy, const platform::Screen& main, std::function<void()> done) {
                const int generation = copyPhotos_->startNewGeneration();
                copyPhotos_->shootOwnMirror(copy, main, *tight, generation, 0, std::move(done));
              },
      })),
      brightness_(std::make_unique<BarBrightness>(BarBrightness::Needs{
          .capture = capture,
          .coverPanel = [this] { return panel.get(); },
          .packedScreen = [this]() -> std::optional<platform::Screen> {
            if (!tight) return std::nullopt;
            return tight->inputs.screen;
          },
          .placedScreenID = [this]() -> std::optional<DisplayID> {
            if (!placedScreen) return std::nullopt;
            return placedScreen->id;
          },
          .darkBar = [this] { return currentMode() == BarMode::dark; },
          .mainScreenGone = [this] { return mainScreenGone(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .activeBarScreen = [this]() -> std::optional<platform::Screen> {
            if (!activeBarScreen) return std::nullopt;
            return activeBarScreen();
          },
          .displayID = &DodiRerCoverController::displayID,
          .barHolderID = &DodiRerCoverController::barHolderID,
          .brightPicture = [this] { return tightBright; },
          .backgroundPicture = [this] { return tightBackground; },
          .shownRows = [this] { return tightShownRows; },
          .shotRevealed = [this] { return tightShotRevealed; },
          .shotAt = [this] { return tightShotAt; },
          .onMacOSGrey = [this](const platform::Screen& screen,
                                const std::optional<std::vector<int>>& colour) { return onMacOSGrey(screen, colour); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .copyWindows =
              [this] {
                std::vector<std::uint32_t> out;
                for (const auto& [display, mirror] : mirrors) {
                  if (mirror.panel) out.push_back(mirror.panel->windowNumber());
                }
                return out;
              },
          .colourText = &DodiRerCoverController::colourText,
          .lookAfterClickWithGreyUp = [this] { lookAfterClickWithGreyUp(); },
          .swapCopyBrightness = [this] { swapCopyBrightness(); },
          .refreshCopies = [this] { refreshMirrors(); },
          .showPictureFor =
              [this](const platform::Screen& screen) {
                if (view) view->layer().contents = barPicture(tightBright, screen);
              },
          .dimOnDarkenedBar =
              [this](const platform::ImageRef& bright, const platform::ImageRef& photo) {
                tightDim = DodiRerBarPicture::dimmedGlyphs(bright, photo, true);
                tightDimBackground = DodiRerBarPicture::darkenedBar(photo);
                tightShownDim.reset();
                refreshMirrors();
              },
          .takeReshot =
              [this](const BarBrightness::Reshot& shot) {
                rebaseCoverPicture(shot.recoloured, shot.plain, shot.below, shot.on);
                tightShotMainID = shot.main;
                tightShotRevealed = brightness_->desktopRevealed();
                tightShotAt = platform::Clock::now();
                lastBarPhotos[BarKey{shot.id, shot.main}] =
                    BarPhoto{shot.plain, shot.frame.minX() - shot.on.frame.maxX(), shot.frame.width(), std::nullopt};
              },
          .showPacked = [this] { showTight(); },
          .redrawShield =
              [this] {
                if (tight) shield_->redrawOn(tight->inputs.screen);
              },
          .shieldFollowsReveal =
              [this](bool revealed, platform::Date at) { shield_->followDesktopReveal(revealed, at); },
          .coverShownOnItsBar = [this](DisplayID screen) { coverShownOnItsBar(screen); },
      })),
      slides_(std::make_unique<SlideWatch>(SlideWatch::Needs{
          .paused = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .watchedPanel = [this] { return shownRegion ? panel.get() : shield_->panel(); },
          .judgeSlide = [this](double x, double home,
                               DodiRerCoverPanel& watched) { return solidBarPause_->judgeSlide(x, home, watched); },
          .slidBack = [this] { solidBarPause_->slideWentBack(); },
      })),
      fillers_(std::make_unique<ScreenFillerWatch>(ScreenFillerWatch::Needs{
          .panels = [this] { return coverPanels(); },
          .coveredDisplays = [] { return screenFillerDisplays(); },
      })),
      inkReading_(std::make_unique<PackedInkReading>(PackedInkReading::Needs{
          .shown = tight,
          .reason = diagReason,
          .coverShown = [this] { return shownRegion.has_value(); },
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .suspendForSolidBar = [this](const std::string& reason) { solidBarPause_->suspendForSolidBar(reason); },
          .resumeAfterSolidBar = [this] { solidBarPause_->resumeAfterSolidBar(); },
          .scheduleSettleRefresh = [this] { scheduleSettleRefresh(); },
          .refreshPixels =
              [this] {
                if (onNeedsPixelRefresh) onNeedsPixelRefresh();
              },
          .barWindow = &DodiRerCoverController::barWindow,
          .markBar = [this](std::uint32_t window, bool fullScreen) { fullScreenBar_->markBar(window, fullScreen); },
      })),
      glyphRows_(std::make_unique<GlyphRowMemory>()),
      displays_(std::make_unique<DisplayChanges>(DisplayChanges::Needs{
          .capture = capture,
          .shield = *shield_,
          .menusEnds = *menusEnds_,
          .copies = mirrors,
          .copyPlaced = mirrorPlaced,
          .copyPlanned = mirrorPlanned,
          .copyVariants = mirrorVariants,
          .copyGlyphSpans = mirrorGlyphSpans,
          .barPhotos = lastBarPhotos,
          .coverPanel = panel,
          .placedFrame = placedFrame,
          .placedScreen = placedScreen,
          .packed = tight,
          .bright = tightBright,
          .dim = tightDim,
          .background = tightBackground,
          .dimBackground = tightDimBackground,
          .shownColumns = tightShownColumns,
          .shownRows = tightShownRows,
          .packedShotMainID = tightShotMainID,
          .suspendedForSolidBar = [this] { return solidBarPause_->suspendedForSolidBar(); },
          .fullScreenCoverShown = [this] { return fullScreenBar_->coverShown(); },
          .activeBarScreen = [this]() -> std::optional<platform::Screen> {
            return activeBarScreen ? activeBarScreen() : std::nullopt;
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
                      self->redrawBrightness();
                    });
              },
          .redrawBrightness = [this] { redrawBrightness(); },
          .barIsDimmed = [this](const platform::Screen& screen) { return barIsDimmed(screen); },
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
          .showCopyPicture = [this](DisplayID id, const platform::Screen& screen, const platform::Rect& frame,
                                    const platform::ImageRef& image, double contentsScale) -> Mirror& {
            return showCopyPicture(id, screen, frame, image, contentsScale);
          },
          .startingPhoto = [this](const BarPhoto& photo, const platform::Screen& screen, const platform::Rect& frame,
                                  bool demoted) { return startingPhoto(photo, screen, frame, demoted); },
          .rebaseCoverPicture =
              [this](const platform::ImageRef& bright, const platform::ImageRef& background,
                     const platform::ImageRef& below, const std::optional<platform::Screen>& screen) {
                rebaseCoverPicture(bright, background, below, screen);
              },
          .syncCopies = [this] { syncMirrors(); },
          .watchCopyColours = [this](double seconds) { watchCopyColours(seconds); },
          .stopCopyReveal = [this](DisplayID id) { copyFullScreen_->stopMirrorReveal(id); },
          .hideShield = [this] { hideOverflowShield(); },
          .showPacked = [this] { showTight(); },
          .reshootCoverColours = [this](DisplayID id, DisplayID main, int tries,
                                        std::optional<platform::Date> until) {
            reshootCoverColours(id, main, tries, until);
          },
          .noteDemoted = [this](DisplayID id) { noteDemoted(id); },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .displayID = &DodiRerCoverController::displayID,
          .barHolderID = &DodiRerCoverController::barHolderID,
          .screenWithID = &DodiRerCoverController::screenWithID,
          .fullScreenWindowFills = &DodiRerCoverController::fullScreenWindowFills,
          .rememberedStartColour = &DodiRerCoverController::rememberedStartColour,
          .rememberedDemotedPhoto = &DodiRerCoverController::rememberedDemotedPhoto,
          .likelyDemotedColour = &DodiRerCoverController::likelyDemotedColour,
          .barHeightPt = [](double atX, double width) { return barHeightPt(atX, width); },
          .matchColour = &DodiRerCoverController::matchColour,
          .decimalText = &DodiRerCoverController::decimalText,
          .frameText = &DodiRerCoverController::frameText,
      })),
      copyPhotos_(std::make_unique<CopyPhotos>(CopyPhotos::Needs{
          .capture = capture,
          .firstPhotos = *firstPhotos_,
          .copyFullScreen = *copyFullScreen_,
          .menusEnds = *menusEnds_,
          .glyphRows = *glyphRows_,
          .barPhotos = lastBarPhotos,
          .coverPanel = panel,
          .packed = tight,
          .bright = tightBright,
          .dim = tightDim,
          .background = tightBackground,
          .dimBackground = tightDimBackground,
          .mainScreenGone = [this] { return mainScreenGone(); },
          .coverPanelScreen = [this] { return coverPanelScreen(); },
          .menusEndsReading = [this] { return menusEndsProvider ? menusEndsProvider() : std::vector<double>{}; },
          .barIsDimmed = [this](const platform::Screen& screen) { return barIsDimmed(screen); },
          .onSystemGrey = [this](const platform::Screen& screen,
                                 const std::optional<std::vector<int>>& colour) { return onMacOSGrey(screen, colour); },
          .windowsToExclude =
              [this] {
                // Only what shows: a hidden window cannot spoil the shot.
                std::vector<std::uint32_t> excluded;
                for (const auto* each : {panel.get(), shield_->panel(), away_->panel()}) {
                  if (each && each->isVisible()) excluded.push_back(each->windowNumber());
                }
                for (const auto& [display, mirror] : mirrors) {
                  if (mirror.panel && mirror.panel->isVisible()) excluded.push_back(mirror.panel->windowNumber());
                }
                return excluded;
              },
          .syncCopies = [this] { syncMirrors(); },
          .displayID = &DodiRerCoverController::displayID,
          .barHolderID = &DodiRerCoverController::barHolderID,
          .screenWithID = &DodiRerCoverController::screenWithID,
          .screenBarHeightPt = [](const platform::Screen& screen) { return barHeightPt(screen); },
          .barHeightPt = [](double atX, double width) { return barHeightPt(atX, width); },
          .colourText = &DodiRerCoverController::colourText,
      })) {}

void DodiRerCoverController::refreshOwnMirrorPictures() { copyPhotos_->refreshOwnMirrorPictures(); }

void DodiRerCoverController::filmBarsIfAsked() { film_->filmIfAsked(); }

void DodiRerCoverController::filmBarsNow(bool full, double seconds) { film_->filmNow(full, seconds); }

bool DodiRerCoverController::barIsDimmed(const platform::Screen& screen) const {
  return brightness_->barIsDimmed(screen);
}

void DodiRerCoverController::redrawBrightness() { brightness_->redrawBrightness(); }

void DodiRerCoverController::reshootCoverColours(DisplayID id, DisplayID main, int tries,
                                                 std::optional<platform::Date> lookAgainUntil) {
  brightness_->reshootCoverColours(id, main, tries, lookAgainUntil);
}

void DodiRerCoverController::clickMovesActiveBar(platform::Point global) { brightness_->clickMovesActiveBar(global); }

void DodiRerCoverController::followActiveBar() { brightness_->followActiveBar(); }

bool DodiRerCoverController::followDesktopReveal() { return brightness_->followDesktopReveal(); }

void DodiRerCoverController::ourButtonsAway(const platform::Screen& on) { brightness_->ourButtonsAway(on); }

// The run loop keeps scheduled timers alive and the centre keeps observers; none may outlive us.
DodiRerCoverController::~DodiRerCoverController() {
  for (const auto& work :
       {settleWork, newScreenSettleRecheck}) {
    if (work) work->cancel();
  }
  for (const auto& work : mirrorEdgeChecks) work->cancel();
}

std::optional<platform::Screen> DodiRerCoverController::coverScreen() const {
  if (tight) return tight->inputs.screen;
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

void DodiRerCoverController::tearDown(std::source_location caller) {
  DodiRerDiag::line("TEARDOWN from " + coverCallerSite(caller));
  hide();
  watches_->stopModeObserver();
  if (settleWork) settleWork->cancel();
  settleWork.reset();
  retire(panel);
  view = nullptr;
  for (auto& [display, mirror] : mirrors) retire(mirror.panel);
  mirrors.clear();
  shield_->retirePanel();
  away_->retirePanel();
}

std::vector<DodiRerCoverPanel*> DodiRerCoverController::coverPanels() const {
  std::vector<DodiRerCoverPanel*> out;
  if (panel) out.push_back(panel.get());
  if (shield_->panel()) out.push_back(shield_->panel());
  for (const auto& [display, mirror] : mirrors) {
    if (mirror.panel) out.push_back(mirror.panel.get());
  }
  return out;
}

// --- The least of the settle family the plain cover calls ---

void DodiRerCoverController::scheduleSettleRefresh() {
  if (settleWork) settleWork->cancel();
  platform::WeakRef<DodiRerCoverController> weak(this);
  settleWork = platform::MainQueue::asyncAfter(2.0, [weak] {
    auto* self = weak.get();
    if (!self || !self->shownRegion) return;
    self->settleWork.reset();
    self->settleShotInFlight = true;
    if (self->onNeedsBackdropRefresh) self->onNeedsBackdropRefresh();
  });
}
