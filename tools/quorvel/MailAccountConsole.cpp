/*
 * Signs in to IMAP accounts, lists unread mail and runs a mail check by driving the running app's
 * own mail controller. Since the answers arrive later on the main queue, each command starts its
 * work, polls the controller's state through waitUntil and prints the result in a callback. The
 * callbacks fetch the controller from the delegate again each time instead of keeping a pointer,
 * because the mail item can be switched off or restarted between two polls. Each path through a
 * command ends by calling `done` once, also when it gives up early.
 */
#include "tools/quorvel/MailAccountConsole.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "launch/AppDelegate.h"
#include "launch/AppDelegate.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/polling/MailPolling.h"
#include "mail/imap/IMAPModels.h"
#include "mail/model/MailProvider.h"
#include "platform/Alert.h"
#include "platform/MainQueue.h"
#include "platform/SecureTextField.h"
#include "platform/TextField.h"
#include "platform/UserNotificationCenter.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"

#include <memory>
#include <vector>

namespace MailAccountConsole {

namespace {

constexpr double kPollSeconds = 0.1;
// Real servers answer within this; a sign-in or check that takes longer is reported as such.
constexpr double kPatienceSeconds = 30;
// After the first account's list, the others' (asked at the same moment) have this long to arrive.
constexpr double kOtherAccountsSeconds = 0.5;

// Calls `then(true)` once `ready` holds, checked every tenth of a second, or `then(false)` when
// `seconds` pass first.
void waitUntil(std::function<bool()> ready, double seconds, std::function<void(bool)> then) {
  // The condition is tested before the time left, so something already true answers at once
  // without a trip through the queue, and the last poll still counts. With 30 seconds and a step
  // of 0.1 there are about 300 polls. The time is counted in steps and not read from a clock, so a
  // busy queue stretches the wait.
  if (ready()) return then(true);
  if (seconds <= 0) return then(false);
  platform::MainQueue::asyncAfter(kPollSeconds, [ready = std::move(ready), seconds, then = std::move(then)]() mutable {
    waitUntil(std::move(ready), seconds - kPollSeconds, std::move(then));
  });
}

// Prints the switched-off message itself, so a caller that gets null only has to call `done`. An
// empty delegate is treated the same way, which is why the later callbacks can call `delegate()`
// without testing it: no command gets past this point without one.
mail::GmailController* controller(const std::function<AppDelegate&()>& delegate, const Console::Output& output) {
  auto* mail = delegate ? delegate().gmailController() : nullptr;
  if (!mail) output("mail: the mail item is switched off");
  return mail;
}

// Takes a null controller so that callbacks can pass on whatever the delegate returns. Null then
// means either that the mail item is off or that the account is gone. The result points into the
// controller's contexts, so hold on to the id across a wait and look it up again.
const mail::GmailController::AccountContext* contextById(const mail::GmailController* mail, const std::string& id) {
  if (!mail) return nullptr;
  const auto found = mail->contexts().find(id);
  return found == mail->contexts().end() ? nullptr : &found->second;
}

const mail::GmailController::AccountContext* contextFor(const mail::GmailController& mail, const std::string& email) {
  for (const auto& [id, ctx] : mail.contexts()) {
    if (TextCase::lower(ctx.account.email) == TextCase::lower(email)) return &ctx;
  }
  return nullptr;
}

// Types the address and password into the form the next alert carries, then presses Add Account.
void answerFormWith(const std::string& email, const std::string& password) {
  sim::Desktop::shared().queueAlertAnswer(0, [email, password](const platform::Alert& alert) {
    if (!alert.accessoryView) return;
    for (const auto& view : alert.accessoryView->subviews()) {
      // The secure field is tested first so that the password field can never be taken by the
      // plain text branch, even if it counts as a text field too. Each other text field in the
      // form gets the address.
      if (auto* secure = dynamic_cast<platform::SecureTextField*>(view.get())) {
        secure->setStringValue(password);
      } else if (auto* field = dynamic_cast<platform::TextField*>(view.get())) {
        field->setStringValue(email);
      }
    }
  });
}

void signIn(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  auto* mail = controller(delegate, output);
  if (!mail) return done();
  // Two things have to hold: the word names a provider kind, and that kind has IMAP server
  // settings. A provider without a preset is turned away before any alert is queued or shown.
  const auto kind = mail::mailProviderKind(args[2]);
  if (!kind || !mail::ServerPreset::settings(*kind)) {
    output("mail signin: " + args[2] + " has no IMAP preset (gmailimap, icloud, yahoo, fastmail)");
    return done();
  }
  // The form keeps the address trimmed and in lower case.
  const std::string email = TextCase::lower(TextTrim::whitespaceAndNewlines(args[3]));
  // Counted before the form opens, so that alerts from earlier commands are not mistaken for this
  // sign-in's.
  const std::size_t alertsBefore = sim::Desktop::shared().shownAlerts().size();
  // The answer has to be queued before the form is opened, since it is meant for the next alert
  // shown. The form gets the address as typed; the normalised `email` serves only to find the
  // account afterwards.
  answerFormWith(args[3], args[4]);
  mail->beginAddIMAPAccount(*kind);
  // A sign-in counts as over when the status line is empty or says something other than `Signing
  // in to `, which covers success and failure alike. The test depends on the controller's exact
  // wording. A mail item that has been switched off also ends the wait.
  auto finished = [delegate] {
    auto* mail = delegate().gmailController();
    return !mail || !mail->statusLine() || !mail->statusLine()->starts_with("Signing in to ");
  };
  waitUntil(finished, kPatienceSeconds, [output, done, delegate, email, alertsBefore](bool inTime) {
    auto* mail = delegate().gmailController();
    if (!mail) {
      output("mail: the mail item is switched off");
      return done();
    }
    const auto* ctx = contextFor(*mail, email);
    // Success needs all three: an answer in time, an account with this address, and an empty
    // status line. A status line left behind is the reason for the failure and is printed as it
    // stands.
    if (!inTime || !ctx || mail->statusLine()) {
      output("mail signin: " + mail->statusLine().value_or(inTime ? "not added" : "no answer from the server"));
      const auto& alerts = sim::Desktop::shared().shownAlerts();
      // The form itself is the first alert; a failure explains itself in a second one.
      if (alerts.size() > alertsBefore + 1) output(alerts.back().messageText + ": " + alerts.back().informativeText);
      return done();
    }
    // Only the id goes into the next wait, as the context pointer may no longer hold by then.
    const std::string id = ctx->account.id();
    // The account's first list seeds its new-mail detection; the drop-down shows it from then on.
    auto seeded = [delegate, id] {
      // A missing account ends the wait too; otherwise removing it during the first listing would
      // cost the full 30 seconds. The callback looks the account up again to tell the two outcomes
      // apart.
      const auto* mail = delegate().gmailController();
      return !contextById(mail, id) || mail->polling().seeded(id);
    };
    waitUntil(seeded, kPatienceSeconds, [output, done, delegate, id, email](bool listed) {
      const auto* ctx = contextById(delegate().gmailController(), id);
      if (!ctx) {
        output("mail signin: " + email + " was removed meanwhile");
      } else {
        // When the first list is late the account is still reported as added, only without a
        // count, because signing in has already succeeded.
        output("mail signin: " + email + " added (" + std::string(mail::title(ctx->account.provider)) + "), " +
               (listed ? std::to_string(ctx->unreadCount) + " unread" : "its inbox not listed yet"));
      }
      done();
    });
  });
}

void listUnread(const std::string& email, const Console::Output& output, const Console::Done& done,
                const std::function<AppDelegate&()>& delegate) {
  auto* mail = controller(delegate, output);
  if (!mail) return done();
  const auto* ctx = contextFor(*mail, email);
  if (!ctx) {
    output("mail imap: " + email + " is not signed in");
    return done();
  }
  // Asks the account's server directly, so the printed list can differ from what the drop-down
  // holds. The callback uses only its own copies of `output` and `done`, and a refused listing
  // still ends the command.
  ctx->api->listUnread(50, [output, done](mail::MailResult<std::vector<mail::Envelope>> result) {
    if (!result) {
      output("mail imap: the server refused the listing");
    } else {
      output(std::to_string(result->size()) + " unread");
      for (const auto& envelope : *result) {
        output(envelope.id + "  " + envelope.from + "  " + envelope.subject +
               (envelope.hasAttachments ? "  [attachments]" : ""));
      }
    }
    done();
  });
}

void check(const Console::Output& output, const Console::Done& done, const std::function<AppDelegate&()>& delegate) {
  auto* mail = controller(delegate, output);
  if (!mail) return done();
  if (mail->activeContexts().empty()) {
    output("mail check: no account to check");
    return done();
  }
  // Read before the refresh starts, so that a check finishing at once is still seen as a change.
  const auto before = mail->lastChecked();
  mail->refreshNow();
  auto checked = [delegate, before] {
    auto* mail = delegate().gmailController();
    return !mail || mail->lastChecked() != before;
  };
  waitUntil(checked, kPatienceSeconds, [output, done, delegate](bool inTime) {
    if (!inTime) {
      // The notice count below is not moved on this path, so notices that arrive late are printed
      // by the next check that succeeds.
      output("mail check: no answer from the servers");
      return done();
    }
    platform::MainQueue::asyncAfter(kOtherAccountsSeconds, [output, done, delegate] {
      auto* mail = delegate().gmailController();
      if (!mail) {
        output("mail: the mail item is switched off");
        return done();
      }
      // Every notice posted since the last check is shown, also those a pushed change brought.
      static std::size_t shown = 0;
      const auto& delivered = sim::ShellWorld::shared().deliveredNotifications;
      std::vector<const platform::NotificationRequest*> fresh;
      // The smaller of the two is the start, so a delivered list that has become shorter gives an
      // empty range. The list also holds other kinds of notifications, and the category picks out
      // the new-mail ones.
      for (std::size_t i = std::min(shown, delivered.size()); i < delivered.size(); ++i) {
        if (delivered[i].categoryIdentifier == mail::GmailNotifier::kCategoryIdentifier) fresh.push_back(&delivered[i]);
      }
      // Set to the whole length and not to the number of mail notices, because it is an index into
      // the full list.
      shown = delivered.size();
      output("mail check: " + std::to_string(mail->totalUnread()) + " unread, " + std::to_string(fresh.size()) +
             " new-mail notices since the last check");
      for (const auto* notice : fresh) {
        output("  " + notice->title + ": " + notice->body + "  [" + notice->identifier + (notice->sound ? ", sound]" : "]"));
      }
      if (!fresh.empty()) return done();
      // Only a check without new notices gets a hint, and only the first reason that applies is
      // given: without a bundle identifier, the permission does not matter.
      if (delegate().notifier() && !delegate().notifier()->hasBundle()) {
        output("  (no bundle identifier: notices are never posted)");
      } else if (sim::ShellWorld::shared().notificationStatus != platform::NotificationAuthorizationStatus::authorized) {
        output("  (notices are not allowed: `usage notify allow`)");
      }
      done();
    });
  });
}

}  // namespace

// The word counts must match exactly. `mail signin gmail` has three words, so it is declined here
// and stays free for the handlers asked afterwards. Returning true means that the command has
// taken over `done`, which may be called much later.
bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  if (args.size() == 5 && args[1] == "signin") {
    signIn(args, output, done, delegate);
    return true;
  }
  if (args.size() == 4 && args[1] == "imap" && args[2] == "unread") {
    listUnread(args[3], output, done, delegate);
    return true;
  }
  if (args.size() == 2 && args[1] == "check") {
    check(output, done, delegate);
    return true;
  }
  return false;
}

}  // namespace MailAccountConsole
