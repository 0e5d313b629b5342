#pragma once

#include "app/WindowCoordinator.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "tests/support/TestWorld.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mailtest {

// A mail controller over accounts stored before it starts, whose providers are the test's own
// `Provider`s: those a test put in `providers`, else one made on first use.
template <class Provider, class Notifier = mail::GmailNotifier>
class MailControllerWorld : public testsupport::WorldTest {
 protected:
  void TearDown() override {
    if (controller) controller->tearDown();
    controller.reset();
    WorldTest::TearDown();
  }
  // The provider the controller gets for an account.
  virtual std::shared_ptr<mail::MailProvider> provide(const mail::Account& account) { return providerSlot(account); }
  std::shared_ptr<Provider>& providerSlot(const mail::Account& account) {
    auto& slot = providers[account.id()];
    if (!slot) slot = std::make_shared<Provider>();
    return slot;
  }
  static void storeAccounts(const std::vector<mail::Account>& accounts) {
    mail::AccountStore store;
    for (const auto& account : accounts) store.upsert(account);
  }
  // Makes the controller; its first work waits for the test to run the main queue.
  mail::GmailController& makeController() {
    controller = std::make_unique<mail::GmailController>(
        notifier, *windows,
        [this](const mail::Account& account) -> std::shared_ptr<mail::MailProvider> { return provide(account); });
    return *controller;
  }

  Notifier notifier;
  std::shared_ptr<WindowCoordinator> windows = std::make_shared<WindowCoordinator>();
  std::map<std::string, std::shared_ptr<Provider>> providers;
  std::unique_ptr<mail::GmailController> controller;
};

}  // namespace mailtest
