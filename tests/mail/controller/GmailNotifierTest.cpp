/*
 * Drives GmailNotifier through a simulated notification service and a virtual clock, then checks
 * what reached the shared world state. Notices flow outward through notify, notifyActionFailure
 * and withdraw; button presses and taps flow back in through the registered delegate to the
 * handlers set with setOnAction and setOnOpen. Answers that arrive before a handler is attached
 * are kept for a while, so several tests depend on whether the handler or the answer comes first.
 * Stored defaults and the main bundle have to be in place before a notifier is built, because it
 * takes its initial settings at creation.
 */
#include "mail/controller/GmailNotifier.h"
#include "mail/model/Envelope.h"
#include "platform/BackgroundQueue.h"
#include "platform/Bundle.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/sim/ShellWorld.h"
#include "platform/UserNotificationCenter.h"
#include "platform/Uuid.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace mail {
namespace {

using platform::NotificationAuthorizationStatus;
using platform::NotificationRequest;
using Triple = std::tuple<GmailRowAction, std::string, std::string>;

constexpr const char* kArchiveID = "com.ovtek.Tarnfold.gmail.action.archive";
constexpr const char* kTrashID = "com.ovtek.Tarnfold.gmail.action.trash";

// Returns a reference to the one shared world, so tests can clear or preset its fields as well as
// read them. Its contents carry over between passes of a loop inside one test.
sim::ShellWorld& world() { return sim::ShellWorld::shared(); }

// Passing nullptr as messageID leaves messageIDHeader unset, which is a different input from an
// empty header. The notice identifier expected from this envelope is accountId, '#', id, for
// example "gmail:a1#m1".
Envelope envelope(const std::string& id, const std::string& from = "Ada", const char* messageID = "<m@x>") {
  Envelope e;
  e.accountId = "gmail:a1";
  e.accountEmail = "me@example.com";
  e.id = id;
  e.from = from;
  e.subject = "Subject " + id;
  if (messageID) e.messageIDHeader = messageID;
  e.isUnread = true;
  return e;
}

class GmailNotifierTest : public testsupport::WorldTest {
 protected:
  // The bundle and the permission are set after the base class has set up its world and before any
  // test calls make(). With no bundle the notifier registers no delegate and posts nothing, so
  // most tests rely on this step.
  void SetUp() override {
    WorldTest::SetUp();
    platform::Bundle::setMainForTesting(platform::Bundle("/Applications/Quorvel.app", "com.ovtek.Quorvel", "1", "quorvel"));
    driver.setNotificationAuthorizationStatus(NotificationAuthorizationStatus::authorized);
  }
  void TearDown() override {
    // The notifier goes first because its destructor still touches the notification delegate held
    // in the world, which the base class tears down last.
    notifier.reset();
    platform::Bundle::setMainForTesting(std::nullopt);
    WorldTest::TearDown();
  }
  // The new notifier is constructed before the assignment destroys the old one. In tests that call
  // this in a loop the two overlap briefly, so the old destructor must not clear the delegate its
  // successor has just registered. References from an earlier call dangle afterwards.
  GmailNotifier& make() {
    notifier = std::make_unique<GmailNotifier>();
    return *notifier;
  }
  static void setDefault(const std::string& key, platform::Value value) {
    platform::Defaults::standard().set(key, std::move(value));
  }
  // Moves the virtual clock forward to the next local day's `minutes` after midnight.
  void advanceToLocalMinute(int minutes) {
    const auto calendar = platform::Calendar::current();
    const platform::Date now = platform::Clock::now();
    // Going through the next day's midnight means the clock only ever moves forward, even when the
    // wanted minute is earlier than now. From 21:59, asking for minute 1320 advances 24 hours and
    // 1 minute, not 1 minute.
    const platform::Date nextDay = *calendar.addingDays(*calendar.startOfDay(now), 1);
    driver.advance(nextDay + minutes * 60.0 - now);
  }
  // Running until idle matters because an answer passes through a background queue and then the
  // main queue before it reaches a handler.
  void answer(const NotificationRequest& request, const std::string& action) {
    driver.answerNotification(request, action);
    driver.runUntilIdle();
  }
  static NotificationRequest request(const std::string& identifier, platform::ValueDictionary info = {}) {
    NotificationRequest r;
    r.identifier = identifier;
    r.userInfo = std::move(info);
    return r;
  }
  // Attaching also replays any queued actions at once, so `actions` may already be filled when
  // this returns. The handler belongs to the current notifier and must be attached again after
  // make().
  void attachRecorder() {
    notifier->setOnAction([this](GmailRowAction a, const std::string& account, const std::string& id) {
      actions.emplace_back(a, account, id);
    });
  }

  std::unique_ptr<GmailNotifier> notifier;
  std::vector<Triple> actions;
};

TEST_F(GmailNotifierTest, RegistersItselfAndTheNewMailCategoryInOrder) {
  make();
  EXPECT_EQ(world().notificationDelegate, notifier.get());
  ASSERT_EQ(world().notificationCategories.size(), 1u);
  const auto& category = world().notificationCategories.front();
  EXPECT_EQ(category.identifier, "com.ovtek.Tarnfold.gmail.newmail");
  std::vector<std::tuple<std::string, std::string, bool, bool>> buttons;
  // The last two values are destructive and foreground: Trash and Report Spam are marked
  // destructive, and no button brings the app forward.
  for (const auto& a : category.actions) buttons.emplace_back(a.identifier, a.title, a.destructive, a.foreground);
  EXPECT_EQ(buttons, (std::vector<std::tuple<std::string, std::string, bool, bool>>{
                         {kArchiveID, "Archive", false, false},
                         {"com.ovtek.Tarnfold.gmail.action.markRead", "Mark As Read", false, false},
                         {kTrashID, "Trash", true, false},
                         {"com.ovtek.Tarnfold.gmail.action.spam", "Report Spam", true, false}}));
  notifier.reset();
  EXPECT_EQ(world().notificationDelegate, nullptr);
}

TEST_F(GmailNotifierTest, NotifyBuildsTheRequestFromTheEnvelope) {
  make().notify(envelope("m1"));
  setDefault("gmail.notifications.sound", false);
  // The sound setting is read at creation, so a second notifier is needed to see the changed
  // default; the first one keeps its sound on.
  GmailNotifier quiet;
  // An empty sender gives the title "New Mail", and a missing message ID is stored as an empty
  // string under its key, not left out.
  quiet.notify(envelope("m2", "", nullptr));
  driver.runUntilIdle();
  ASSERT_EQ(world().deliveredNotifications.size(), 2u);
  const auto& first = world().deliveredNotifications[0];
  EXPECT_EQ(first.identifier, "gmail:a1#m1");
  EXPECT_EQ(first.title, "Ada");
  EXPECT_EQ(first.body, "Subject m1");
  EXPECT_TRUE(first.sound);
  EXPECT_EQ(first.categoryIdentifier, "com.ovtek.Tarnfold.gmail.newmail");
  EXPECT_EQ(first.userInfo, (platform::ValueDictionary{{"email", platform::Value("me@example.com")},
                                                       {"messageID", platform::Value("<m@x>")},
                                                       {"accountId", platform::Value("gmail:a1")},
                                                       {"gmailId", platform::Value("m1")}}));
  const auto& second = world().deliveredNotifications[1];
  EXPECT_EQ(second.title, "New Mail");
  EXPECT_FALSE(second.sound);
  EXPECT_EQ(second.userInfo.at("messageID"), platform::Value(""));
}

// Runs two separate reasons for silence: no bundle with notices enabled, then a bundle with
// notices disabled. The enabled key is the opposite of `bundled`, so each pass has just one cause.
TEST_F(GmailNotifierTest, WithoutBundleOrWithNoticesOffNothingIsPosted) {
  for (const bool bundled : {false, true}) {
    SCOPED_TRACE(bundled ? "notices off" : "no bundle");
    world().notificationDelegate = nullptr;
    world().notificationCategories.clear();
    if (!bundled) platform::Bundle::setMainForTesting(platform::Bundle("/usr/bin", std::nullopt, std::nullopt, std::nullopt));
    setDefault("gmail.notifications.enabled", !bundled ? true : false);
    GmailNotifier& n = make();
    EXPECT_EQ(n.hasBundle(), bundled);
    EXPECT_EQ(world().notificationDelegate != nullptr, bundled);
    n.notify(envelope("m1"));
    // Withdrawing still reaches the service when notices are merely turned off, so older ones can
    // be cleared. Without a bundle the service must not be called at all, hence the expected
    // counts of 1 and 0.
    n.withdraw("gmail:a1", {"m1"});
    bool told = false;
    // The callback has to run before notifyActionFailure returns, since `told` is checked before
    // any queue is run.
    n.notifyActionFailure("Lunch", GmailRowAction::trash, [&] { told = true; });
    EXPECT_TRUE(told) << "told at once, without asking the service";
    driver.runUntilIdle();
    EXPECT_TRUE(world().deliveredNotifications.empty());
    EXPECT_EQ(world().notificationSettingsReads, 0);
    EXPECT_EQ(world().removedNotificationCalls.size(), bundled ? 1u : 0u);
    // Restores the bundle for the second pass, and the recorded removals are emptied so that the
    // count above is per pass.
    platform::Bundle::setMainForTesting(platform::Bundle("/Applications/Quorvel.app", "com.ovtek.Quorvel", "1", "quorvel"));
    world().removedNotificationCalls.clear();
  }
}

// The start minute is inside the window and the end minute is outside. A start later than the end
// wraps past midnight: with 1320 to 420, minutes 1320, 180 and 419 are quiet, while 1319 and 420
// are not. Equal start and end mean no quiet time, not a whole day.
TEST_F(GmailNotifierTest, QuietHoursHoldNoticesBack) {
  struct Case {
    int start, end, at;
    bool quiet;
  };
  const std::vector<Case> cases = {
      {1320, 420, 21 * 60 + 59, false}, {1320, 420, 22 * 60, true},      {1320, 420, 3 * 60, true},
      {1320, 420, 6 * 60 + 59, true},   {1320, 420, 7 * 60, false},      {540, 1020, 8 * 60 + 59, false},
      {540, 1020, 9 * 60, true},        {540, 1020, 16 * 60 + 59, true}, {540, 1020, 17 * 60, false},
      {600, 600, 600, false},           {600, 600, 0, false},
  };
  GmailNotifier& n = make();
  n.quietHoursEnabled = true;
  int posted = 0;
  for (const auto& c : cases) {
    n.quietStartMinutes = c.start;
    n.quietEndMinutes = c.end;
    advanceToLocalMinute(c.at);
    EXPECT_EQ(n.inQuietHours(), c.quiet) << c.start << "-" << c.end << " at " << c.at;
    n.notify(envelope("m" + std::to_string(c.at)));
    if (!c.quiet) ++posted;
    // The running total would jump if a notice suppressed earlier were posted later, so this also
    // shows that quiet hours drop notices instead of delaying them.
    EXPECT_EQ(world().deliveredNotifications.size(), static_cast<std::size_t>(posted));
  }
  n.quietHoursEnabled = false;
  advanceToLocalMinute(23 * 60);
  // The end is still 600 from the last case, so the window is 22:00 to 10:00 and contains 23:00.
  // Only the cleared flag makes the result false.
  n.quietStartMinutes = 1320;
  EXPECT_FALSE(n.inQuietHours());
}

TEST_F(GmailNotifierTest, SettingsAreReadAtCreationWithDefaultsForOtherTypes) {
  // Another program writes Booleans as the numbers 1 and 0: they are Booleans, not unset.
  setDefault("gmail.notifications.quietHours.enabled", platform::Value(1));
  setDefault("gmail.notifications.quietHours.start", 600);
  // Text is the wrong type for this key, so the default of 420 is expected. The same rule turns
  // "NO" below into the default of true and not into false.
  setDefault("gmail.notifications.quietHours.end", platform::Value("noon"));
  setDefault("gmail.notifications.sound", platform::Value(0));
  setDefault("gmail.notifications.enabled", platform::Value("NO"));  // another type: the default
  GmailNotifier& n = make();
  EXPECT_TRUE(n.enabled());
  EXPECT_FALSE(n.soundEnabled);
  EXPECT_TRUE(n.quietHoursEnabled);
  EXPECT_EQ(n.quietStartMinutes, 600);
  EXPECT_EQ(n.quietEndMinutes, 420);
}

TEST_F(GmailNotifierTest, SetEnabledWritesTheKeyAndAsksOnlyWhenTurningOn) {
  // Starts from an undecided permission so that turning notices on has something to ask for.
  // Turning them off must store the key without even reading the permission.
  driver.setNotificationAuthorizationStatus(NotificationAuthorizationStatus::notDetermined);
  GmailNotifier& n = make();
  n.setEnabled(false);
  driver.runUntilIdle();
  EXPECT_EQ(platform::Defaults::standard().boolean("gmail.notifications.enabled"), false);
  EXPECT_EQ(world().notificationSettingsReads, 0);
  n.setEnabled(true);
  driver.runUntilIdle();
  EXPECT_EQ(platform::Defaults::standard().boolean("gmail.notifications.enabled"), true);
  EXPECT_EQ(world().notificationRequests.size(), 1u);
}

// A tap with no open handler attached is kept for 120 seconds inclusive. Only the newest is kept,
// so the second message opens and the first is lost.
TEST_F(GmailNotifierTest, ATapWaitsTwoMinutesForTheController) {
  struct Case {
    double after;
    bool opens;
  };
  for (const auto& c : {Case{90, true}, Case{120, true}, Case{121, false}}) {
    SCOPED_TRACE(c.after);
    GmailNotifier& n = make();
    answer(request("gmail:a1#m1", {{"messageID", platform::Value("<first@x>")}}),
           platform::kNotificationDefaultActionIdentifier);
    answer(request("gmail:a1#m2", {{"messageID", platform::Value("<second@x>")}}),
           platform::kNotificationDefaultActionIdentifier);
    driver.advance(c.after);
    std::vector<std::string> opened;
    // The handler captures a local of this pass by reference, so this notifier must get no more
    // taps once the pass ends; the next make() replaces it.
    n.setOnOpen([&](const std::string& account, const std::string& messageID) { opened.push_back(account + " " + messageID); });
    n.drainPendingOpen();
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{"gmail:a1 <second@x>"} : std::vector<std::string>{});
    // Holds for the 121 second case too: draining discards an expired tap as well as a used one.
    EXPECT_FALSE(n.pendingOpen()) << "kept taps are used once";
    // With no user info the account comes from the identifier and the message ID is passed as an
    // empty string, which explains the trailing space expected below.
    answer(request("gmail:a1#m3"), platform::kNotificationDefaultActionIdentifier);
    EXPECT_EQ(opened.back(), "gmail:a1 ") << "an attached controller opens at once";
    EXPECT_EQ(opened.size(), c.opens ? 2u : 1u);
  }
}

// The queue holds 16 actions and drops the oldest when full. Of m0 to m19 the first four are lost,
// so replay starts at m4 and ends at m19.
TEST_F(GmailNotifierTest, QueuedActionsReplayTheLatestSixteenOldestFirst) {
  make();
  for (int i = 0; i < 20; ++i) answer(request("gmail:a1#m" + std::to_string(i)), kArchiveID);
  EXPECT_EQ(notifier->pendingActions().size(), 16u);
  attachRecorder();
  ASSERT_EQ(actions.size(), 16u);
  EXPECT_EQ(actions.front(), Triple(GmailRowAction::archive, "gmail:a1", "m4"));
  EXPECT_EQ(actions.back(), Triple(GmailRowAction::archive, "gmail:a1", "m19"));
  EXPECT_TRUE(notifier->pendingActions().empty());
  answer(request("gmail:a1#m20"), kTrashID);
  EXPECT_EQ(actions.back(), Triple(GmailRowAction::trash, "gmail:a1", "m20"));
  // 20 queued answers plus the direct one. Dropped and waiting answers are completed towards the
  // service too, without waiting for a handler.
  EXPECT_EQ(world().completedNotificationAnswers, 21);
}

// Text values in the user info take precedence over the identifier, and each missing or non-text
// value falls back to the identifier on its own. An answer that yields no message ID or no known
// button is ignored, but still has to be completed.
TEST_F(GmailNotifierTest, AnswersFromOutsideAreReadDefensively) {
  struct Case {
    const char* name;
    NotificationRequest request;
    std::string action;
    std::vector<Triple> routed;
  };
  // The last two identifiers also contain a '#' and would split into a plausible account and
  // message, so their prefixes must be recognised before splitting. The markUnread identifier is
  // refused although GmailRowAction has such a value, because no button offers it.
  const std::vector<Case> cases = {
      {"user info wins", request("x#y", {{"accountId", platform::Value("gmail:a2")}, {"gmailId", platform::Value("g7")}}),
       kTrashID, {{GmailRowAction::trash, "gmail:a2", "g7"}}},
      {"identifier split at the first #", request("gmail:a1#m#2"), kArchiveID, {{GmailRowAction::archive, "gmail:a1", "m#2"}}},
      {"non-text user info falls back", request("gmail:a1#m3", {{"gmailId", platform::Value(42)}}), kArchiveID,
       {{GmailRowAction::archive, "gmail:a1", "m3"}}},
      {"no message id anywhere", request("gmail:a1"), kArchiveID, {}},
      {"empty second piece", request("gmail:a1#"), kArchiveID, {}},
      {"unknown button", request("gmail:a1#m4"), "com.ovtek.Tarnfold.gmail.action.markUnread", {}},
      {"dismissed", request("gmail:a1#m5"), platform::kNotificationDismissActionIdentifier, {}},
      {"usage alert", request("usagealert-session-warn-1#m6"), kArchiveID, {}},
      {"failure notice", request("actionfail-ABC#m7"), platform::kNotificationDefaultActionIdentifier, {}},
  };
  make();
  std::vector<std::string> opened;
  notifier->setOnOpen([&](const std::string& a, const std::string& m) { opened.push_back(a + m); });
  int expectedCompletions = 0;
  for (const auto& c : cases) {
    actions.clear();
    attachRecorder();
    answer(c.request, c.action);
    EXPECT_EQ(actions, c.routed) << c.name;
    // The completion count is never reset, so the expected value grows by one per case; both a
    // missed and a doubled completion fail here.
    EXPECT_EQ(world().completedNotificationAnswers, ++expectedCompletions) << c.name << ": completed exactly once";
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(notifier->pendingOpen());
}

TEST_F(GmailNotifierTest, AnswersAfterTheNotifierIsGoneStillComplete) {
  make();
  // Calls the driver directly because answer() would also run the main queue, leaving no moment to
  // destroy the notifier between the two queues.
  driver.answerNotification(request("gmail:a1#m1"), kArchiveID);
  // The service already holds the delegate; the notifier goes before the main queue runs.
  platform::BackgroundQueue::waitForIdleForTesting();
  notifier.reset();
  driver.runUntilIdle();
  EXPECT_EQ(world().completedNotificationAnswers, 1);
}

// The callback means "not delivered": it runs once when permission is denied or undecided, and
// never when the notice is posted. Authorized and provisional both count as allowed.
TEST_F(GmailNotifierTest, FailureNoticeOnlyWhenAllowedElseUndelivered) {
  struct Case {
    NotificationAuthorizationStatus status;
    bool posted;
  };
  for (const auto& c : {Case{NotificationAuthorizationStatus::authorized, true},
                        Case{NotificationAuthorizationStatus::provisional, true},
                        Case{NotificationAuthorizationStatus::denied, false},
                        Case{NotificationAuthorizationStatus::notDetermined, false}}) {
    SCOPED_TRACE(static_cast<int>(c.status));
    world().deliveredNotifications.clear();
    driver.setNotificationAuthorizationStatus(c.status);
    GmailNotifier& n = make();
    n.quietHoursEnabled = true;
    n.quietStartMinutes = 0;
    // The window from 0 to 1439 covers minute 600, so an ordinary mail notice would be held back
    // at this time.
    n.quietEndMinutes = 1439;
    advanceToLocalMinute(600);
    int told = 0;
    n.notifyActionFailure(" Lunch \n", GmailRowAction::trash, [&] { ++told; });
    // With a bundle and notices enabled, the answer comes only after the permission has been read
    // asynchronously, unlike the immediate callback when either is lacking.
    EXPECT_EQ(told, 0) << "the service is asked first";
    driver.runUntilIdle();
    EXPECT_EQ(told, c.posted ? 0 : 1);
    if (c.posted) {
      ASSERT_EQ(world().deliveredNotifications.size(), 1u) << "quiet hours do not hold failures back";
      const auto& r = world().deliveredNotifications.front();
      EXPECT_TRUE(r.identifier.starts_with("actionfail-"));
      // "actionfail-" is 11 characters long, so the rest must parse as a UUID. A fresh one per
      // failure keeps notices from sharing an identifier.
      EXPECT_TRUE(platform::Uuid::fromString(r.identifier.substr(11))) << r.identifier;
      EXPECT_EQ(r.title, "Couldn't delete");
      EXPECT_EQ(r.body, "Lunch - try again, or reconnect the account.");
      EXPECT_FALSE(r.sound);
      EXPECT_TRUE(r.userInfo.empty());
    } else {
      EXPECT_TRUE(world().deliveredNotifications.empty());
    }
  }
}

// Needs no fixture because failureText is static and works from its arguments alone. White space
// is trimmed at both ends only, so "a\nb" keeps its inner break. A subject that is empty after
// trimming drops the "subject - " part and the sentence starts with a capital.
TEST(GmailNotifierTextTest, FailureTexts) {
  struct Case {
    std::string subject;
    GmailRowAction action;
    std::string title, body;
  };
  const std::vector<Case> cases = {
      {" Lunch \n", GmailRowAction::trash, "Couldn't delete", "Lunch - try again, or reconnect the account."},
      {"  \t\n ", GmailRowAction::markRead, "Couldn't mark read", "Try again, or reconnect the account."},
      {"", GmailRowAction::markUnread, "Couldn't mark unread", "Try again, or reconnect the account."},
      {"Hi", GmailRowAction::archive, "Couldn't archive", "Hi - try again, or reconnect the account."},
      {"a\nb", GmailRowAction::spam, "Couldn't report spam", "a\nb - try again, or reconnect the account."},
      // White space and line breaks beyond ASCII: no-break space, line separator, ideographic space.
      {"\u00A0Lunch\u2028", GmailRowAction::trash, "Couldn't delete", "Lunch - try again, or reconnect the account."},
      {"\u3000\u2029\u0085", GmailRowAction::archive, "Couldn't archive", "Try again, or reconnect the account."},
  };
  for (const auto& c : cases) {
    const auto text = GmailNotifier::failureText(c.subject, c.action);
    EXPECT_EQ(text.title, c.title);
    EXPECT_EQ(text.body, c.body);
  }
}

TEST_F(GmailNotifierTest, PresentationFollowsTheSoundKeyForEveryNotice) {
  using namespace platform::NotificationPresentationOption;
  struct Case {
    std::optional<platform::Value> sound;
    unsigned options;
  };
  // Built once, before the loop changes the key: willPresent must read the stored value on every
  // call and not use the soundEnabled value taken at creation.
  GmailNotifier& n = make();
  for (const auto& c : {Case{std::nullopt, banner | sound}, Case{platform::Value(false), banner},
                        Case{platform::Value(true), banner | sound}, Case{platform::Value("no"), banner | sound},
                        Case{platform::Value(0), banner}}) {
    // An absent key and a value of another type, such as "no", both mean sound on; only false or
    // the number 0 turns it off.
    if (c.sound) setDefault("gmail.notifications.sound", *c.sound);
    else platform::Defaults::standard().remove("gmail.notifications.sound");
    unsigned answered = 0;
    n.willPresent(request("usagealert-x"), [&](unsigned options) { answered = options; });
    EXPECT_EQ(answered, c.options);
  }
}

TEST_F(GmailNotifierTest, WithdrawRemovesDeliveredNoticesOnly) {
  GmailNotifier& n = make();
  n.notify(envelope("m1"));
  n.notify(envelope("m2"));
  // An empty list must not reach the service at all.
  n.withdraw("gmail:a1", {});
  EXPECT_TRUE(world().removedNotificationCalls.empty());
  n.withdraw("gmail:a1", {"m1", "zz"});
  ASSERT_EQ(world().removedNotificationCalls.size(), 1u);
  // The whole list goes out in one call, and "zz" is passed on although no such notice was posted;
  // the notifier does not check which ones exist.
  EXPECT_EQ(world().removedNotificationCalls[0], (std::vector<std::string>{"gmail:a1#m1", "gmail:a1#zz"}));
  ASSERT_EQ(world().deliveredNotifications.size(), 1u);
  EXPECT_EQ(world().deliveredNotifications[0].identifier, "gmail:a1#m2");
}

}  // namespace
}  // namespace mail
