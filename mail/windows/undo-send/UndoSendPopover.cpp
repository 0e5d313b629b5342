#include "mail/windows/undo-send/UndoSendPopover.h"

#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/View.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mail {

UndoSendPopover::UndoSendPopover() {
  popover.setBehavior(platform::PopoverBehavior::applicationDefined);
  popover.setContentViewController(&content);
}

UndoSendPopover::~UndoSendPopover() {
  if (timer) timer->invalidate();
}

void UndoSendPopover::show(platform::View& button, const std::string& id, const std::string& subject, int seconds,
                           std::function<void()> onUndo, std::function<void()> onSendNow) {
  if (timer) timer->invalidate();
  timer.reset();
  currentId = id;
  total = std::max(seconds, 1);
  deadline = platform::Clock::now() + seconds;
  const platform::WeakRef<UndoSendPopover> weak = this;
  const auto hidingFirst = [weak](std::function<void()> callback) {
    return [weak, callback = std::move(callback)] {
      if (auto* self = weak.get()) self->hide();
      if (callback) callback();
    };
  };
  content.configure(subject, hidingFirst(std::move(onUndo)), hidingFirst(std::move(onSendNow)));
  content.setCountdown(seconds, 1);
  platform::View& view = content.view();
  view.layout();
  popover.setContentSize(view.fittingSize());
  if (button.window() != nullptr && !popover.isShown()) {
    popover.show(button.bounds(), button, platform::RectEdge::minY);
  }
  startTimer();
}

void UndoSendPopover::dismiss(const std::string& id) {
  if (currentId == id) hide();
}

void UndoSendPopover::startTimer() {
  const platform::WeakRef<UndoSendPopover> weak = this;
  timer = platform::Timer::scheduled(kTickInterval, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->tick();
  });
}

void UndoSendPopover::tick() {
  if (!deadline) return;
  const double remaining = *deadline - platform::Clock::now();
  // Tick times and the deadline are sums of large wall-clock numbers: a tick that lands within a
  // millisecond of the deadline is the deadline's tick.
  if (remaining <= kDeadlineSlack) {
    hide();
    return;
  }
  content.setCountdown(static_cast<int>(std::ceil(remaining)), std::clamp(remaining / total, 0.0, 1.0));
}

void UndoSendPopover::hide() {
  if (timer) timer->invalidate();
  timer.reset();
  currentId.reset();
  deadline.reset();
  if (popover.isShown()) popover.close();
  content.undoHandler = nullptr;
  content.sendNowHandler = nullptr;
}

}  // namespace mail
