#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/colour/BarFilm.h"
#include "menu-bar/colour/ControlCenterWatch.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "menu-bar/cover/CoverWatches.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/ScreenFillerWatch.h"
#include "menu-bar/full-screen/SlideWatch.h"
#include "menu-bar/packed/PackedInkReading.h"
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
          .suspendedForSolidBar = [this] { return suspendedForSolidBar; },
          .hasDimmedBackground = [this] { return tightDimBackground != nullptr; },
          .desktopRevealed = [this] { return desktopRevealed; },
          .windowsToExclude = [this] { return captureExcludingCoverPanels(); },
          .decimalText = &DodiRerCoverController::decimalText,
      })),
      hiddenLooks_(std::make_unique<HiddenBarLooks>()),
      fullScreenBar_(std::make_unique<FullScreenBarPicture>()),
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
          .paused = [this] { return suspendedForSolidBar; },
          .watchedPanel = [this] { return shownRegion ? panel.get() : shield_->panel(); },
          .judgeSlide = [this](double x, double home,
                               DodiRerCoverPanel& watched) { return judgeSlide(x, home, watched); },
          .slidBack = [this] { slideWentBack(); },
      })),
      fillers_(std::make_unique<ScreenFillerWatch>(ScreenFillerWatch::Needs{
          .panels = [this] { return coverPanels(); },
          .coveredDisplays = [] { return screenFillerDisplays(); },
      })),
      inkReading_(std::make_unique<PackedInkReading>(PackedInkReading::Needs{
          .shown = tight,
          .reason = diagReason,
          .coverShown = [this] { return shownRegion.has_value(); },
          .suspendedForSolidBar = [this] { return suspendedForSolidBar; },
          .suspendForSolidBar = [this](const std::string& reason) { suspendForSolidBar(reason); },
          .resumeAfterSolidBar = [this] { resumeAfterSolidBar(); },
          .scheduleSettleRefresh = [this] { scheduleSettleRefresh(); },
          .refreshPixels =
              [this] {
                if (onNeedsPixelRefresh) onNeedsPixelRefresh();
              },
          .barWindow = &DodiRerCoverController::barWindow,
          .markBar = [this](std::uint32_t window, bool fullScreen) { fullScreenBar_->markBar(window, fullScreen); },
      })),
      glyphRows_(std::make_unique<GlyphRowMemory>()) {}

void DodiRerCoverController::filmBarsIfAsked() { film_->filmIfAsked(); }

void DodiRerCoverController::filmBarsNow(bool full, double seconds) { film_->filmNow(full, seconds); }

// The run loop keeps scheduled timers alive and the centre keeps observers; none may outlive us.
DodiRerCoverController::~DodiRerCoverController() {
  if (colourWatch) colourWatch->invalidate();
  for (const auto& work :
       {settleWork, quickLookRetry, newScreenRecheck, newScreenSettleRecheck}) {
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
