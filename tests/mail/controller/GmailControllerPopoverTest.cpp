/*
 * Checks how the controller and its popover's view controller are wired together, by calling the
 * view's callbacks directly instead of posting clicks. start() stores the accounts, gives each a
 * recording provider with one unread message and lets the first work settle; open() then shows and
 * fills the drop-down. From there a callback changes the controller, the settings or the popover,
 * and the test reads the effect back from the view's rows, filter items and prompt.
 */
#include "app/AppSettings.h"
#include "app/WindowCoordinator.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/Button.h"
#include "platform/Menu.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/mail/support/MailControllerWorld.h"
#include "tests/mail/support/RecordingMailProvider.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mail {
namespace {

using mailtest::RecordingMailProvider;

const Account kAnn{"a1", "ann@example.com", MailProviderKind::gmail, false};
const Account kBob{"b1", "bob@example.com", MailProviderKind::icloud, false};

// Sender and subject are derived from the id, so a test can tell messages apart by the id alone.
// accountId is the full form, such as "gmail:a1".
Envelope message(const std::string& accountId, const std::string& id) {
  Envelope e;
  e.accountId = accountId;
  e.id = id;
  e.from = "Sender " + id;
  e.subject = "Subject " + id;
  e.isUnread = true;
  return e;
}

class GmailControllerPopoverTest : public mailtest::MailControllerWorld<RecordingMailProvider> {
 protected:
  // The providers get their message before makeController(), so the controller's first requests
  // already find it. The message id is built from the account's own part: Ann's is "a1-m1".
  GmailController& start(const std::vector<Account>& accounts) {
    storeAccounts(accounts);
    for (const auto& account : accounts) {
      auto provider = std::make_shared<RecordingMailProvider>();
      provider->unreadCount = 1;
      provider->envelopes = {message(account.id(), account.googleSub + "-m1")};
      providers[account.id()] = provider;
    }
    makeController();
    driver.runUntilIdle();
    return *controller;
  }
  // A failed ASSERT in a helper leaves the helper and not the test: populatePopover() is then
  // skipped and the caller goes on.
  void open() {
    controller->openPopover(controller->statusItem()->button());
    ASSERT_TRUE(controller->popover().isShown());
    controller->populatePopover();
  }
};

TEST_F(GmailControllerPopoverTest, TheDropDownIsThePopoversContentAndEveryCallbackIsAssigned) {
  auto& mail = start({kAnn});
  auto& vc = mail.popoverVC();
  EXPECT_EQ(mail.popover().contentViewController(), &vc);
  EXPECT_EQ(mail.popover().behavior(), platform::PopoverBehavior::applicationDefined);
  // An empty std::function converts to false and would throw when called, so a callback added to
  // the view belongs in this list as well.
  const std::vector<bool> assigned = {
      bool(vc.onOpen),          bool(vc.onOpenAttachment), bool(vc.onAction),      bool(vc.onCheckNow),
      bool(vc.onEscape),        bool(vc.onGoToInbox),      bool(vc.onCompose),     bool(vc.onSearchQuery),
      bool(vc.onSettings),      bool(vc.onAddAccount),     bool(vc.onReconnect),   bool(vc.onSelectAccount),
      bool(vc.onToggleAccountFolder), bool(vc.onDeleteAccount), bool(vc.onQuit), bool(vc.onResize),
      bool(vc.onAccountMenuClosed)};
  EXPECT_EQ(std::ranges::count(assigned, false), 0);

  std::vector<PreferencesTab> opened;
  mail.onOpenSettings = [&](PreferencesTab tab) { opened.push_back(tab); };
  open();
  vc.onSettings();
  EXPECT_FALSE(mail.popover().isShown());
  EXPECT_EQ(opened, (std::vector<PreferencesTab>{PreferencesTab::gmail}));
  open();
  vc.onEscape();
  EXPECT_FALSE(mail.popover().isShown());

  open();
  vc.onResize({440, 300});
  EXPECT_EQ(mail.popover().contentSize().height, 300);
  EXPECT_TRUE(mail.popover().animates()) << "animation comes back after the change";
}

TEST_F(GmailControllerPopoverTest, FolderTogglesWriteTheHiddenSetAndWaitForTheAccountMenu) {
  auto& mail = start({kAnn, kBob});
  auto& vc = mail.popoverVC();
  // Set before open(), because filling the list uses it to expand the groups. The 4 rows are two
  // group headers with one message below each.
  vc.autoExpandPending = true;
  open();
  ASSERT_EQ(vc.displayRows().size(), 4u);  // two open groups of one message each

  auto* menu = vc.accountMenu();
  ASSERT_NE(menu, nullptr);
  menu->delegate()->menuWillOpen(*menu);
  // The setting is written at once, but the rows wait: changing them is put off until the menu has
  // closed and the main queue has had another turn. Hiding Ann then takes her header and her
  // message away, 4 - 2 = 2.
  vc.onToggleAccountFolder(std::string("gmail:a1"));
  EXPECT_EQ(AppSettings::shared().dropdownHiddenMailAccounts(), (std::set<std::string>{"gmail:a1"}));
  EXPECT_EQ(vc.displayRows().size(), 4u) << "no refill while the menu is open";
  menu->delegate()->menuDidClose(*menu);
  EXPECT_EQ(vc.displayRows().size(), 4u);
  driver.runUntilIdle();
  EXPECT_EQ(vc.displayRows().size(), 2u) << "refilled on the next turn after the menu closed";

  vc.onToggleAccountFolder(std::string("icloud:b1"));
  EXPECT_EQ(AppSettings::shared().dropdownHiddenMailAccounts(), (std::set<std::string>{"gmail:a1", "icloud:b1"}));
  EXPECT_TRUE(vc.displayRows().empty()) << "with the menu closed the drop-down refills at once";
  // Passing no account clears the whole hidden set, here both entries.
  vc.onToggleAccountFolder(std::nullopt);
  EXPECT_TRUE(AppSettings::shared().dropdownHiddenMailAccounts().empty());

  // Selecting one account leaves group mode, so the single row is the message itself with no
  // header above it. Filter item 0 stands for all accounts, which puts Bob, the second account, at
  // index 2.
  vc.onSelectAccount(std::string("icloud:b1"));
  EXPECT_FALSE(vc.isGroupMode());
  ASSERT_EQ(vc.filterItems().size(), 3u);
  EXPECT_EQ(vc.filterItems()[2].id, "icloud:b1");
  EXPECT_EQ(vc.popUpTitle(), vc.filterItems()[2].title);
  ASSERT_EQ(vc.displayRows().size(), 1u);
  EXPECT_EQ(std::get<Envelope>(vc.displayRows()[0]).id, "b1-m1");
}

TEST_F(GmailControllerPopoverTest, SignedOutShowsThePrompt) {
  auto& mail = start({});
  open();
  auto& vc = mail.popoverVC();
  EXPECT_TRUE(vc.isPromptShown());
  EXPECT_EQ(vc.emptyText(), "Add a mail account to see your unread mail here.");
  EXPECT_EQ(vc.primaryButton().title(), "Add Account\u2026");
  EXPECT_EQ(mail.popover().contentSize().height, 170);
  // With the prompt up, the primary button's action closes the drop-down.
  vc.primaryButton().performClick();
  EXPECT_FALSE(mail.popover().isShown());
}

}  // namespace
}  // namespace mail
