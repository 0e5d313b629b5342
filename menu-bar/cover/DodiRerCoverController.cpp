#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/colour/BarFilm.h"
#include "menu-bar/colour/ControlCenterWatch.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/ScreenFillerWatch.h"
#include "menu-bar/full-screen/SlideWatch.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"

#include <algorithm>
#include <filesystem>

namespace {

// Closes a panel now and lets it go on a later turn of the main queue, so that a take-down
// reached from the panel's own click handler never frees the window under its feet.
void retire(std::unique_ptr<DodiRerCoverPanel>& panel) {
  if (!panel) return;
  panel->close();
  platform::MainQueue::async([gone = std::shared_ptr<DodiRerCoverPanel>(std::move(panel))] {});
}

}  // namespace

std::string coverCallerSite(const std::source_location& caller) {
  return std::filesystem::path(caller.file_name()).filename().string() + ":" + std::to_string(caller.line());
}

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
          .desktopRevealed = [this] { return desktopRevealed; },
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
          .desktopRevealed = [this] { return desktopRevealed; },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .decimalText = &DodiRerCoverController::decimalText,
      })),
      hiddenLooks_(std::make_unique<HiddenBarLooks>()),
      fullScreenBar_(std::make_unique<FullScreenBarPicture>()),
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
          .fullScreenImage = &DodiRerCoverController::fullScreenImage,
          .scaleNote = &DodiRerCoverController::scaleNote,
      })),
      solidBarPause_(std::make_unique<SolidBarPause>(SolidBarPause::Needs{
          .fullScreenBar = *fullScreenBar_,
          .fullScreenRevealChanged = [this](bool revealed) { fullScreenRevealChanged(revealed); },
          .coverPanels = [this] { return coverPanels(); },
          .mainPanel = [this] { return panel.get(); },
          .shieldPanel = [this] { return shield_->panel(); },
          .awayPanel = [this] { return away_->panel(); },
          .packed = [this]() -> const TightState* { return tight ? &*tight : nullptr; },
          .coverShown = [this] { return shownRegion.has_value(); },
          .shieldShowing = [this] { return shield_->isShowing(); },
          .startSlides = [this] { slides_->start(); },
          .stopSlides = [this] { slides_->stop(); },
          .restoreDesktopPictures = [this] { restoreDesktopPictures(); },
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
      controlCenter_(std::make_unique<ControlCenterWatch>([this] { controlCenterPanelClosed(); })),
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
      })) {}

void DodiRerCoverController::filmBarsIfAsked() { film_->filmIfAsked(); }

void DodiRerCoverController::filmBarsNow(bool full, double seconds) { film_->filmNow(full, seconds); }

// The run loop keeps scheduled timers alive and the centre keeps observers; none may outlive us.
DodiRerCoverController::~DodiRerCoverController() {
  if (colourWatch) colourWatch->invalidate();
  for (const auto& work :
       {settleWork, restingEdgeWork, highlightRereadWork, quickLookRetry, newScreenRecheck, newScreenSettleRecheck}) {
    if (work) work->cancel();
  }
  for (const auto& work : quickLooks) work->cancel();
  for (const auto& work : mirrorEdgeChecks) work->cancel();
}

std::map<int, double>& DodiRerCoverController::barHeightSeen() {
  static std::map<int, double> seen;
  return seen;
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
