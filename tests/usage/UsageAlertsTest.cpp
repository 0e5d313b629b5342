/*
 * Checks the alerts from a usage snapshot to the wording of a notification, and the label that
 * hints when notifications are off. The first two tests are plain calls: a snapshot gives metrics,
 * a metric and a level give a text, and a percent with its latch gives a step. The label tests run
 * in a simulated world, where the permission status, the open permission ask and `alertsOn` decide
 * together what shows. The label gets its answer later, so a test builds it, runs the driver until
 * idle and then reads isHidden().
 */
#include "usage/UsageAlerts.h"

#include "app/NotificationPermissionAsk.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"
#include "app/SeverityColors.h"
#include "usage/UsageAlertPermissionHintLabel.h"
#include "usage/UsageSnapshot.h"

#include <gtest/gtest.h>

using namespace usage;

namespace {

// Minutes come before percent in each pair; as all four are plain ints, swapped arguments would
// still compile.
CodexView codexWindows(int primaryMinutes, int primaryPercent, int secondaryMinutes, int secondaryPercent) {
  CodexView view;
  view.primaryWindowMinutes = primaryMinutes;
  view.primaryPercent = primaryPercent;
  view.secondaryWindowMinutes = secondaryMinutes;
  view.secondaryPercent = secondaryPercent;
  return view;
}

TEST(UsageAlertsTest, TheFourLimitsAndTheirPercents) {
  UsageSnapshot snapshot;
  // Captures the snapshot by reference, so each call sees the changes made to it since the last
  // one.
  auto percents = [&] {
    std::vector<std::optional<int>> out;
    for (const auto& metric : UsageAlerts::metrics(snapshot)) out.push_back(metric.percent);
    return out;
  };
  using P = std::vector<std::optional<int>>;
  // An empty snapshot still lists four metrics, so a limit keeps its index whether or not it has a
  // percent.
  EXPECT_EQ(percents(), (P{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

  ClaudeView claude;
  claude.source = ClaudeSource::estimated;
  claude.headlinePercent = 81;
  claude.sessionResets = "Resets 5pm (UTC)";
  snapshot.claude = claude;
  // The length of a window picks its slot: 10080 minutes (7 x 24 x 60) is the weekly one at index
  // 3, while the 60-minute window matches no slot and its 70 appears nowhere.
  snapshot.codex = codexWindows(60, 70, 10080, 12);
  EXPECT_EQ(percents(), (P{81, std::nullopt, std::nullopt, 12}));
  // The same two slots with the roles swapped: the weekly window is now the primary one, yet 96
  // still lands at index 2 and 40 at index 3.
  snapshot.codex = codexWindows(10080, 40, 300, 96);
  EXPECT_EQ(percents(), (P{81, std::nullopt, 96, 40}));

  const auto metrics = UsageAlerts::metrics(snapshot);
  EXPECT_EQ(metrics[0], (UsageAlerts::Metric{"claude.session", "Claude session limit", 81, "Resets 5pm (UTC)"}));
  EXPECT_EQ(metrics[1].id, "claude.weekly");
  EXPECT_EQ(metrics[2], (UsageAlerts::Metric{"codex.primary", "Codex 5-hour limit", 96, std::nullopt}));
  EXPECT_EQ(metrics[3].title, "Codex weekly limit");

  // The title takes the percent passed in, 85, and not the 81 held by the metric.
  const auto warn = UsageAlerts::notification(metrics[0], UsageAlerts::Level::warning, 85);
  EXPECT_EQ(warn.title, "Claude session limit at 85%");
  EXPECT_EQ(warn.body, "Heads up - you're approaching this limit. Resets 5pm (UTC)");
  // This metric has no reset text, so the body ends with the sentence and no trailing space.
  const auto critical = UsageAlerts::notification(metrics[2], UsageAlerts::Level::critical, 96);
  EXPECT_EQ(critical.body, "Almost out - you may be cut off soon.");
}

TEST(UsageAlertsTest, LatchesMoveByTheTable) {
  using UsageAlerts::Latch;
  using UsageAlerts::Level;
  struct Case {
    std::optional<int> percent;
    Latch before;
    std::optional<Level> post;
    Latch after;
  };
  // Both flags clear below 75, but 75 to 79 leaves them alone. A percent wavering between 79 and
  // 80 therefore warns once: 80 posts and sets the first flag, 79 keeps it. Reaching 95 sets both
  // flags, so falling back to 94 posts no late warning. A missing percent changes nothing.
  const Case cases[] = {
      {std::nullopt, {true, true}, std::nullopt, {true, true}}, {74, {true, true}, std::nullopt, {}},
      {75, {}, std::nullopt, {}},                               {79, {true, false}, std::nullopt, {true, false}},
      {80, {}, Level::warning, {true, false}},                  {94, {true, false}, std::nullopt, {true, false}},
      {94, {false, true}, Level::warning, {true, true}},        {95, {true, false}, Level::critical, {true, true}},
      {150, {}, Level::critical, {true, true}},                 {99, {true, true}, std::nullopt, {true, true}},
  };
  for (const Case& c : cases) {
    const auto step = UsageAlerts::step(c.percent, c.before);
    EXPECT_EQ(step.post, c.post) << c.percent.value_or(-1);
    EXPECT_EQ(step.after, c.after) << c.percent.value_or(-1);
  }
  // An entry with firedWarn alone gives no latches at all, not one with a flag filled in.
  EXPECT_EQ(UsageAlerts::decodeLatches(R"({"claude.session":{"firedWarn":true}})"), std::nullopt);
}

class UsageAlertHintLabelTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    NotificationPermissionAsk::resetForTesting();
    platform::Bundle::setMainForTesting(platform::Bundle("/Applications/Quorvel.app", "com.ovtek.Quorvel", "1", "Quorvel"));
  }
  // Drops the label before the bundle and the world it was built in are taken down; a label
  // already moved into a window leaves a null pointer here, which reset() accepts.
  void TearDown() override {
    label.reset();
    platform::Bundle::setMainForTesting(std::nullopt);
    NotificationPermissionAsk::resetForTesting();
    WorldTest::TearDown();
  }
  static void status(platform::NotificationAuthorizationStatus value) { sim::ShellWorld::shared().notificationStatus = value; }
  // The callback reads `alertsOn` when it is called, so a test can flip it under a living label.
  // Each call destroys the label still held here, and references to that one end with it.
  UsageAlertPermissionHintLabel& makeLabel() {
    label = std::make_unique<UsageAlertPermissionHintLabel>([this] { return alertsOn; });
    return *label;
  }

  bool alertsOn = true;
  std::unique_ptr<UsageAlertPermissionHintLabel> label;
};

TEST_F(UsageAlertHintLabelTest, ShownOnlyWhenDeniedWithAlertsOn) {
  using S = platform::NotificationAuthorizationStatus;
  const std::tuple<S, bool, bool> cases[] = {
      {S::denied, true, true}, {S::denied, false, false}, {S::authorized, true, false}, {S::notDetermined, true, false}};
  for (const auto& [value, on, shown] : cases) {
    status(value);
    alertsOn = on;
    auto& hint = makeLabel();
    EXPECT_TRUE(hint.isHidden());
    driver.runUntilIdle();
    EXPECT_EQ(hint.isHidden(), !shown) << static_cast<int>(value) << on;
  }
  EXPECT_EQ(label->stringValue(),
            "\u26A0\uFE0E Notifications are turned off for Quorvel in System Settings, so these alerts can't appear. Turn "
            "them on under Notifications \u2192 Quorvel.");
  EXPECT_EQ(label->font().size, 11);
  EXPECT_EQ(label->textColor(), SeverityColors::orange());

  // Switched off later: the next refresh (becoming active) hides it.
  status(S::denied);
  alertsOn = true;
  auto& hint = makeLabel();
  driver.runUntilIdle();
  ASSERT_FALSE(hint.isHidden());
  // No driver run follows the post: with alerts off the label has to hide at once.
  alertsOn = false;
  platform::NotificationCenter::shared().post(platform::SharedApplication::kDidBecomeActiveNotification);
  EXPECT_TRUE(hint.isHidden());
}

TEST_F(UsageAlertHintLabelTest, AnOpenQuestionOrAMovedAskKeepsItHidden) {
  using S = platform::NotificationAuthorizationStatus;
  // The question is still open when the answer to the label's look comes.
  status(S::notDetermined);
  NotificationPermissionAsk::requestIfNeeded();
  driver.runUntilIdle();
  ASSERT_EQ(NotificationPermissionAsk::ledger().inFlight, 1);
  // Denied with alerts on would normally show the label; only the ask still in flight holds it
  // back.
  status(S::denied);
  auto& open = makeLabel();
  driver.runUntilIdle();
  EXPECT_TRUE(open.isHidden());

  // The user answers: the label looks again and shows.
  sim::answerNotificationRequests(sim::NotificationAnswer{false});
  driver.runUntilIdle();
  EXPECT_EQ(NotificationPermissionAsk::ledger().inFlight, 0);
  EXPECT_FALSE(open.isHidden());

  // A look overtaken by a change of the ask's stamp does not show it.
  auto& moved = makeLabel();
  // Has to come between building the label and running the driver, while its look is still
  // unanswered. The status is still denied, so without this reset the label would show.
  NotificationPermissionAsk::resetForTesting();
  driver.runUntilIdle();
  EXPECT_TRUE(moved.isHidden());

  // Joining a window looks again.
  platform::Window window(platform::Rect::make(0, 0, 300, 100), 0);
  // Only the pointer moves, so `moved` still names the same label, now owned by the window.
  window.contentView()->addSubview(std::move(label));
  driver.runUntilIdle();
  EXPECT_FALSE(moved.isHidden());
}

}  // namespace
