#pragma once

#include "mail/windows/undo-send/UndoSendViewController.h"
#include "platform/Popover.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Timer;
class View;
}  // namespace platform

namespace mail {

// The countdown under the mail icon while a sent message can still be undone. Display only:
// the mail controller delivers the message on its own timer whether or not this is shown.
class UndoSendPopover {
 public:
  static constexpr platform::TimeInterval kTickInterval = 0.1;
  static constexpr platform::TimeInterval kDeadlineSlack = 0.001;

  platform::Popover popover;
  UndoSendViewController content;
  std::shared_ptr<platform::Timer> timer;
  std::optional<std::string> currentId;
  std::optional<platform::Date> deadline;
  int total = 1;

  UndoSendPopover();
  ~UndoSendPopover();
  UndoSendPopover(const UndoSendPopover&) = delete;
  UndoSendPopover& operator=(const UndoSendPopover&) = delete;

  // Shows (or re-uses) the popover for one pending send under `button`; a button in no window
  // shows nothing but the countdown state is still set.
  void show(platform::View& button, const std::string& id, const std::string& subject, int seconds,
            std::function<void()> onUndo, std::function<void()> onSendNow);
  // Hides only when `id` is the send shown, so a newer send's countdown stays up.
  void dismiss(const std::string& id);
  // Back to idle whatever is shown.
  void hide();

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void startTimer();
  void tick();

  platform::Lifetime lifetime_;
};

}  // namespace mail
