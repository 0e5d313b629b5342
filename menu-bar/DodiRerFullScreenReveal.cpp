/*
 * Keeps the screen frame, bar height and change callback for a reveal, while its pointer and tick
 * entry points do nothing and its readings answer nullopt, so the callback is not called from
 * here.
 */
#include "menu-bar/DodiRerFullScreenReveal.h"

#include "platform/Screen.h"
#include "platform/Timer.h"

// Copies the frame alone, so a later change to the screen does not reach this object.
DodiRerFullScreenReveal::DodiRerFullScreenReveal(const platform::Screen& screen, double barHeightPt,
                                                 std::function<void(bool)> onChange)
    : screenFrame_(screen.frame), barHeightPt_(barHeightPt), onChange_(std::move(onChange)) {}

DodiRerFullScreenReveal::~DodiRerFullScreenReveal() { stop(); }

void DodiRerFullScreenReveal::stop() {}
void DodiRerFullScreenReveal::pointerMoved() {}
std::optional<double> DodiRerFullScreenReveal::pointerFromTopPt() const { return std::nullopt; }
void DodiRerFullScreenReveal::tick() {}
std::optional<DodiRerFullScreenRevealLogic::Titlebar> DodiRerFullScreenReveal::frontmostTitlebar() const {
  return std::nullopt;
}
