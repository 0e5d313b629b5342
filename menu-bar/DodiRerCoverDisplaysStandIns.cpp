// The least forms of operations of the colour and copy families that the display changes call.
// Each answers neutrally until its family's real form replaces it.

#include "menu-bar/DodiRerCoverController.h"

#include "menu-bar/DodiRerActiveBar.h"
#include "menu-bar/DodiRerCoverPanel.h"
#include "menu-bar/DodiRerCoverView.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

DodiRerCoverController::Mirror DodiRerCoverController::makeMirror() {
  const auto screen = platform::Screens::main();
  BarPatch made = makeBarPatchPanel(screen.value_or(platform::Screen{}));
  // A copy only shows the cover until its clicks are mapped onto the cover's glyphs.
  made.panel->setIgnoresMouseEvents(true);
  startScreenFillerWatch();
  return Mirror{std::move(made.panel), made.view};
}

bool DodiRerCoverController::barIsDimmed(const platform::Screen& screen) const {
  if (platform::Screens::all().size() < 2) return false;
  const auto id = displayID(screen);
  if (predictedActiveBar && platform::Clock::now() < predictedActiveBar->until) return id != predictedActiveBar->id;
  // The system draws a bar dimmed when the active bar is on another display.
  const auto active = DodiRerActiveBar::displayID();
  return id && active && *active != *id;
}

void DodiRerCoverController::redrawBrightness() { showTight(); }

std::optional<DodiRerBarMeasure::RGB> DodiRerCoverController::rememberedStartColour(const platform::Screen&) const {
  return std::nullopt;
}

std::optional<DodiRerBarMeasure::RGB> DodiRerCoverController::likelyDemotedColour(const platform::Screen&) const {
  return std::nullopt;
}

std::optional<DodiRerCoverController::BarPhoto> DodiRerCoverController::rememberedDemotedPhoto(
    const DodiRerBarMeasure::RGB&, const platform::Screen&, const platform::Rect&) {
  return std::nullopt;
}

std::optional<std::int32_t> DodiRerCoverController::menusOwnerPID() {
  const auto front = platform::Workspace::frontmostApplication();
  return front ? std::optional<std::int32_t>(front->processIdentifier) : std::nullopt;
}

void DodiRerCoverController::reshootCoverColours(DisplayID screen, DisplayID main, int tries,
                                                 std::optional<platform::Date> lookAgainUntil) {
  if (tries == 0) coverReshootGeneration += 1;
  reshootsForTesting.push_back(ReshootRequest{screen, main, tries, lookAgainUntil});
}

void DodiRerCoverController::noteDemoted(DisplayID screen) {
  demotedAt[screen] = platform::Clock::now();
  demotedSeen.erase(screen);
  demotedSeenRows.erase(screen);
  demotionsForTesting.push_back(screen);
}

DodiRerCoverController::BarPhoto DodiRerCoverController::startingPhoto(const BarPhoto& photo, const platform::Screen&,
                                                                      const platform::Rect&, bool) const {
  return photo;
}

void DodiRerCoverController::rebaseCoverPicture(const platform::ImageRef& picture,
                                                const platform::ImageRef& background, const platform::ImageRef&,
                                                const std::optional<platform::Screen>&) {
  if (!picture) return;
  tightBright = picture;
  if (background) tightBackground = background;
  tightShownBright.reset();
  if (view && view->wantsLayer() && !mainScreenGone && !fullScreenCoverShown) view->layer().contents = picture;
}

std::optional<DodiRerCoverController::RelaidRow> DodiRerCoverController::relaidOntoOwnRow(
    const platform::ImageRef&, const platform::Rect&, double, const std::vector<DodiRerTightPlan::Placement>&,
    const platform::Screen&, bool, double) {
  return std::nullopt;
}

void DodiRerCoverController::stopMirrorReveal(DisplayID screen) {
  mirrorReveals.erase(screen);
  mirrorFullScreenShown.erase(screen);
}

bool DodiRerCoverController::onMacOSGrey(const platform::Screen&, const std::optional<DodiRerBarMeasure::RGB>&) const {
  return false;
}
