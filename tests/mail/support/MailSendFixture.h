#pragma once

#include "app/AppSettings.h"
#include "app/PowerMonitor.h"
#include "app/WindowCoordinator.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/send/OutboxStore.h"
#include "mail/windows/compose/ComposeWindowController.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/PrivateFolder.h"
#include "tests/mail/support/MailControllerWorld.h"
#include "tests/mail/support/RecordingMailProvider.h"
#include "tests/support/TestWorld.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mailtest {

// A recording provider whose sends answer from a script (success when it runs out) and can be
// held back until the test releases them.
class ScriptedSendProvider : public RecordingMailProvider {
 public:
  std::deque<std::optional<mail::MailError>> sendAnswers;
  std::vector<std::string> sentRaws;
  bool holdSends = false;
  std::vector<std::function<void()>> heldSends;

  void sendMessage(std::string rawText, std::optional<std::string> threadId,
                   mail::MailCompletion<mail::SendResult> done) override {
    calls.push_back("sendMessage:" + threadId.value_or(""));
    sentRaws.push_back(rawText);
    std::optional<mail::MailError> error;
    if (!sendAnswers.empty()) {
      error = sendAnswers.front();
      sendAnswers.pop_front();
    }
    auto answer = [done = std::move(done), error]() mutable {
      if (error) return deliver<mail::SendResult>(std::move(done), std::unexpected(*error));
      deliver<mail::SendResult>(std::move(done), mail::SendResult{"sent", ""});
    };
    if (holdSends) return heldSends.push_back(std::move(answer));
    answer();
  }
  // As an IMAP account: the server's acceptance is recorded through `accepted` at once, the
  // answer follows (or is held), and the Sent copy is a step of its own, answered from a script.
  bool sentCopySeparately = false;
  std::deque<std::optional<mail::MailError>> sentCopyAnswers;
  std::vector<std::string> sentCopies;

  void submitMessage(std::string rawText, std::optional<std::string> threadId, std::function<void()> accepted,
                     mail::MailCompletion<mail::SendResult> done) override {
    if (!sentCopySeparately) return RecordingMailProvider::submitMessage(rawText, threadId, accepted, std::move(done));
    calls.push_back("sendMessage:" + threadId.value_or(""));
    sentRaws.push_back(rawText);
    if (accepted) accepted();
    auto answer = [done = std::move(done)]() mutable {
      deliver<mail::SendResult>(std::move(done), mail::SendResult{"", "", true});
    };
    if (holdSends) return heldSends.push_back(std::move(answer));
    answer();
  }
  void storeSentCopy(std::string rawText, mail::MailCompletion<void> done) override {
    calls.push_back("storeSentCopy");
    sentCopies.push_back(rawText);
    std::optional<mail::MailError> error;
    if (!sentCopyAnswers.empty()) {
      error = sentCopyAnswers.front();
      sentCopyAnswers.pop_front();
    }
    if (error) return deliver<void>(std::move(done), std::unexpected(*error));
    deliver<void>(std::move(done), {});
  }
  int sends() const {
    return static_cast<int>(std::ranges::count_if(calls, [](const std::string& c) { return c.starts_with("sendMessage"); }));
  }
};

class MailSendTest : public MailControllerWorld<ScriptedSendProvider> {
 protected:
  void SetUp() override {
    MailControllerWorld::SetUp();
    PowerMonitor::restartSharedForTesting();
  }
  // Every provider answers with its account's address.
  std::shared_ptr<mail::MailProvider> provide(const mail::Account& account) override {
    auto& slot = providerSlot(account);
    slot->profile.emailAddress = account.email;
    return slot;
  }
  mail::GmailController& start(const std::vector<mail::Account>& accounts) {
    storeAccounts(accounts);
    makeController();
    driver.advance(1);
    return *controller;
  }
  ScriptedSendProvider& provider(const std::string& id) { return *providers.at(id); }
  // What an earlier controller of the test left on disk goes, as on a first start.
  static void forgetStoredOutbox() {
    (void)platform::Files::remove(mail::OutboxStore::fileURL());
    (void)platform::PrivateFolder::removeOwnFiles(mail::OutboxStore::folderURL(), [](std::string_view) { return true; });
  }
  static void set(const std::string& key, platform::Value value) { AppSettings::shared().store().set(key, std::move(value)); }
  std::vector<std::shared_ptr<mail::ComposeWindowController>> composeWindows() const {
    std::vector<std::shared_ptr<mail::ComposeWindowController>> found;
    for (const auto& window : windows->windows()) {
      if (auto compose = std::dynamic_pointer_cast<mail::ComposeWindowController>(window)) found.push_back(compose);
    }
    return found;
  }
  // Sends through the controller's send operation and answers what the window would show.
  std::optional<std::optional<std::string>> send(const mail::ComposeDraft& draft) {
    std::optional<std::optional<std::string>> answer;
    controller->send(draft, [&](std::optional<std::string> text) { answer = std::move(text); });
    driver.advance(0.01);
    return answer;
  }

};

inline const mail::Account kAnn{"a1", "ann@example.com", mail::MailProviderKind::gmail, false};
inline const mail::Account kBob{"b1", "bob@example.com", mail::MailProviderKind::icloud, false};

// What the send operation answers when it accepts the message.
inline const std::optional<std::optional<std::string>> kAccepted{std::in_place, std::nullopt};

inline mail::ComposeDraft draftTo(const std::string& to, const std::string& from = "ann@example.com") {
  mail::ComposeDraft draft;
  draft.from = from;
  draft.to = to;
  draft.subject = "Hello";
  draft.body = "Hi";
  return draft;
}

}  // namespace mailtest
