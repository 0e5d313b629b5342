// The looks call operations of the colour, copy and display families. Until those land, these
// least forms answer: nothing is remembered, nothing is re-shot, and a picture moved onto
// another bar is only recoloured and fitted.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerActiveBar.h"
#include "menu-bar/DodiRerBarPicture.h"

// A bar counts as dimmed when another display holds the active bar. With displays 1 and 2 and the
// active bar on 1, display 2 gives true and display 1 gives false.
bool DodiRerCoverController::barIsDimmed(const platform::Screen& screen) {
  // A lone screen has no other bar to lose to. The number test also has to come before the
  // dereference below, which relies on it.
  if (platform::Screens::all().size() < 2 || !screen.number) return false;
  const auto active = DodiRerActiveBar::displayID();
  // An unknown active display reads as not dimmed.
  return active && *active != *screen.number;
}

void DodiRerCoverController::redrawBrightness() {}
void DodiRerCoverController::updateRememberedFlatColour(DisplayID) {}

// The start colour is the remembered flat colour unchanged, so it is nullopt whenever that one is.
std::optional<DodiRerBarMeasure::RGB> DodiRerCoverController::rememberedStartColour(const platform::Screen& screen) {
  return rememberedFlatColour(screen);
}

bool DodiRerCoverController::awaitingFirstLook(DisplayID) const { return false; }
void DodiRerCoverController::rememberConnectColour(const DodiRerBarMeasure::RGB&, const platform::Screen&, DisplayID) {}
void DodiRerCoverController::rememberDemotedColumn(const std::vector<int>&, const DodiRerBarMeasure::RGB&,
                                                   const platform::Screen&) {}
std::optional<std::vector<int>> DodiRerCoverController::columnRows(const platform::ImageRef&) { return std::nullopt; }
bool DodiRerCoverController::shadingDiffers(const platform::ImageRef&, double, const platform::ImageRef&, int, double) {
  return false;
}
std::optional<DodiRerCoverController::BarPhoto> DodiRerCoverController::rememberedDemotedPhoto(
    const DodiRerBarMeasure::RGB&, const platform::Screen&, const platform::Rect&) {
  return std::nullopt;
}

// Changes no picture and only logs the first display's id; the second id and both flags play no
// part.
void DodiRerCoverController::repaintCoverOnItsBar(DisplayID id, DisplayID, bool, bool) {
  DodiRerDiag::line("COVER on display " + std::to_string(id) + " - left as it is until its re-shoot");
}

// Takes no photograph and runs done before returning, on the caller's own stack, so the caller
// must have its state settled before making this call.
void DodiRerCoverController::shootOwnMirror(const platform::Screen&, const platform::Screen&, const TightState&, int,
                                            int, std::function<void()> done) {
  if (done) done();
}

std::optional<double> DodiRerCoverController::menusEndOnBar(const platform::Screen& screen,
                                                            const std::vector<double>& ends) {
  // No raw end stays nullopt instead of turning into a position of -10. A raw end of 300 gives
  // 290.
  const auto raw = rawMenusEndOnBar(screen, ends);
  if (!raw) return std::nullopt;
  return *raw - 10;
}

std::optional<DodiRerCoverController::RepaintedCopy> DodiRerCoverController::repainted(
    const platform::ImageRef& picture, const platform::Rect& frame, const platform::Screen& screen, const BarPhoto& onto,
    std::optional<double> menusEnd, std::optional<int>) {
  // Recolouring comes first because the fit works on the recoloured picture, not on the one passed
  // in. If either step fails the result is nullopt, so a caller never receives a half-made copy.
  const platform::ImageRef moved = DodiRerBarPicture::recoloured(picture, onto.image, 0, nullptr);
  if (!moved) return std::nullopt;
  const auto fitted = fitToBar(moved, nullptr, frame, screen, menusEnd);
  if (!fitted) return std::nullopt;
  // The frame is the fitted one, which callers should use in place of the one they passed. The
  // first colour is sampled from the bar moved onto and the second from the finished picture, so
  // the two can be compared.
  return RepaintedCopy{fitted->picture, fitted->frame, DodiRerBarMeasure::midLeftRGB(onto.image),
                       DodiRerBarMeasure::midLeftRGB(fitted->picture)};
}

std::optional<DodiRerCoverController::BelowBand> DodiRerCoverController::belowBandCopy(
    const platform::ImageRef&, const platform::ImageRef&, const platform::Rect&, const platform::Screen&,
    const BarPhoto&) {
  return std::nullopt;
}
