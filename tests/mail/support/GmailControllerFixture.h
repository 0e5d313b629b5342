#pragma once

#include "app/AppSettings.h"
#include "app/WindowCoordinator.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/mail/support/MailControllerWorld.h"
#include "tests/mail/support/RecordingMailProvider.h"
#include "tests/support/TestWorld.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mailtest {

// A provider whose missing permission comes back after a sign-in that `grants`, and whose
// marked messages leave its unread listing, as a server's do.
class ServerLikeProvider : public RecordingMailProvider {
 public:
  bool scopeMissing = false;
  bool grants = true;
  bool dropsMarked = false;
  void signIn(mail::MailCompletion<mail::SignInResult> done) override {
    calls.push_back("signIn");
    if (!grants) return deliver<mail::SignInResult>(std::move(done), std::unexpected(mail::MailError{mail::MailError::Kind::auth, 0, "refused"}));
    scopeMissing = false;
    deliver<mail::SignInResult>(std::move(done), signInResult);
  }
  void markRead(std::string id, mail::MailCompletion<void> done) override {
    if (scopeMissing) {
      calls.push_back("markRead:" + id);
      return deliver<void>(std::move(done), std::unexpected(mail::MailError::insufficientScope()));
    }
    if (dropsMarked && !failures.contains("markRead")) std::erase_if(envelopes, [&](const mail::Envelope& e) { return e.id == id; });
    RecordingMailProvider::markRead(std::move(id), std::move(done));
  }
  int count(const std::string& prefix) const {
    return static_cast<int>(std::ranges::count_if(calls, [&](const std::string& c) { return c.starts_with(prefix); }));
  }
};

inline mail::Envelope message(const std::string& accountId, const std::string& id, double date = 0, bool unread = true) {
  mail::Envelope e;
  e.accountId = accountId;
  e.id = id;
  e.from = "Sender " + id;
  e.subject = "Subject " + id;
  e.date = date;
  e.isUnread = unread;
  return e;
}

// A mail controller over stored accounts whose providers answer from canned lists.
class ControllerWorld : public MailControllerWorld<ServerLikeProvider> {
 protected:
  // Each account's provider lists `perAccount` unread messages, newest first.
  mail::GmailController& start(const std::vector<mail::Account>& accounts, int perAccount = 1) {
    storeAccounts(accounts);
    for (const auto& account : accounts) {
      auto provider = std::make_shared<ServerLikeProvider>();
      provider->profile.emailAddress = account.email;
      for (int i = 1; i <= perAccount; ++i) {
        provider->envelopes.push_back(message(account.id(), account.googleSub + "-m" + std::to_string(i), 1000 - i));
      }
      provider->unreadCount = perAccount;
      providers[account.id()] = provider;
    }
    makeController();
    driver.runUntilIdle();
    return *controller;
  }
  platform::StatusButton* button() const { return controller->statusItem()->button(); }
  // The middle of the mail item in global space (top-left, y down).
  platform::Point itemCentre() const {
    const auto frame = *button()->frameOnScreen();
    return {frame.midX(), kPrimaryHeight - frame.midY()};
  }
  void open() {
    controller->openPopover(button());
    ASSERT_TRUE(controller->popover().isShown());
  }
  const mail::GmailController::AccountContext& ctx(const std::string& id) const { return controller->contexts().at(id); }
  std::vector<std::string> ids(const std::vector<mail::Envelope>& list) const {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.id);
    return out;
  }

  static constexpr double kPrimaryHeight = 900;
};

}  // namespace mailtest
