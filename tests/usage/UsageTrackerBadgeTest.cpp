/*
 * Runs the tracker against a simulated shell and checks what reaches the status bar: the badge's
 * width, text and tool tip, and the usage alerts. make() builds a tracker, lets its launch scan
 * land and deactivates it; the tests then feed hand-made readings through applyForTesting or
 * pictures through applyBadge. Results are read from shared state, namely the defaults, the
 * notification centre and ShellWorld's delivered list. That state outlives a single tracker, so
 * observers are removed in TearDown and delivered() empties the list as it reads.
 */
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/PowerMonitor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Uuid.h"
#include "platform/sim/ShellWorld.h"
#include "tests/usage/UsageTrackerWorld.h"
#include "usage/ClaudeLiveProbe.h"
#include "usage/ScanResult.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <gtest/gtest.h>

using namespace usage;

namespace {

class UsageTrackerBadgeTest : public UsageTrackerWorldTest {
 protected:
  void SetUp() override {
    UsageTrackerWorldTest::SetUp();
    // Permission is granted up front, so whether an alert arrives depends on the alert rules and
    // the notifier's bundle flag alone.
    sim::ShellWorld::shared().notificationStatus = platform::NotificationAuthorizationStatus::authorized;
  }
  void TearDown() override {
    // The callbacks write to counters on the test body's stack, which are gone by now. They are
    // removed before the base teardown runs, so a late post cannot reach them.
    for (const auto token : observers) platform::NotificationCenter::shared().removeObserver(token);
    UsageTrackerWorldTest::TearDown();
  }

  // Made, settled and switched off, so no timer-driven scan runs between the steps.
  UsageTrackerController& make(bool hasBundle = true) {
    // On a second call the new controller is constructed before the assignment destroys the old
    // one, so both exist for a moment.
    tracker = std::make_unique<UsageTrackerController>();
    tracker->setAlertNotifierForTesting(UsageAlertNotifier(hasBundle));
    // The order matters: the launch scan is drained while the tracker is active, and deactivating
    // afterwards leaves no refresh timer armed.
    driver.runUntilIdle();
    tracker->setActive(false);
    return *tracker;
  }

  // The counter is captured by reference and must outlive the posts made during the test; the
  // token is kept so TearDown can unregister it.
  void count(const char* name, int& counter) {
    observers.push_back(
        platform::NotificationCenter::shared().addObserver(name, [&counter](const platform::Notification&) { ++counter; }));
  }

  // The weekly figure defaults to a low 10 so that session tests raise no weekly alert. The reset
  // lies 4200 s ahead, that is 1 h 10 min, which the bar shows as "1h".
  static ScanResult live(int session, std::optional<std::string> resets = std::nullopt, int weekly = 10) {
    ScanResult result;
    result.claudeStatus = ClaudeProbeStatus::ok;
    result.claudeLive = ClaudeView{};
    result.claudeLive->headlinePercent = session;
    result.claudeLive->weeklyAllPercent = weekly;
    result.claudeLive->sessionResetAt = now() + 4200;
    result.claudeLive->sessionResets = std::move(resets);
    result.claudeLive->capturedAt = now();
    return result;
  }

  // Reading also clears the shared list, so a call returns just the titles that arrived since the
  // previous call.
  static std::vector<std::string> delivered() {
    std::vector<std::string> out;
    for (const auto& request : sim::ShellWorld::shared().deliveredNotifications) out.push_back(request.title);
    sim::ShellWorld::shared().deliveredNotifications.clear();
    return out;
  }

  std::string diagLog() const { return readFile(platform::Paths::join(home(), "Library/Logs/Quorvel-diag/cover.log")); }

  std::vector<platform::NotificationCenter::Token> observers;
};

// The bitmap needs whole pixels while the logical size keeps the fraction: a width of 75.2 gives
// an image 76 pixels wide with size 75.2. The shade makes pictures differ in content as well as in
// width.
BadgePicture pictureOfWidth(double width, std::uint8_t shade) {
  auto image = platform::Image::make(static_cast<int>(std::ceil(width)), 18);
  image->fill(platform::Pixel{shade, shade, shade, 255});
  return BadgePicture{image, {width, 18}};
}

TEST_F(UsageTrackerBadgeTest, TheItemStartsWithTheAIPillAtItsReservedWidth) {
  // Before the first scan comes back.
  tracker = std::make_unique<UsageTrackerController>();
  platform::StatusButton* button = tracker->statusItem()->button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(tracker->statusItem()->length(), 60);
  EXPECT_EQ(button->title(), "");
  ASSERT_TRUE(button->image() && button->image()->image);
  EXPECT_FALSE(button->image()->isTemplate);
  EXPECT_EQ(button->toolTip(), "Claude + Codex usage");
  EXPECT_EQ(tracker->barText(), "AI");
  // The starting width is already stored at creation, before a reading has been drawn.
  EXPECT_EQ(defaults().real("usage.badge.reservedWidth"), 60);
}

TEST_F(UsageTrackerBadgeTest, TheWidthOnlyGrowsAndListenersHearOfRealChangesOnly) {
  make();
  platform::StatusButton& button = *tracker->statusItem()->button();
  int badge = 0, layout = 0, pixels = 0;
  count(UsageTrackerController::kUsageBadgeChanged, badge);
  count("QuorvelOwnIconLayoutChanged", layout);
  count("QuorvelOwnIconPixelsChanged", pixels);

  // The three counts are running totals since the observers were registered, not the posts of a
  // single step.
  struct Step {
    double picture;
    double width;
    int badge, layout, pixels;
  };
  const Step steps[] = {
      {48, 60, 1, 0, 1},    // new pixels at the old width
      {75.2, 76, 2, 1, 1},  // wider: the width grows to the picture rounded up
      {50, 76, 3, 1, 2},    // narrower: the width stays
      {50, 76, 3, 1, 2},    // the same picture again: nothing to tell
  };
  for (const Step& step : steps) {
    // The shade is taken from the width (48, 75, 50), so the repeated 50 yields identical pixels
    // and must leave the totals at 3, 1 and 2.
    tracker->applyBadge(pictureOfWidth(step.picture, static_cast<std::uint8_t>(step.picture)), button, "test");
    EXPECT_EQ(tracker->statusItem()->length(), step.width) << step.picture;
    EXPECT_EQ(defaults().real("usage.badge.reservedWidth"), step.width) << step.picture;
    EXPECT_EQ(std::tie(badge, layout, pixels), std::tie(step.badge, step.layout, step.pixels)) << step.picture;
  }

  // A stored width that is not a finite, non-negative number counts as nothing stored.
  for (const double stored : {-40.0, std::numeric_limits<double>::infinity()}) {
    defaults().set("usage.badge.reservedWidth", platform::Value(stored));
    // On the first pass the item still stands at 76, so dropping to 60 shows that the reserved
    // width is taken from the defaults when a badge is applied, not from the item's current
    // length.
    tracker->applyBadge(pictureOfWidth(20, 1), button, "test");
    EXPECT_EQ(tracker->statusItem()->length(), 60) << stored;
    EXPECT_EQ(UsageTrackerController::initialItemLength(), 60) << stored;
  }
}

TEST_F(UsageTrackerBadgeTest, AnAppliedReadingRedrawsTheBadgeOnceAndTheDarkBarAgain) {
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  // The diagnostic state is shared by the whole test program, so it is reset once the marker file
  // exists and before the tracker draws.
  DodiRerDiag::resetForTesting();
  make();
  int badge = 0;
  count(UsageTrackerController::kUsageBadgeChanged, badge);
  tracker->applyForTesting(live(42));
  // Asks for the same reading to be drawn again. The pixels are equal, so the total stays at 1 and
  // the log holds a single entry.
  tracker->render(7);
  driver.runUntilIdle();
  EXPECT_EQ(badge, 1);
  // A middle dot between two thin spaces, the separator in the bar text.
  const std::string thin = "\u2009\u00B7\u2009";
  EXPECT_EQ(tracker->barText(), "42%" + thin + "1h");
  EXPECT_EQ(tracker->statusItem()->button()->toolTip(), "Claude session: 42% used");
  std::string log = diagLog();
  EXPECT_EQ(occurrences(log, "BADGE pixels changed - [\"42%" + thin + "1h\"] dark false render from line "), 1) << log;

  // The text stays the same but the pixels differ on a dark bar, so this counts as a change and
  // raises the total to 2.
  driver.setDarkMode(true);
  driver.runUntilIdle();
  EXPECT_EQ(badge, 2);
  log = diagLog();
  EXPECT_EQ(occurrences(log, "[\"42%" + thin + "1h\"] dark true render from line "), 1) << log;
  EXPECT_EQ(tracker->onboardingUsageGauge(), (UsageGauge{0.42, "42%", "42%" + thin + "1h"}));
  EXPECT_EQ(tracker->dodiRerPreview().leadIDs, std::vector<std::string>{"claude"});
}

TEST_F(UsageTrackerBadgeTest, AlertsFireOncePerFillingOfALimit) {
  defaults().set("settings.usageAlertsEnabled", platform::Value(true));
  make();
  struct Step {
    int percent;
    std::vector<std::string> titles;
  };
  // The steps trace the latches: 85 warns, 96 goes critical, 90 is silent because both have fired,
  // and 74 is low enough to re-arm, so 81 warns again. 78 is silent, 50 re-arms, and 97 posts one
  // critical alert instead of two.
  const Step steps[] = {
      {85, {"Claude session limit at 85%"}},
      {96, {"Claude session limit at 96%"}},
      {90, {}},
      {74, {}},
      {81, {"Claude session limit at 81%"}},
      {78, {}},
      {50, {}},
      {97, {"Claude session limit at 97%"}},
      {85, {}},
  };
  for (const Step& step : steps) {
    tracker->applyForTesting(live(step.percent, "Resets 5pm (UTC)"));
    EXPECT_EQ(delivered(), step.titles) << step.percent;
  }
  // The jump from 50 to 97 posted just the critical alert but set both latches, which is why the
  // following 85 stayed silent.
  EXPECT_EQ(AppSettings::shared().usageAlertLatches().at("claude.session"), (UsageAlerts::Latch{true, true}));

  // A reading of 20 re-arms the session limit, so the 85 below can warn again; the weekly 99 in
  // that same reading adds a second alert.
  tracker->applyForTesting(live(20));
  tracker->applyForTesting(live(85, "Resets 5pm (UTC)", 99));
  // Read straight from the shared list, since delivered() would clear it and return titles only.
  const auto& requests = sim::ShellWorld::shared().deliveredNotifications;
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "Heads up - you're approaching this limit. Resets 5pm (UTC)");
  EXPECT_EQ(requests[1].title, "Claude weekly limit at 99%");
  EXPECT_EQ(requests[1].body, "Almost out - you may be cut off soon.");
  EXPECT_TRUE(requests[1].sound);
  // rfind with position 0 tests for a prefix: it yields 0 only if the identifier starts with this
  // text.
  EXPECT_EQ(requests[0].identifier.rfind("usagealert-claude.session-warn-", 0), 0u) << requests[0].identifier;
  const std::string uuid = requests[1].identifier.substr(std::string("usagealert-claude.weekly-critical-").size());
  EXPECT_EQ(uuid.size(), 36u);
  EXPECT_EQ(platform::Uuid::fromString(uuid).has_value(), true);
  // No lowercase hex digit may appear: the identifier carries the UUID in capitals.
  EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos);
  // The simulated centre's record names the alert by its title too.
  EXPECT_NE(std::find(driver.desktop().happenings().begin(), driver.desktop().happenings().end(),
                      "notification " + requests[1].identifier + " Claude weekly limit at 99%"),
            driver.desktop().happenings().end());
}

TEST_F(UsageTrackerBadgeTest, ALatchHeldBeforeCountsAndUnreadableLatchesReadAsEmpty) {
  defaults().set("settings.usageAlertsEnabled", platform::Value(true));
  // The latches are stored as the raw bytes of a JSON text, not as a string value, so the test
  // writes them in that form.
  const auto stored = [](const std::string& json) {
    defaults().set("settings.usageAlertLatches", platform::Value(platform::Bytes(json.begin(), json.end())));
  };
  make();
  // 78 % after a warning, and with no latch: nothing either way, and nothing written.
  stored(R"({"claude.session":{"firedWarn":true,"firedCritical":false}})");
  tracker->applyForTesting(live(78));
  EXPECT_EQ(delivered(), std::vector<std::string>{});
  defaults().remove("settings.usageAlertLatches");
  tracker->applyForTesting(live(78));
  EXPECT_EQ(delivered(), std::vector<std::string>{});
  // With no latch held, 78 changes nothing, so the key stays absent instead of being written with
  // an empty entry.
  EXPECT_FALSE(defaults().object("settings.usageAlertLatches").has_value());

  // The missing firedCritical makes the entry unreadable. Had its firedWarn been honoured, 85
  // would have been silent; the delivered warning shows that the latches were read as empty.
  stored(R"({"claude.session":{"firedWarn":true}})");
  tracker->applyForTesting(live(85));
  EXPECT_EQ(delivered(), std::vector<std::string>{"Claude session limit at 85%"});
}

TEST_F(UsageTrackerBadgeTest, AlertsOffTouchNothingAndWithoutABundleOnlyTheLatchesMove) {
  make();
  tracker->applyForTesting(live(96));
  EXPECT_EQ(delivered(), std::vector<std::string>{});
  // With alerts off even a 96 leaves no latch behind, so the limit is still unfired when alerts
  // are switched on below.
  EXPECT_FALSE(defaults().object("settings.usageAlertLatches").has_value());

  defaults().set("settings.usageAlertsEnabled", platform::Value(true));
  make(false);
  tracker->applyForTesting(live(96));
  EXPECT_EQ(delivered(), std::vector<std::string>{});
  // Without a bundle the alert is not delivered, yet both latches are set as if it had fired.
  EXPECT_EQ(AppSettings::shared().usageAlertLatches().at("claude.session"), (UsageAlerts::Latch{true, true}));
  // The test program itself has no bundle, which is why make() passes the flag explicitly.
  EXPECT_FALSE(UsageAlertNotifier::forRunningProgram().hasBundle());
}

}  // namespace
