/*
 * Decides from pointer position and window-list data whether the bar on one display is down.
 * Mouse-move events start a repeating timer only when the pointer comes near the top or the bar
 * already counts as down. Each tick gathers the pointer distance and the front application's
 * title-bar strip, feeds them to the step function and calls the owner when the revealed flag
 * flips. The timer ends itself once the bar is up, nothing is settled and the pointer has left;
 * stop() is final, since stopped_ is never reset.
 */
#include "menu-bar/full-screen/DodiRerFullScreenReveal.h"

#include "platform/InputState.h"
#include "platform/RunLoopMode.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <cmath>

namespace {

// How far below the bar the pointer keeps the watcher polling.
constexpr double kPollReachBelowBarPt = 80;
// The strip can move while the pointer rests, so mouse events alone would miss the change.
constexpr double kPollInterval = 1.0 / 30;

// A NaN makes every range check in frontmostTitlebar() compare false, so such a window would pass
// them all and be taken for the strip.
bool finite(const platform::Rect& rect) {
  return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.width()) &&
         std::isfinite(rect.height());
}

}  // namespace

DodiRerFullScreenReveal::DodiRerFullScreenReveal(const platform::Screen& screen, double barHeightPt,
                                                 std::function<void(bool)> onChange)
    : screenFrame_(screen.frame), barHeightPt_(barHeightPt), onChange_(std::move(onChange)) {
  const auto screens = platform::Screens::all();
  const double firstTop = screens.empty() ? screenFrame_.maxY() : screens.front().frame.maxY();
  // Window bounds count down from the first screen's top, screen frames count up. With a first
  // screen topping out at 1080 and this one at 900, the offset is 180.
  screenTopGlobal_ = firstTop - screenFrame_.maxY();

  const platform::EventMask moved = platform::eventMask(platform::EventType::mouseMoved);
  const platform::WeakRef<DodiRerFullScreenReveal> weak(this);
  monitors_.push_back(platform::EventMonitor::addGlobal(moved, [weak](const platform::Event&) {
    if (auto* self = weak.get()) self->pointerMoved();
  }));
  monitors_.push_back(
      platform::EventMonitor::addLocal(moved, [weak](const platform::Event& event) -> std::optional<platform::Event> {
        if (auto* self = weak.get()) self->pointerMoved();
        return event;
      }));
  // The pointer may already rest at the top with no move event to come. The owner's callback can
  // therefore run before the constructor returns.
  pointerMoved();
}

DodiRerFullScreenReveal::~DodiRerFullScreenReveal() { stop(); }

// The destructor calls this again after an owner's own stop(); the second pass finds no tokens and
// no timer left.
void DodiRerFullScreenReveal::stop() {
  stopped_ = true;
  for (const auto token : monitors_) platform::EventMonitor::remove(token);
  monitors_.clear();
  if (poll_) poll_->invalidate();
  poll_.reset();
}

bool DodiRerFullScreenReveal::pointerNearTop() const {
  const auto distance = pointerFromTopPt();
  // For a 24 pt bar this reaches 104 pt down from the top edge.
  return distance && *distance <= barHeightPt_ + kPollReachBelowBarPt;
}

void DodiRerFullScreenReveal::pointerMoved() {
  if (stopped_) return;
  if (!state_.revealed && !state_.settled && !pointerNearTop()) return;
  const platform::WeakRef<DodiRerFullScreenReveal> weak(this);
  // Ticks at once, so a reveal does not wait for the first timer interval.
  tick();
  // The owner may have stopped or dropped the watcher from inside its callback.
  if (!weak || stopped_ || poll_) return;
  poll_ = platform::Timer::scheduled(kPollInterval, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->tick();
  });
}

std::optional<double> DodiRerFullScreenReveal::pointerFromTopPt() const {
  const platform::Point pointer = platform::InputState::mouseLocation();
  // The top edge is included, giving distance 0 there; the right edge is not, because it belongs
  // to a display lying beside this one.
  const bool onThisDisplay = pointer.x >= screenFrame_.minX() && pointer.x < screenFrame_.maxX() &&
                             pointer.y >= screenFrame_.minY() && pointer.y <= screenFrame_.maxY();
  if (!onThisDisplay) return std::nullopt;
  return screenFrame_.maxY() - pointer.y;
}

void DodiRerFullScreenReveal::tick() {
  if (stopped_) return;
  const auto distance = pointerFromTopPt();
  const auto titlebar = frontmostTitlebar();
  const bool wasRevealed = state_.revealed;
  state_ = DodiRerFullScreenRevealLogic::step(state_, distance, titlebar, barHeightPt_);
  if (state_.revealed != wasRevealed && onChange_) {
    const platform::WeakRef<DodiRerFullScreenReveal> weak(this);
    // A copy: the owner may let the watcher go while it is told.
    const auto onChange = onChange_;
    onChange(state_.revealed);
    if (!weak || stopped_) return;
  }
  const bool keepPolling = state_.revealed || state_.settled ||
                           (distance && *distance <= barHeightPt_ + kPollReachBelowBarPt);
  if (keepPolling || !poll_) return;
  poll_->invalidate();
  poll_.reset();
}

std::optional<DodiRerFullScreenRevealLogic::Titlebar> DodiRerFullScreenReveal::frontmostTitlebar() const {
  const auto front = platform::Workspace::frontmostApplication();
  if (!front) return std::nullopt;
  for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop)) {
    if (window.ownerPid != front->processIdentifier) continue;
    // The list is another process's word: entries with unusable numbers are no strip.
    if (!finite(window.bounds) || !std::isfinite(window.alpha)) continue;
    const platform::Rect& bounds = window.bounds;
    if (bounds.height() <= 0 || bounds.height() >= 120) continue;
    if (bounds.width() < 0.9 * screenFrame_.width()) continue;
    if (std::abs(bounds.minX() - screenFrame_.minX()) >= 1) continue;
    const double top = bounds.minY() - screenTopGlobal_;
    if (top < 0 || top > barHeightPt_ + 2) continue;
    // A window at global y 24 and 28 pt high, on a display with offset 0, gives top 24 and bottom
    // 52. The first match in list order wins.
    return DodiRerFullScreenRevealLogic::Titlebar{top, window.alpha, top + bounds.height()};
  }
  return std::nullopt;
}
