/*
 * Drives a GmailController through stored accounts, scripted mail providers and a simulated clock,
 * then checks what it polls, stores, announces and draws. Tests store accounts, call start(),
 * change fields on the provider double, trigger a refresh and let the driver run pending work
 * before asserting. Results are read back from the controller's contexts, the provider's call
 * list, the recording notifier and the posted icon notifications. Settings live in a shared
 * AppSettings object and accounts in a file, so loops that build several controllers reset what
 * the previous round left behind.
 */
#include "mail/controller/GmailController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/PowerMonitor.h"
#include "app/WindowCoordinator.h"
#include "mail/auth/TokenStore.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/polling/MailPolling.h"
#include "mail/gmail/GmailConfig.h"
#include "mail/model/MailboxWatch.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "tests/mail/support/MailControllerWorld.h"
#include "tests/mail/support/RecordingMailProvider.h"
#include "tests/support/TestWorld.h"
#include "tests/support/VisuallyEquals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace mail;
using mailtest::RecordingMailProvider;

namespace {

// Records the messages it is asked to announce.
class RecordingNotifier : public GmailNotifier {
 public:
  // Entries have the form account id, slash, message id, such as "gmail:a1/m3", in the order of
  // the notify calls, so a test can check both sequence and duplicates.
  std::vector<std::string> announced;
  void notify(const Envelope& envelope) override { announced.push_back(envelope.accountId + "/" + envelope.id); }
};

// A recording provider that pushes: its watch is handed out and kept for inspection.
class PushingProvider : public RecordingMailProvider {
 public:
  // Shared ownership keeps each watch alive after the controller lets go of it, so stopped() can
  // still be asked after a sign-out or teardown.
  std::vector<std::shared_ptr<MailboxWatch>> watches;
  // Holds the callback of the latest watch; starting another watch overwrites it. A test calls it
  // to play the part of a server push.
  mail::Done onChange;
  // The watch is built around an empty function, so stopping it has no outside effect and shows
  // just in stopped(). It is stored before being passed to deliver(), so the list already holds it
  // when the controller receives it.
  void startInboxWatch(mail::Done change, std::function<void(std::shared_ptr<MailboxWatch>)> done) override {
    onChange = std::move(change);
    auto watch = std::make_shared<MailboxWatch>([] {});
    watches.push_back(watch);
    deliver(std::move(done), watch);
  }
};

// Builds an unread envelope by default. The account id must be the qualified form, such as
// "gmail:a1", because the recording notifier copies it straight into its entries. The subject is
// derived from the id, which keeps messages distinguishable.
Envelope message(const std::string& accountId, const std::string& id, bool unread = true,
                 const std::string& from = "Ann Lee", const std::string& address = "ann@example.com") {
  Envelope envelope;
  envelope.accountId = accountId;
  envelope.id = id;
  envelope.isUnread = unread;
  envelope.from = from;
  envelope.fromAddress = address;
  envelope.subject = "Subject " + id;
  return envelope;
}

// Fixture that joins the pushing provider and the recording notifier to the shared controller
// world. Providers are looked up by qualified account id, "gmail:a1" rather than "a1". The
// references that start() and provider() return are borrowed: the first ends with
// controller.reset(), the second when the providers map is cleared.
class GmailControllerTest : public mailtest::MailControllerWorld<PushingProvider, RecordingNotifier> {
 protected:
  void SetUp() override {
    MailControllerWorld::SetUp();
    PowerMonitor::restartSharedForTesting();
    // Both observers append to the same vector, so posted shows the relative order of pixel and
    // layout notifications as well as their number.
    platform::NotificationCenter::shared().addObserver("QuorvelOwnIconPixelsChanged",
                                                       [this](const platform::Notification&) { posted.push_back("pixels"); });
    platform::NotificationCenter::shared().addObserver("QuorvelOwnIconLayoutChanged",
                                                       [this](const platform::Notification&) { posted.push_back("layout"); });
  }
  // No provider for IMAP accounts here.
  std::shared_ptr<MailProvider> provide(const Account& account) override {
    // Returning before providerSlot() means an IMAP account gets no provider at all, which is how
    // the tests obtain an account that is stored but unusable.
    if (account.provider == MailProviderKind::imap) return nullptr;
    return providerSlot(account);
  }
  GmailController& start() { return makeController(); }
  // Uses at(), so an id for which no provider was made throws std::out_of_range instead of quietly
  // creating an empty entry.
  PushingProvider& provider(const std::string& id) { return *providers.at(id); }
  std::size_t countCalls(const std::string& id, const std::string& prefix) {
    const auto& calls = provider(id).calls;
    // Matching by prefix ignores whatever text follows the operation name in a recorded call.
    return static_cast<std::size_t>(std::ranges::count_if(calls, [&](const std::string& c) { return c.starts_with(prefix); }));
  }
  // Writes straight to the backing store under the raw key. A test that needs the value at
  // construction sets it before start(); one that changes it later calls updateIcon() or refresh()
  // afterwards.
  static void set(const std::string& key, platform::Value value) { AppSettings::shared().store().set(key, std::move(value)); }
  std::string tooltip() const { return controller->statusItem()->button()->toolTip(); }
  std::string title() const { return controller->statusItem()->button()->title(); }

  std::vector<std::string> posted;
};

// The three addresses sort as ann, bob, cid, which fixes the order of contexts and therefore which
// account gets which polling offset.
const Account kAnn{"a1", "ann@example.com", MailProviderKind::gmail, false};
const Account kBob{"b1", "bob@example.com", MailProviderKind::icloud, false};
const Account kCid{"c1", "cid@example.com", MailProviderKind::fastmail, false};

TEST_F(GmailControllerTest, WithoutUsableAccountsTheItemShowsSignedOutAndNothingIsPolled) {
  // Two ways to end up signed out: an empty list, and a list whose single IMAP account gets no
  // provider.
  for (const auto& stored : std::vector<std::vector<Account>>{{}, {{"x", "x@example.com", MailProviderKind::imap, false}}}) {
    storeAccounts(stored);
    auto& mail = start();
    // Ten simulated minutes, ten times the shortest poll interval, so a poller started by mistake
    // would have had time to show itself.
    driver.advance(600);
    EXPECT_EQ(mail.state(), GmailController::State::signedOut);
    EXPECT_TRUE(mail.contexts().empty());
    ASSERT_NE(mail.statusItem(), nullptr);
    EXPECT_EQ(tooltip(), "Mail");
    EXPECT_TRUE(providers.empty());
    EXPECT_EQ(mail.store().accounts().size(), stored.size()) << "the unusable account stays stored";
    // Ends this round's controller before the next one is built; the reference mail must not be
    // used past this point.
    controller.reset();
  }
}

TEST_F(GmailControllerTest, LegacyAccountIsMigratedOnlyWithClientFileEmptyListAndToken) {
  struct Case {
    bool config, emptyList, token, migrated;
  };
  // The first case meets all three conditions, and each of the others drops exactly one, so a
  // failure points at the condition that was ignored.
  const std::vector<Case> cases = {
      {true, true, true, true}, {false, true, true, false}, {true, false, true, false}, {true, true, false, false}};
  for (const auto& c : cases) {
    (void)platform::Files::remove(AccountStore::fileURL());
    (void)platform::Files::remove(GmailConfig::configURL());
    // The token store, like the two files removed above, carries over between rounds. Without
    // this, the token set in the third case would still be there in the fourth, which needs it
    // absent.
    TokenStore::deleteItem("com.ovtek.Tarnfold.gmail", "primary");
    if (c.config) writeFile("Library/Application Support/Tarnfold/gmail_oauth.json", R"({"client_id":"id-1"})");
    if (!c.emptyList) storeAccounts({kBob});
    if (c.token) TokenStore::set("refresh", "com.ovtek.Tarnfold.gmail", "primary");
    auto& mail = start();
    EXPECT_EQ(mail.contexts().contains("gmail:primary"), c.migrated)
        << c.config << c.emptyList << c.token;
    controller.reset();
  }
}

TEST_F(GmailControllerTest, OrdersAndFilters) {
  const Account twinA{"z9", "same@example.com", MailProviderKind::gmail, false};
  const Account twinB{"a2", "same@example.com", MailProviderKind::yahoo, false};
  storeAccounts({kBob, twinA, twinB, kAnn});
  auto& mail = start();
  std::vector<std::string> order;
  for (const auto& ctx : mail.sortedContexts()) order.push_back(ctx.account.id());
  // Sorting goes by address first. The twins share an address, and there "gmail:z9" precedes
  // "yahoo:a2" although the bare id a2 is smaller than z9, so the bare id does not decide the tie.
  EXPECT_EQ(order, (std::vector<std::string>{"gmail:a1", "icloud:b1", "gmail:z9", "yahoo:a2"}));

  EXPECT_EQ(mail.provider(std::string("b1")), MailProviderKind::gmail) << "unknown bare id: first sorted";
  EXPECT_EQ(mail.provider(std::string("z9")), MailProviderKind::gmail);
  EXPECT_EQ(mail.provider(std::string("icloud:b1")), MailProviderKind::icloud);
  // A qualified id that matches no account falls back just as a bare one does: the first sorted
  // context is Ann's, hence gmail, and the yahoo prefix of the request is not used.
  EXPECT_EQ(mail.provider(std::string("yahoo:nobody")), MailProviderKind::gmail);
  EXPECT_EQ(mail.provider(std::nullopt), MailProviderKind::gmail);
}

TEST_F(GmailControllerTest, FolderContextsKeepALoneHiddenAccountButNotSeveral) {
  struct Case {
    std::vector<Account> accounts;
    std::set<std::string> hidden;
    std::vector<std::string> shown;
  };
  // With one account, hiding it has no effect. With two, hiding is obeyed even when it leaves the
  // list empty, so the exception depends on how many accounts exist and not on how many would
  // remain visible.
  const std::vector<Case> cases = {
      {{kAnn}, {"gmail:a1"}, {"gmail:a1"}},
      {{kAnn, kBob}, {"gmail:a1", "icloud:b1"}, {}},
      {{kAnn, kBob}, {"icloud:b1"}, {"gmail:a1"}},
  };
  for (const auto& c : cases) {
    (void)platform::Files::remove(AccountStore::fileURL());
    storeAccounts(c.accounts);
    // The hidden set is shared state; each round replaces it whole, so no choice from the previous
    // case survives.
    AppSettings::shared().setDropdownHiddenMailAccounts(c.hidden);
    auto& mail = start();
    std::vector<std::string> shown;
    for (const auto& ctx : mail.folderContexts()) shown.push_back(ctx.account.id());
    EXPECT_EQ(shown, c.shown);
    controller.reset();
  }
}

TEST_F(GmailControllerTest, PollIntervalIsAtLeastOneMinute) {
  storeAccounts({kAnn});
  // Zero and negative minutes are raised to one minute, the same 60 seconds that the value 1
  // gives.
  for (std::int64_t minutes : {0, 1, -3}) {
    set("settings.pollMinutes", platform::Value(minutes));
    auto& mail = start();
    ASSERT_TRUE(mail.polling().pollTimer("gmail:a1"));
    EXPECT_EQ(mail.polling().pollTimer("gmail:a1")->interval(), 60) << minutes;
    EXPECT_EQ(mail.polling().pollTimer("gmail:a1")->tolerance(), 20);
    controller.reset();
  }
}

TEST_F(GmailControllerTest, FirstFiresAreStaggeredOverOneIntervalAndScaledOnBattery) {
  storeAccounts({kAnn, kBob, kCid});
  set("settings.pollMinutes", platform::Value(std::int64_t{5}));
  struct Case {
    bool battery;
    double interval;
    std::vector<double> offsets;
  };
  // Offsets are the interval divided by the number of accounts, times the position: 300 / 3 gives
  // 0, 100, 200. On battery the interval doubles to 600, and the steps grow with it to 0, 200,
  // 400.
  for (const auto& c : std::vector<Case>{{false, 300, {0, 100, 200}}, {true, 600, {0, 200, 400}}}) {
    driver.setPowerSourceType(c.battery ? "Battery Power" : "AC Power");
    // Lets the power change be delivered before the controller exists, so its timers are created
    // with the right interval from the start.
    driver.runUntilIdle();
    auto& mail = start();
    // Taken right after start() and before the driver moves the clock, so the difference to
    // nextFireUptime() is exactly the offset.
    const double now = platform::RunLoop::main().uptime();
    const auto active = mail.activeContexts();
    ASSERT_EQ(active.size(), 3u);
    for (std::size_t i = 0; i < active.size(); ++i) {
      const auto timer = mail.polling().pollTimer(active[i].account.id());
      EXPECT_EQ(timer->interval(), c.interval);
      EXPECT_DOUBLE_EQ(timer->nextFireUptime() - now, c.offsets[i]) << i;
    }
    controller.reset();
  }
}

TEST_F(GmailControllerTest, RestaggerRefreshesTheFirstAccountAtOnceThenEveryInterval) {
  storeAccounts({kAnn});
  auto& mail = start();
  driver.runUntilIdle();
  const auto afterStart = countCalls("gmail:a1", "listUnread");
  // Restaggering gives the first account offset 0, so its timer is due at once. The next call
  // comes a full 60-second interval later, which the second count checks.
  mail.restaggerPollers();
  driver.runUntilIdle();
  EXPECT_EQ(countCalls("gmail:a1", "listUnread"), afterStart + 1);
  driver.advance(60);
  EXPECT_EQ(countCalls("gmail:a1", "listUnread"), afterStart + 2);
}

TEST_F(GmailControllerTest, ABurstOfPushesGivesOneRefreshAfterTheLast) {
  storeAccounts({kAnn});
  set("settings.pollMinutes", platform::Value(std::int64_t{30}));
  auto& mail = start();
  driver.runUntilIdle();
  ASSERT_TRUE(provider("gmail:a1").onChange);
  const auto before = countCalls("gmail:a1", "listUnread");
  // The last push is followed by 0.5 s here and 0.9 s below, 1.4 s in total with no refresh yet.
  // Another 0.2 s makes 1.6 s and the refresh has happened. Each push therefore restarts the wait;
  // counted from the first push, 2.4 s had already passed without a call.
  for (int i = 0; i < 3; ++i) {
    provider("gmail:a1").onChange();
    driver.advance(0.5);
  }
  driver.advance(0.9);
  EXPECT_EQ(countCalls("gmail:a1", "listUnread"), before);
  driver.advance(0.2);
  EXPECT_EQ(countCalls("gmail:a1", "listUnread"), before + 1);
  (void)mail;
}

TEST_F(GmailControllerTest, FailedListKeepsEverythingAndNotSignedInTakesTheAccountOut) {
  storeAccounts({kAnn, kBob});
  auto& mail = start();
  // Set after start() but before the driver runs: the initial load is still pending, so it picks
  // up these values.
  provider("gmail:a1").unreadCount = 2;
  provider("gmail:a1").envelopes = {message("gmail:a1", "m1")};
  driver.runUntilIdle();
  ASSERT_EQ(mail.contexts().at("gmail:a1").unreadCount, 2);

  // The new count of 7 is available while the list call fails. The context must stay at 2, which
  // shows that a count is not applied without its list.
  provider("gmail:a1").unreadCount = 7;
  provider("gmail:a1").failures["listUnread"] = MailError::http(500, "");
  mail.refresh("gmail:a1");
  driver.runUntilIdle();
  EXPECT_EQ(mail.contexts().at("gmail:a1").unreadCount, 2);
  EXPECT_EQ(mail.contexts().at("gmail:a1").envelopes.size(), 1u);

  for (const std::string id : {"gmail:a1", "icloud:b1"}) {
    // Being signed out clears the count, drops the poll timer and stops the watch, but the context
    // stays in the map with needsReauth set.
    provider(id).failures["inboxUnreadCount"] = MailError{MailError::Kind::notSignedIn, 0, ""};
    mail.refresh(id);
    driver.runUntilIdle();
    EXPECT_TRUE(mail.contexts().at(id).account.needsReauth);
    EXPECT_EQ(mail.contexts().at(id).unreadCount, 0);
    EXPECT_FALSE(mail.polling().pollTimer(id));
    EXPECT_TRUE(provider(id).watches.back()->stopped());
    // The status line stays empty while Bob's account still works and appears once the second
    // account is out too.
    EXPECT_EQ(mail.statusLine().has_value(), id == "icloud:b1");
  }
  EXPECT_EQ(*mail.statusLine(), "Session expired - sign in again");
  // A second store reads the accounts afresh, which proves the flag was saved and not merely held
  // by the controller.
  AccountStore reread;
  EXPECT_TRUE(std::ranges::all_of(reread.accounts(), [](const Account& a) { return a.needsReauth; }));
}

TEST_F(GmailControllerTest, AServerRefusingAnAppPasswordNeedsSignInWhileOtherRefreshFailuresStaySilent) {
  struct Case {
    const char* name;
    std::string id;
    MailError error;
    bool needsSignIn;
  };
  // The first and last cases both carry an auth error, yet just the refused iCloud password asks
  // for a new sign-in. The error kind alone is thus not enough to decide; a temporary failure at
  // the token endpoint must not sign the Gmail account out.
  const std::vector<Case> cases = {
      {"app password refused by the server", "icloud:b1",
       MailError::auth("[AUTHENTICATIONFAILED] Authentication failed."), true},
      {"server unreachable", "icloud:b1", MailError::http(-1, "IMAP connection error: connection refused"), false},
      {"untrusted certificate", "icloud:b1", MailError::http(0, "IMAP connection error: certificate not trusted"),
       false},
      {"OAuth token endpoint trouble", "gmail:a1", MailError::auth("token 503: try later"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storeAccounts({kAnn, kBob});
    auto& mail = start();
    driver.runUntilIdle();
    provider(c.id).failures["inboxUnreadCount"] = c.error;
    mail.refresh(c.id);
    driver.runUntilIdle();
    EXPECT_EQ(mail.contexts().at(c.id).account.needsReauth, c.needsSignIn);
    const auto stored = AccountStore().accounts();
    // Two accounts are stored, so a count of 1 also shows that the other account was left alone.
    // The settings rows and reconnect rows must agree with the stored flag.
    EXPECT_EQ(std::ranges::count_if(stored, [](const Account& a) { return a.needsReauth; }), c.needsSignIn ? 1 : 0);
    const auto rows = mail.settingsAccountSnapshot();
    EXPECT_EQ(std::ranges::count_if(rows, [](const SettingsAccountRow& row) { return row.needsReauth; }),
              c.needsSignIn ? 1 : 0);
    EXPECT_EQ(mail.reconnectRows().size(), c.needsSignIn ? 1u : 0u);
    controller->tearDown();
    controller.reset();
    // Drops the scripted failure along with its provider; otherwise the next case would start with
    // the previous error still in place.
    providers.clear();
  }
}

TEST_F(GmailControllerTest, LateResultsAfterRemovalAndWatchesOfAReplacedProviderChangeNothing) {
  storeAccounts({kAnn});
  auto& mail = start();
  driver.runUntilIdle();
  provider("gmail:a1").unreadCount = 4;
  mail.refresh("gmail:a1");
  // Teardown comes while the refresh is still in flight. When the driver then delivers the result,
  // the count of 4 must be discarded and the context must keep its 0.
  mail.tearDown();
  driver.runUntilIdle();
  EXPECT_EQ(mail.contexts().at("gmail:a1").unreadCount, 0);
  for (const auto& watch : provider("gmail:a1").watches) EXPECT_TRUE(watch->stopped());
}

TEST_F(GmailControllerTest, NewUnreadMessagesAreAnnouncedAfterTheFirstListInListOrder) {
  storeAccounts({kAnn});
  auto& mail = start();
  auto& api = provider("gmail:a1");
  // One round of list and refresh. The list has to be in place before refresh(), and the driver
  // has to run before the announcements can be checked.
  const auto step = [&](std::vector<Envelope> list) {
    api.envelopes = std::move(list);
    mail.refresh("gmail:a1");
    driver.runUntilIdle();
  };
  step({message("gmail:a1", "m1")});
  EXPECT_TRUE(notifier.announced.empty()) << "the first list only seeds";
  step({message("gmail:a1", "m3"), message("gmail:a1", "m2"), message("gmail:a1", "m1")});
  EXPECT_EQ(notifier.announced, (std::vector<std::string>{"gmail:a1/m3", "gmail:a1/m2"}));
  notifier.announced.clear();
  // m3 has left the list and m1 is now read, while m2 was already known as unread, so nothing is
  // new. This round also makes m1 count as new in the next one: the comparison is with the
  // previous unread state, not with every id seen before.
  step({message("gmail:a1", "m1", false), message("gmail:a1", "m2")});
  EXPECT_TRUE(notifier.announced.empty());
  step({message("gmail:a1", "m1"), message("gmail:a1", "m2")});
  EXPECT_EQ(notifier.announced, (std::vector<std::string>{"gmail:a1/m1"})) << "read, then unread again";

  notifier.announced.clear();
  set("settings.showAllMail", platform::Value(true));
  // With all mail shown, the list comes from listInbox and can contain read messages. r1 is new
  // but read, so it is not announced, and switching lists does not announce m1 and m2 again.
  step({message("gmail:a1", "r1", false), message("gmail:a1", "m1"), message("gmail:a1", "m2")});
  EXPECT_TRUE(notifier.announced.empty());
  EXPECT_GT(countCalls("gmail:a1", "listInbox"), 0u);
}

TEST_F(GmailControllerTest, KnownAddressesAreWrittenOnlyWhenTheyChange) {
  storeAccounts({kAnn});
  auto& mail = start();
  driver.runUntilIdle();
  mail.rememberInboxList({message("gmail:a1", "m1", true, "Ann Lee", "ann@example.com")});
  const auto first = AppSettings::shared().gmailKnownAddresses();
  ASSERT_EQ(first.size(), 1u);
  // A different message from the same sender adds nothing: the remembered value depends on the
  // name and address, not on the message id.
  mail.rememberInboxList({message("gmail:a1", "m2", true, "Ann Lee", "ann@example.com")});
  EXPECT_EQ(AppSettings::shared().gmailKnownAddresses(), first);
  // The missing entry is skipped and the one header string yields two addresses, with and without
  // a display name, so 1 + 2 gives 3.
  mail.rememberInboxAddresses({std::nullopt, std::string("Bob <bob@example.com>, cid@example.com")});
  EXPECT_EQ(AppSettings::shared().gmailKnownAddresses().size(), 3u);
}

TEST_F(GmailControllerTest, SleepStopsPollingWakeRefreshesEveryAccountAndPowerRestartsTimers) {
  storeAccounts({kAnn, kBob});
  auto& mail = start();
  driver.runUntilIdle();
  driver.sleep();
  driver.runUntilIdle();
  EXPECT_FALSE(mail.polling().pollTimer("gmail:a1"));
  EXPECT_FALSE(mail.polling().watch("gmail:a1")->stopped()) << "watches run through sleep";
  const auto before = countCalls("icloud:b1", "listUnread");
  driver.advance(3600);
  EXPECT_EQ(countCalls("icloud:b1", "listUnread"), before);
  driver.wake();
  driver.runUntilIdle();
  // Bob is second in order, so a staggered restart would leave him waiting half an interval.
  // Exactly one call right after waking shows that he is refreshed directly.
  EXPECT_EQ(countCalls("icloud:b1", "listUnread"), before + 1);
  EXPECT_TRUE(mail.polling().pollTimer("icloud:b1"));

  const auto oldTimer = mail.polling().pollTimer("icloud:b1");
  driver.setPowerSourceType("Battery Power");
  driver.runUntilIdle();
  // A power change replaces the timer instead of adjusting it, and the interval goes from 60 to
  // 120 seconds. The watch is independent of the power source and keeps running.
  EXPECT_NE(mail.polling().pollTimer("icloud:b1"), oldTimer);
  EXPECT_EQ(mail.polling().pollTimer("icloud:b1")->interval(), 120);
  EXPECT_FALSE(mail.polling().watch("icloud:b1")->stopped());
}

TEST_F(GmailControllerTest, WakeWhileSignedOutDoesNothing) {
  auto& mail = start();
  driver.sleepAndWake();
  driver.runUntilIdle();
  EXPECT_TRUE(providers.empty());
  EXPECT_EQ(mail.state(), GmailController::State::signedOut);
}

TEST_F(GmailControllerTest, IconTextsAndTooltips) {
  storeAccounts({kAnn});
  struct Case {
    std::int64_t unread;
    std::optional<int> testCount;
    bool hideCounter;
    std::optional<std::string> count;
    bool colored;
    std::string tooltip;
  };
  // The number is capped for display, so 100 becomes "99+", while the tooltip keeps the exact
  // figure. Hiding the counter removes the number but not the colour. A test count of 5 replaces
  // the number in the picture, yet the tooltip still reports the real 0. A test count of 0 looks
  // the same as no mail.
  const std::vector<Case> cases = {
      {0, std::nullopt, false, std::nullopt, false, "Mail"},   {99, std::nullopt, false, "99", true, "99 unread"},
      {100, std::nullopt, false, "99+", true, "100 unread"},   {250, std::nullopt, true, std::nullopt, true, "250 unread"},
      {0, 5, false, "5", true, "0 unread"},                    {0, 0, false, std::nullopt, false, "Mail"},
  };
  auto& mail = start();
  for (const auto& c : cases) {
    provider("gmail:a1").unreadCount = c.unread;
    set("settings.hideCounter", platform::Value(c.hideCounter));
    mail.testUnreadCount = c.testCount;
    mail.refresh("gmail:a1");
    driver.runUntilIdle();
    // The count is drawn into the picture; the button has no title of its own.
    EXPECT_EQ(title(), "") << c.unread;
    ASSERT_TRUE(mail.lastIconPixels());
    EXPECT_EQ(mail.lastIconPixels()->count, c.count) << c.unread;
    EXPECT_EQ(mail.lastIconPixels()->colored, c.colored) << c.unread;
    EXPECT_EQ(tooltip(), c.tooltip) << c.unread;
  }
  // A part whose number is zero is left out together with its comma, and with both at zero there
  // is no text at all.
  EXPECT_EQ(GmailController::outboxSummary(2, 1), "2 sending, 1 didn\u2019t send");
  EXPECT_EQ(GmailController::outboxSummary(0, 1), "1 didn\u2019t send");
  EXPECT_EQ(GmailController::outboxSummary(0, 0), std::nullopt);
}

TEST_F(GmailControllerTest, IconAnnouncesPixelsThenLayoutAndStaysQuietWhenNothingChanged) {
  storeAccounts({kAnn});
  auto& mail = start();
  provider("gmail:a1").unreadCount = 9;
  mail.refresh("gmail:a1");
  driver.runUntilIdle();
  posted.clear();
  // Nothing has changed since the last drawing, so repeating the update must post nothing.
  mail.updateIcon();
  EXPECT_TRUE(posted.empty());
  // Going from "9" to "10" adds a digit, which changes the width as well as the picture, so both
  // notifications follow, pixels first.
  mail.testUnreadCount = 10;
  mail.updateIcon();
  EXPECT_EQ(posted, (std::vector<std::string>{"pixels", "layout"}));
}

TEST_F(GmailControllerTest, IconPictureIsTheMarkOfTheStateWithTheItemAsWideAsIt) {
  storeAccounts({kAnn});
  auto& mail = start();
  provider("gmail:a1").unreadCount = 3;
  mail.refresh("gmail:a1");
  driver.runUntilIdle();
  const auto shown = [&] { return *controller->statusItem()->button()->image(); };
  EXPECT_TRUE(testsupport::visuallyEquals(*shown().image, *GmailController::gmailMark("3", false, true).image));
  EXPECT_FALSE(shown().isTemplate);
  // The length is the picture's width rounded up to a whole number, so the item is never narrower
  // than its picture.
  EXPECT_EQ(controller->statusItem()->length(), std::ceil(shown().size().width));

  set("settings.monochromeIcon", platform::Value(true));
  mail.updateIcon();
  EXPECT_TRUE(testsupport::visuallyEquals(*shown().image, *GmailController::gmailMark("3", false, false).image));
  EXPECT_TRUE(shown().isTemplate);

  // Once the server signs the only account out nothing is counted: the plain monochrome symbol.
  set("settings.monochromeIcon", platform::Value(false));
  set("settings.icon.gmail", platform::Value(std::string("star.fill")));
  mail.updateIcon();
  EXPECT_TRUE(
      testsupport::visuallyEquals(*shown().image, *GmailController::gmailSymbolMark("star.fill", "3", false, true).image));
  // The monochrome setting is off here, yet the result is a template image without a count: being
  // signed out overrides the colour choice but keeps the chosen symbol.
  provider("gmail:a1").failures["inboxUnreadCount"] = MailError{MailError::Kind::notSignedIn, 0, ""};
  mail.refresh("gmail:a1");
  driver.runUntilIdle();
  EXPECT_TRUE(testsupport::visuallyEquals(*shown().image,
                                          *GmailController::gmailSymbolMark("star.fill", std::nullopt, false, false).image));
  EXPECT_TRUE(shown().isTemplate);
}

TEST_F(GmailControllerTest, PixelLinesCarryOnlyTheCountAndFlagsAndFollowEachFlipOfTheBar) {
  // The diagnostics state is static and outlives a single test, hence the reset here and again at
  // the end. The ON file is written before the controller starts so that the first drawing is
  // logged too.
  DodiRerDiag::resetForTesting();
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  storeAccounts({kAnn});
  auto& mail = start();
  provider("gmail:a1").unreadCount = 120;
  mail.refresh("gmail:a1");
  driver.runUntilIdle();
  posted.clear();
  driver.setDarkMode(true);
  driver.runUntilIdle();
  // Just the pixels are announced: "99+" takes the same room in dark and light, so the layout does
  // not change.
  EXPECT_EQ(posted, std::vector<std::string>{"pixels"});
  // The same appearance again is no flip: nothing is redrawn.
  driver.setDarkMode(true);
  driver.runUntilIdle();
  EXPECT_EQ(posted, std::vector<std::string>{"pixels"});
  driver.setDarkMode(false);
  driver.runUntilIdle();
  EXPECT_EQ(posted, (std::vector<std::string>{"pixels", "pixels"}));

  const std::string log = readFile(home() + "/Library/Logs/Quorvel-diag/cover.log");
  EXPECT_EQ(occurrences(log, "MAIL icon pixels changed - count nil colored false dark false\n"), 1) << log;
  // Two lines, one from the refresh that brought the count and one from the flip back to light.
  // The repeated dark setting adds no line, which leaves a single dark one.
  EXPECT_EQ(occurrences(log, "MAIL icon pixels changed - count Optional(\"99+\") colored true dark false\n"), 2) << log;
  EXPECT_EQ(occurrences(log, "MAIL icon pixels changed - count Optional(\"99+\") colored true dark true\n"), 1) << log;
  EXPECT_EQ(occurrences(log, "ann@example.com"), 0);
  DodiRerDiag::resetForTesting();
}

TEST_F(GmailControllerTest, AVibrantBarCountsByTheAppearanceItBestMatches) {
  storeAccounts({kAnn});
  auto& mail = start();
  auto* button = mail.statusItem()->button();
  ASSERT_NE(button, nullptr);
  using platform::AppearanceName;
  for (const auto& [name, dark] : {std::pair{AppearanceName::vibrantDark, true}, std::pair{AppearanceName::vibrantLight, false},
                                   std::pair{AppearanceName::darkAqua, true}, std::pair{AppearanceName::aqua, false}}) {
    // The appearance is set on the button itself, and updateIcon() must read it from there; both
    // vibrant variants have to map to the same answer as their plain counterparts.
    button->setAppearance(name);
    mail.updateIcon();
    ASSERT_TRUE(mail.lastIconPixels());
    EXPECT_EQ(mail.lastIconPixels()->dark, dark) << static_cast<int>(name);
  }
}

TEST_F(GmailControllerTest, TearDownRemovesTheItemObserversAndSettingsCallbacks) {
  storeAccounts({kAnn});
  auto& mail = start();
  driver.runUntilIdle();
  EXPECT_TRUE(AppSettings::shared().onChange);
  mail.tearDown();
  EXPECT_EQ(mail.statusItem(), nullptr);
  // The settings object is shared and outlives the controller, so a callback left in it could
  // still be called after the controller is gone.
  EXPECT_FALSE(AppSettings::shared().onChange);
  EXPECT_FALSE(AppSettings::shared().onMailAccountVisibilityChange);
  EXPECT_FALSE(notifier.onAction());
  const auto before = countCalls("gmail:a1", "listUnread");
  // Waking normally refreshes each account and an hour covers many poll intervals, so an unchanged
  // count shows that neither the wake observer nor a timer is left. The fixture's providers map
  // still holds the provider, which keeps its calls readable after teardown.
  driver.wake();
  driver.advance(3600);
  EXPECT_EQ(countCalls("gmail:a1", "listUnread"), before);
  EXPECT_TRUE(mail.polling().watch("gmail:a1")->stopped());
}

}  // namespace
