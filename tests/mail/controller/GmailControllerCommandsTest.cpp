/*
 * Checks the command panel of the mail controller: which rows it offers for a given set of
 * accounts, and what happens when one is chosen. Saved accounts and their unread counts decide the
 * top rows, a submenu row's id yields its children, and dispatch works from the id as well. The
 * tests compare rows as short strings and judge dispatch by the links opened, the provider calls
 * or the notifier's state. The last test goes through real clicks on the status item, where the
 * list and the panel must not be open together.
 */
#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "app/WindowCoordinator.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/sim/Driver.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/mail/support/MailControllerWorld.h"
#include "tests/mail/support/RecordingMailProvider.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mail {
namespace {

using mailtest::RecordingMailProvider;

// The accounts differ in kind because links depend on it. The fourth one is marked as needing to
// sign in again, which keeps it out of the unread header.
const Account kAnn{"a1", "ann@example.com", MailProviderKind::gmail, false};
const Account kBob{"b1", "bob@example.com", MailProviderKind::icloud, false};
const Account kCarol{"c1", "carol@example.com", MailProviderKind::imap, false};
const Account kDan{"d1", "dan@example.com", MailProviderKind::outlook, true};

// Takes a plain string, so a label without a name has to be written out by hand where a test needs
// one.
GmailLabel label(const std::string& name, const std::string& type) { return {name + "-id", name, type}; }

// A row as "id" (a separator as "---"), with " >" for a submenu and " (off)" for a disabled row.
std::vector<std::string> shape(const std::vector<RowsPanelRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    if (row.isSeparator) {
      out.push_back("---");
      continue;
    }
    std::string id = row.id;
    // Label ids contain a NUL between account and name. An expected string written as a plain
    // literal would end there, so the NUL is swapped for a visible bar.
    std::ranges::replace(id, '\0', '|');
    out.push_back(id + (row.kind.isSubmenu() ? " >" : "") + (row.isDisabled ? " (off)" : ""));
  }
  return out;
}

// Only the id and the kind are filled in, so children and dispatch must work from these without a
// title or any state from the real row.
RowsPanelRow rowWithId(const std::string& id) {
  RowsPanelRow row;
  row.id = id;
  row.kind = RowsPanelRowKind::action();
  return row;
}

class GmailControllerCommandsTest : public mailtest::MailControllerWorld<RecordingMailProvider> {
 protected:
  // Each account has `unread` unread messages and the labels given for it.
  GmailController& start(const std::vector<std::pair<Account, int>>& accounts,
                         const std::map<std::string, std::vector<GmailLabel>>& labels = {}) {
    {
      // The inner block ends the store's life once the accounts are written, before the controller
      // is built.
      AccountStore store;
      for (const auto& [account, unread] : accounts) store.upsert(account);
    }
    for (const auto& [account, unread] : accounts) {
      auto provider = std::make_shared<RecordingMailProvider>();
      provider->unreadCount = unread;
      // An account missing from the map keeps the provider's own labels.
      if (auto found = labels.find(account.id()); found != labels.end()) provider->labels = found->second;
      providers[account.id()] = provider;
    }
    // Accounts and providers have to be in place first. The idle run then completes the initial
    // load, so unread counts and labels are ready when `start` returns.
    makeController();
    driver.runUntilIdle();
    return *controller;
  }
  std::vector<std::string> children(const std::string& id) {
    auto rows = controller->gmailCommandChildren(rowWithId(id));
    // "(none)" marks a row that has no submenu at all, which differs from a submenu that came back
    // empty.
    return rows ? shape(*rows) : std::vector<std::string>{"(none)"};
  }
};

TEST_F(GmailControllerCommandsTest, SignedOutThePanelOffersSignInAndQuit) {
  auto& mail = start({});
  // With no accounts there is no header row either, since there is no address or count to show.
  EXPECT_EQ(shape(mail.gmailCommandTopRows()), (std::vector<std::string>{"gmail.signin", "---", "rows.quit"}));
}

TEST_F(GmailControllerCommandsTest, OneAccountActsAtOnceAndOpensItsLabelsStraightIn) {
  // Four labels, two of which must drop out: the system one and the one without a name. "Work" is
  // stored ahead of "Clients/Big Co" to prove the sorting.
  auto& mail = start({{kAnn, 3}}, {{kAnn.id(), {label("Work", "user"), label("INBOX", "system"),
                                                  label("Clients/Big Co", "user"), {"nameless", std::nullopt, "user"}}}});
  const auto top = mail.gmailCommandTopRows();
  // With one account the actions are plain rows. Labels remain a submenu, but it opens straight
  // onto the names with no account level between.
  EXPECT_EQ(shape(top), (std::vector<std::string>{"rows.placeholder (off)", "---", "gmail.openinbox", "gmail.compose",
                                                  "gmail.labels.menu >", "gmail.refresh", "gmail.markallread.gmail:a1",
                                                  "gmail.notifications", "---", "gmail.addaccount", "gmail.signout", "---",
                                                  "rows.quit"}));
  EXPECT_EQ(top[0].title, "ann@example.com - 3 unread");
  EXPECT_EQ(mail.headerText(), "ann@example.com - 3 unread");
  // User labels only, nameless ones skipped, sorted; the whole name after one NUL.
  EXPECT_EQ(children("gmail.labels.menu"),
            (std::vector<std::string>{"gmail.label.gmail:a1|Clients/Big Co", "gmail.label.gmail:a1|Work"}));
  // An ordinary action row must give no list, not an empty one.
  EXPECT_EQ(children("gmail.refresh"), (std::vector<std::string>{"(none)"}));
}

TEST_F(GmailControllerCommandsTest, TwoAccountsGiveSubmenusAndTheUnreadDecidesMarkAllRead) {
  struct Case {
    const char* name;
    std::vector<std::pair<Account, int>> accounts;
    std::vector<std::string> expectedTop;
    std::string header;
  };
  // Submenus do not all count the same accounts. Open Inbox counts those that can be used, so one
  // expired account out of two leaves a plain row, while sign-out counts both. Mark-all-read goes
  // by accounts with unread mail: none gives no row, one gives a plain row naming that account,
  // two give a submenu.
  const std::vector<Case> cases = {
      {"one of two needs signing in again: inbox acts at once, sign-out lists both",
       {{kAnn, 0}, {kDan, 0}},
       {"rows.placeholder (off)", "---", "gmail.openinbox", "gmail.compose", "gmail.labels.menu >", "gmail.refresh",
        "gmail.notifications", "---", "gmail.addaccount", "gmail.signout.menu >", "---", "rows.quit"},
       "ann@example.com - 0 unread"},  // the account that needs signing in again is not counted
      {"one of two with unread mail: a plain row for it",
       {{kAnn, 0}, {kBob, 2}},
       {"rows.placeholder (off)", "---", "gmail.openinbox.menu >", "gmail.compose", "gmail.labels.menu >", "gmail.refresh",
        "gmail.markallread.icloud:b1", "gmail.notifications", "---", "gmail.addaccount", "gmail.signout.menu >", "---",
        "rows.quit"},
       "2 unread \u00B7 2 accounts"},
      {"two with unread mail: a submenu",
       {{kAnn, 1}, {kBob, 2}},
       {"rows.placeholder (off)", "---", "gmail.openinbox.menu >", "gmail.compose", "gmail.labels.menu >", "gmail.refresh",
        "gmail.markallread.menu >", "gmail.notifications", "---", "gmail.addaccount", "gmail.signout.menu >", "---",
        "rows.quit"},
       "3 unread \u00B7 2 accounts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // There is no controller on the first pass, hence the test. On later passes it is torn down
    // before its providers and saved accounts are removed.
    if (controller) controller->tearDown();
    controller.reset();
    providers.clear();
    // A copy: the store made for the loop is gone before its body runs.
    const std::vector<Account> stored = AccountStore().accounts();
    // Saved accounts outlast the controller. Left in place, those of one case would appear among
    // the rows of the next.
    for (const auto& account : stored) AccountStore().remove(account.id());
    auto& mail = start(c.accounts);
    const auto top = mail.gmailCommandTopRows();
    EXPECT_EQ(shape(top), c.expectedTop);
    EXPECT_EQ(top[0].title, c.header);
  }
  // The last case: the submenus' rows.
  EXPECT_EQ(children("gmail.markallread.menu"),
            (std::vector<std::string>{"gmail.markallread.all", "gmail.markallread.gmail:a1", "gmail.markallread.icloud:b1"}));
  EXPECT_EQ(children("gmail.openinbox.menu"),
            (std::vector<std::string>{"gmail.openinbox.gmail:a1", "gmail.openinbox.icloud:b1"}));
  EXPECT_EQ(children("gmail.signout.menu"), (std::vector<std::string>{"gmail.signout.gmail:a1", "gmail.signout.icloud:b1"}));
  EXPECT_EQ(children("gmail.labels.menu"), (std::vector<std::string>{"gmail.labels.acct.gmail:a1 >", "gmail.labels.acct.icloud:b1 >"}));
  // An account with no labels still shows something: one disabled row. An account id that no
  // longer exists gets the same answer.
  EXPECT_EQ(children("gmail.labels.acct.gmail:a1"), (std::vector<std::string>{"rows.placeholder (off)"}));
  EXPECT_EQ(children("gmail.labels.acct.gone:x"), (std::vector<std::string>{"rows.placeholder (off)"}));
}

TEST_F(GmailControllerCommandsTest, DispatchOpensTheRightLinksAndIgnoresMalformedIds) {
  auto& mail = start({{kAnn, 1}, {kBob, 1}, {kCarol, 0}});
  struct Case {
    std::string id;
    std::optional<std::string> opens;
  };
  // The expected links come from the controller's own URL builders, so this checks which account
  // and kind an id leads to, not how a link is spelled. An unknown account falls back to Gmail,
  // while a label id without a name opens nothing.
  const std::vector<Case> cases = {
      {"gmail.openinbox.icloud:b1", mail.messageWebURL(std::nullopt, MailProviderKind::icloud)},
      {"gmail.openinbox.gone:x", mail.messageWebURL(std::nullopt, MailProviderKind::gmail)},
      {"gmail.openinbox.imap:c1", std::nullopt},  // a generic IMAP account has no web mail
      {RowProviders::gmailLabelRowId("gmail:a1", "Clients/Big Co"), mail.labelWebURL("Clients/Big Co", MailProviderKind::gmail)},
      {RowProviders::gmailLabelRowId("icloud:b1", "Work"), mail.labelWebURL("Work", MailProviderKind::icloud)},
      {RowProviders::gmailLabelRowId("gone:x", "Work"), mail.labelWebURL("Work", MailProviderKind::gmail)},
      {"gmail.label.gmail:a1", std::nullopt},
      {std::string("gmail.label.gmail:a1\0Work\0More", 31), std::nullopt},
      {"gmail.unknown", std::nullopt},
  };
  for (const auto& c : cases) {
    // Opened links pile up over the whole loop, so each case is measured by growth: one more link,
    // or none.
    const auto before = driver.openedURLs().size();
    mail.dispatchGmailCommand(rowWithId(c.id));
    const auto& opened = driver.openedURLs();
    if (c.opens) {
      // Must stop the test on failure, because with nothing opened `back()` would read the
      // previous case's link or an empty list.
      ASSERT_EQ(opened.size(), before + 1) << c.id;
      EXPECT_EQ(opened.back(), *c.opens) << c.id;
    } else {
      EXPECT_EQ(opened.size(), before) << c.id;
    }
  }
}

TEST_F(GmailControllerCommandsTest, DispatchReachesTheNotifierAndRefresh) {
  auto& mail = start({{kAnn, 1}});
  // The starting state is read, not assumed. Two toggles prove both directions and leave the
  // setting as it was found.
  const bool was = notifier.enabled();
  mail.dispatchGmailCommand(rowWithId("gmail.notifications"));
  EXPECT_EQ(notifier.enabled(), !was);
  mail.dispatchGmailCommand(rowWithId("gmail.notifications"));
  EXPECT_EQ(notifier.enabled(), was);

  auto& ann = *providers[kAnn.id()];
  // Forgets the calls of the initial load, so the count of 1 is this refresh alone.
  ann.calls.clear();
  mail.dispatchGmailCommand(rowWithId("gmail.refresh"));
  driver.runUntilIdle();
  EXPECT_EQ(std::ranges::count(ann.calls, "inboxUnreadCount"), 1);

  // The rows whose operations other features carry out reach them; only Open Inbox opens a link.
  for (const char* id : {"gmail.signin", "gmail.compose", "gmail.addaccount", "gmail.openinbox", "gmail.signout",
                         "gmail.outbox.retrySending", "gmail.outbox.retryFailed", "gmail.outbox.discardFailed",
                         "gmail.markallread.all", "gmail.markallread.gmail:a1", "gmail.signout.gmail:a1"}) {
    mail.dispatchGmailCommand(rowWithId(id));
  }
  // Lets any delayed work finish first, so a link opened late would also be caught by the exact
  // match below.
  driver.runUntilIdle();
  EXPECT_THAT(driver.openedURLs(), testing::ElementsAre("https://mail.google.com/mail/u/0/#inbox"));
}

TEST_F(GmailControllerCommandsTest, AControlClickOpensThePanelUnderTheItemAndASecondClosesIt) {
  auto& mail = start({{kAnn, 1}});
  auto* button = mail.statusItem()->button();
  const auto frame = *button->frameOnScreen();
  // AppKit measures y upwards from the bottom of the first screen, while clicks are posted in
  // coordinates that run down from the top. On a screen 900 high, a y of 890 becomes 10.
  const platform::Point middle = platform::ScreenSpace::globalFromAppKit(
      platform::Point{frame.midX(), frame.midY()}, platform::Screens::all().front().frame.height());

  // The list is opened first so that the control-click has something to close before it brings up
  // the panel.
  mail.openPopover(button);
  ASSERT_TRUE(mail.popover().isShown());
  driver.postClick(middle, sim::MouseButton::left, platform::ModifierFlag::control);
  driver.runUntilIdle();
  EXPECT_FALSE(mail.popover().isShown()) << "the list closes first";
  EXPECT_TRUE(mail.commandPanel().shown);
  ASSERT_FALSE(mail.commandPanel().displayRows.empty());
  EXPECT_EQ(mail.commandPanel().displayRows.front().row.title, "ann@example.com - 1 unread");

  // A right click counts as the same gesture as a control-click. With the panel up it only closes
  // it and must not bring the list back.
  driver.postClick(middle, sim::MouseButton::right);
  driver.runUntilIdle();
  EXPECT_FALSE(mail.commandPanel().shown);
  EXPECT_FALSE(mail.popover().isShown());

  // A plain click opens the list, not the panel.
  driver.postClick(middle);
  driver.runUntilIdle();
  EXPECT_TRUE(mail.popover().isShown());
  EXPECT_FALSE(mail.commandPanel().shown);
}

}  // namespace
}  // namespace mail
