// The cover while a full-screen application's bar is pulled down.

#include "menu-bar/DodiRerCoverController.h"

void DodiRerCoverController::fullScreenRevealChanged(bool) {}
void DodiRerCoverController::shootFullScreenBar(int, std::optional<int>) {}
void DodiRerCoverController::setFullScreenCover(bool, bool) {}
// The answer is no key at all, which a caller can tell apart from a key that is an empty string.
std::optional<std::string> DodiRerCoverController::fullScreenFillKey() const { return std::nullopt; }
void DodiRerCoverController::restoreDesktopPictures() {}
// Gives an empty image reference for every input, so a caller has to test the result before
// drawing it.
platform::ImageRef DodiRerCoverController::fullScreenImage(const platform::ImageRef&, const platform::Rect&, double,
                                                           const std::vector<DodiRerTightPlan::Placement>&,
                                                           const platform::Rect&, std::optional<double>) {
  return {};
}
// Equality is denied even when the same image is passed twice, so a caller that skips work on
// equal fills does not skip it here.
bool DodiRerCoverController::sameFill(const platform::ImageRef&, const platform::ImageRef&) { return false; }
bool DodiRerCoverController::sameFillAsPixel(const platform::ImageRef&, const platform::ImageRef&) { return false; }
