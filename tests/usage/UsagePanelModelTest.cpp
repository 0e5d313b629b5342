/*
 * Checks how scan results and settings become the panel model, and how the tracker shows that
 * model in its popover. The first tests call the pure formatting and filtering functions. The
 * fixture tests then build a tracker, feed it a hand-made scan result and read back cards, status
 * pill and messages. The last test goes through the real status item click, so it also covers the
 * callbacks that lead from the view through the tracker to a new render. Settings and the time
 * zone are shared state, which is why the fixture sets them before a tracker exists.
 */
#include "usage/UsagePanelLogic.h"

#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/usage/UsageTrackerWorld.h"
#include "usage/ManualSubscriptionStorage.h"
#include "usage/ScanResult.h"
#include "app/PopoverTooltip.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "usage/RangePickerControl.h"
#include "platform/TextField.h"
#include "usage/PillView.h"
#include "usage/UsageCardView.h"
#include "usage/UsageNoticeView.h"
#include "usage/UsagePanelModel.h"
#include "usage/UsagePopoverViewController.h"

#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>

using namespace usage;

namespace {

std::vector<std::string> labels(const UsagePanelModel& model) {
  std::vector<std::string> out;
  for (const auto& card : model.cards) out.push_back(card.label);
  return out;
}

// Returns a reference into the model, so the model must outlive it. A missing label is recorded as
// a failure without stopping the test, and the static empty card keeps the reference valid for the
// checks that follow.
const UsageCardModel& cardNamed(const UsagePanelModel& model, const std::string& label) {
  for (const auto& card : model.cards) {
    if (card.label == label) return card;
  }
  ADD_FAILURE() << "no card " << label;
  static const UsageCardModel none;
  return none;
}

// Every test here starts with all three providers on and shown, the clock zone set to UTC and live
// probing held back. Tests hide the providers they don't want, so that exact card lists stay
// short.
class UsagePanelModelTest : public UsageTrackerWorldTest {
 protected:
  void SetUp() override {
    UsageTrackerWorldTest::SetUp();
    // The value is copied into a string before setenv runs, because the pointer getenv returns may
    // not survive a change to the environment. An empty optional records that TZ was not set at
    // all.
    saved_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    for (const char* kind : {"claude", "codex", "copilot"}) show(kind, true);
    // No live read at launch: the stored back-off holds the probe off.
    defaults().set("settings.usageLiveBackoffUntil", platform::Value(platform::DateValue{now() + 7200}));
  }
  void TearDown() override {
    // A variable that was unset before is removed again and not left as an empty string, which
    // would be a different setting.
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    UsageTrackerWorldTest::TearDown();
  }
  // Sets both switches together: a provider needs to be enabled and also shown in the dropdown to
  // count as on here.
  static void show(const std::string& kind, bool on) {
    defaults().set("settings." + kind + ".enabled", platform::Value(on));
    defaults().set("settings." + kind + ".showInDropdown", platform::Value(on));
  }
  // Builds the tracker only when asked, so a test can write its settings first. A second call
  // would replace the earlier tracker and leave references to it dangling.
  UsageTrackerController& make() {
    tracker = std::make_unique<UsageTrackerController>();
    return *tracker;
  }
  // A tracker whose last scan applied `result`.
  UsagePanelModel modelAfter(ScanResult result) {
    make();
    // Work queued by the new tracker runs out first, so the result applied next is the last one
    // the model sees.
    driver.runUntilIdle();
    tracker->applyForTesting(result);
    return tracker->panelModel();
  }
  // The session figure travels in headlinePercent and the weekly one in weeklyAllPercent. Passing
  // nullopt leaves that reading absent, which is not the same as 0.
  static ScanResult live(std::optional<int> session, std::optional<int> weekly) {
    ScanResult result;
    result.claudeStatus = ClaudeProbeStatus::ok;
    result.claudeLive = ClaudeView{};
    result.claudeLive->headlinePercent = session;
    result.claudeLive->weeklyAllPercent = weekly;
    result.claudeLive->planLabel = "Claude Max";
    result.claudeLive->capturedAt = now();
    return result;
  }

 private:
  std::optional<std::string> saved_;
};

TEST(UsagePanelLogic, PercentsDurationsAndThePill) {
  EXPECT_EQ(UsagePanelLogic::percentParts(85, true), (UsagePanelLogic::PercentParts{"15%", "Free", 0.15}));
  EXPECT_EQ(UsagePanelLogic::percentParts(120, true), (UsagePanelLogic::PercentParts{"0%", "Free", 0}));
  EXPECT_EQ(UsagePanelLogic::percentParts(9, false), (UsagePanelLogic::PercentParts{"9%", "Used", 0.09}));
  // Seconds are cut, not rounded: 3599.9 is still 59m. 7500 is two hours and 300 seconds, and the
  // minutes are padded to 05. Negative and infinite input gives 0m. The huge value fits a cap of
  // 4e15 seconds, which is 1111111111111 hours with 400 seconds left, or 06m; without a limit the
  // conversion to an integer would overflow.
  const std::pair<double, const char*> durations[] = {
      {2520, "42m"}, {7500, "2h 05m"}, {-30, "0m"}, {3599.9, "59m"}, {std::numeric_limits<double>::infinity(), "0m"},
      {1e300, "1111111111111h 06m"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(UsagePanelLogic::formatDuration(seconds), text) << seconds;
  // The highest percentage decides, wherever it stands in the list. 69 is still healthy and 70 is
  // the first warning; an empty list is neutral, not healthy.
  const std::pair<std::vector<int>, UsagePanelLogic::Status> pills[] = {
      {{}, {"-", Health::neutral}},
      {{69, 3}, {"HEALTHY", Health::ok}},
      {{70}, {"WARNING", Health::warn}},
      {{5, 92}, {"CRITICAL", Health::critical}},
  };
  for (const auto& [percents, status] : pills) EXPECT_EQ(UsagePanelLogic::status(percents), status);
}

TEST(UsagePanelLogic, MetricFilterMatchesLabelsWithinTheirGroup) {
  UsageCardModel weekly;
  weekly.label = "WEEKLY";
  UsageCardModel codexWeek;
  codexWeek.label = "CODEX WK";
  codexWeek.group = UsageProviderKind::codex;
  UsageCardModel lookalike = codexWeek;
  lookalike.group = UsageProviderKind::claude;
  UsageCardModel sessionInCodex;
  sessionInCodex.label = "SESSION";
  sessionInCodex.group = UsageProviderKind::codex;
  // The empty set enables no metric, so every card that matches a metric of its own group is
  // dropped: WEEKLY and the Codex CODEX WK. A label that belongs to another group's metric matches
  // nothing and is kept, which is why the Claude CODEX WK and the Codex SESSION remain.
  const auto kept = UsagePanelLogic::filterMetrics({weekly, codexWeek, lookalike, sessionInCodex}, {});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].group, UsageProviderKind::claude);
  EXPECT_EQ(kept[0].label, "CODEX WK");
  EXPECT_EQ(kept[1].label, "SESSION");
}

TEST(UsagePanelLogic, WeeklyResetDropsWholeHours) {
  ::setenv("TZ", "UTC", 1);
  // Monday 6 January 2025.
  const platform::Date nine = platform::dateFromUnixTime(1736154000);
  EXPECT_EQ(UsagePanelLogic::weeklyResetText(nine), "Resets 9am Mon");
  // 1800 seconds later is 9:30, so the minutes appear only when they are not zero.
  EXPECT_EQ(UsagePanelLogic::weeklyResetText(nine + 1800), "Resets 9:30am Mon");
  EXPECT_EQ(UsagePanelLogic::weeklyResetText(nine + 12 * 3600), "Resets 9pm Mon");
  ::unsetenv("TZ");
}

TEST_F(UsagePanelModelTest, BeforeTheFirstScanStatusCardsScanAndThePillIsNeutral) {
  // The queue is deliberately not run here, so the model is read before any scan result has
  // arrived.
  make();
  const UsagePanelModel model = tracker->panelModel();
  ASSERT_GE(model.cards.size(), 3u);
  EXPECT_EQ(model.cards[0].group, UsageProviderKind::claude);
  EXPECT_EQ(model.cards[0].caption, "Scanning\u2026");
  EXPECT_EQ(model.cards[1].group, UsageProviderKind::codex);
  EXPECT_EQ(model.cards[1].caption, "Scanning\u2026");
  EXPECT_EQ(model.cards[2].group, UsageProviderKind::copilot);
  // Copilot doesn't announce a scan as the other two do; it says there is no data yet.
  EXPECT_EQ(model.cards[2].caption, "No Data Yet");
  EXPECT_EQ(model.statusText, "-");
  EXPECT_EQ(model.statusHealth, Health::neutral);
  EXPECT_FALSE(model.history.has_value());
  EXPECT_FALSE(model.updatedText.has_value());
  EXPECT_TRUE(model.showExplainer);
}

TEST_F(UsagePanelModelTest, AnEstimateWhileLiveWaitsButItsWeeklyCardsStillCount) {
  ScanResult result;
  result.claudeEstimate = ClaudeView{};
  result.claudeEstimate->source = ClaudeSource::estimated;
  // 95 would turn the pill critical if it counted. It must not, because the session card is
  // waiting for a live reading and shows no number.
  result.claudeEstimate->headlinePercent = 95;
  result.claudeEstimate->weeklyAllPercent = 72;
  result.sessionTokens = TokenBreakdown{1500, 20, 0, 0};
  // Hiding the other two leaves only Claude's cards, so the whole label list can be compared.
  show("codex", false);
  show("copilot", false);
  const UsagePanelModel model = modelAfter(result);
  EXPECT_EQ(labels(model),
            (std::vector<std::string>{"SESSION", "WEEKLY", "INPUT", "OUTPUT", "CACHE WRITE", "CACHE READ"}));
  const UsageCardModel& session = model.cards[0];
  EXPECT_EQ(session.bigNumber, "\u2026");
  EXPECT_EQ(session.caption, "Waiting For Live");
  EXPECT_EQ(session.badge, SourceBadge::estimate);
  EXPECT_FALSE(session.fraction.has_value());
  EXPECT_EQ(model.cards[1].badge, SourceBadge::estimate);
  // 1500 tokens read 1k: the short form cuts down to whole thousands here.
  EXPECT_EQ(model.cards[2].bigNumber, "1k");
  EXPECT_EQ(model.cards[2].caption, "Tokens");
  EXPECT_EQ(model.statusText, "WARNING");  // from the weekly 72, not the waiting session
  EXPECT_TRUE(model.history.has_value());
}

TEST_F(UsagePanelModelTest, ShowRemainingShowsWhatIsLeftWhileHealthFollowsUse) {
  // The setting changes the number, caption and bar only. Health still comes from the 85 used, so
  // the card warns; judged by the 15 shown it would look fine.
  defaults().set("settings.claude.showRemaining", platform::Value(true));
  ScanResult result = live(85, std::nullopt);
  result.claudeLive->sessionResetAt = now() + 7500;
  const UsagePanelModel model = modelAfter(result);
  const UsageCardModel& session = cardNamed(model, "SESSION");
  EXPECT_EQ(session.bigNumber, "15%");
  EXPECT_EQ(session.caption, "Free");
  EXPECT_DOUBLE_EQ(*session.fraction, 0.15);
  EXPECT_EQ(session.health, Health::warn);
  // 7500 seconds is 2 hours and 5 minutes.
  EXPECT_EQ(session.resetText, std::optional<std::string>("Resets In 2h 05m"));
  EXPECT_EQ(session.badge, SourceBadge::live);
  EXPECT_EQ(model.planLabel, std::optional<std::string>("Claude Max"));
  EXPECT_TRUE(model.updatedText.has_value());
}

TEST_F(UsagePanelModelTest, CodexWindowsAfterTheirResetAndBankedResets) {
  // The five-hour window reset a minute ago; the week resets in two days.
  ScanResult result;
  result.codex = CodexView{};
  result.codex->primaryWindowMinutes = 300;
  result.codex->primaryPercent = 64;
  result.codex->primaryResetAt = now() - 60;
  result.codex->secondaryWindowMinutes = 10080;
  result.codex->secondaryPercent = 30;
  result.codex->secondaryResetAt = now() + 2 * 86400 + 3600;
  show("claude", false);
  show("copilot", false);
  make();
  driver.runUntilIdle();
  // The second argument is the number of banked resets, which appears as the third card. It is set
  // before the result is applied and the model read.
  tracker->setLiveReadingsForTesting(std::nullopt, 2);
  tracker->applyForTesting(result);
  UsagePanelModel model = tracker->panelModel();
  EXPECT_EQ(labels(model), (std::vector<std::string>{"CODEX 5H", "CODEX WK", "USAGE-LIMIT RESETS"}));
  // The stored 64 belongs to a window that has ended, so the card shows 0% and no reset text.
  EXPECT_EQ(model.cards[0].bigNumber, "0%");
  EXPECT_FALSE(model.cards[0].resetText.has_value());
  ASSERT_TRUE(model.cards[1].resetText.has_value());
  // rfind with position 0 is a prefix test. Only the countdown is fixed here; the clock after the
  // dot depends on the current time and locale.
  EXPECT_EQ(model.cards[1].resetText->rfind("2d 1h \u00B7 ", 0), 0u);
  EXPECT_EQ(model.cards[2].bigNumber, "2");
  EXPECT_EQ(model.cards[2].caption, "");
  EXPECT_EQ(model.statusText, "HEALTHY");
  EXPECT_FALSE(model.history.has_value());

  // No banked resets and both windows filtered away: an empty list, and no message either.
  tracker->setLiveReadingsForTesting(std::nullopt, 0);
  tracker->applyForTesting(result);
  // Only a Claude metric is enabled and Claude is hidden, so no card is left. The empty message
  // stays away because Codex itself is still in the dropdown.
  AppSettings::shared().setEnabledUsageMetrics({"claudeSession"});
  model = tracker->panelModel();
  EXPECT_TRUE(model.cards.empty());
  EXPECT_FALSE(model.emptyMessage.has_value());
}

TEST_F(UsagePanelModelTest, CodexResetClocksAreWrittenInTheUsersLocale) {
  ScanResult result;
  result.codex = CodexView{};
  result.codex->secondaryWindowMinutes = 10080;
  result.codex->secondaryPercent = 30;
  // The extra 1800 seconds don't show in the countdown, which still reads 2d 1h, but they shift
  // the clock time beside it.
  result.codex->secondaryResetAt = now() + 2 * 86400 + 3600 + 1800;
  show("claude", false);
  show("copilot", false);
  make();
  driver.runUntilIdle();

  // The reset's weekday, hour and minute in UTC, worked out apart from the formatter.
  const std::time_t at = static_cast<std::time_t>(platform::unixTimeFromDate(*result.codex->secondaryResetAt));
  std::tm utc{};
  ::gmtime_r(&at, &utc);
  // CLDR's weekday with a time: "E h:mm a" (a narrow no-break space before AM/PM) in American
  // English, "E, HH:mm" in German, whose weekday abbreviations end in a full stop there.
  const char* english[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const char* german[] = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
  // Hours 0 and 12 both leave remainder 0 and have to be written as 12; 15 becomes 3.
  const int hour12 = utc.tm_hour % 12 == 0 ? 12 : utc.tm_hour % 12;
  const std::string inEnglish = fmt::format("{} {}:{:02}\u202F{}", english[utc.tm_wday], hour12, utc.tm_min,
                                            utc.tm_hour < 12 ? "AM" : "PM");
  const std::string inGerman = fmt::format("{}, {:02}:{:02}", german[utc.tm_wday], utc.tm_hour, utc.tm_min);

  for (const auto& [locale, clock] : {std::pair{"en_US", inEnglish}, std::pair{"de_DE", inGerman}}) {
    driver.setUserLocale(locale);
    // The same result is applied under each locale, so the clock text is the only part of the card
    // that may differ.
    tracker->applyForTesting(result);
    const UsagePanelModel model = tracker->panelModel();
    EXPECT_EQ(cardNamed(model, "CODEX WK").resetText, std::optional<std::string>("2d 1h \u00B7 " + clock)) << locale;
  }
  // The Claude weekly reset keeps its fixed English clock whatever the locale.
  EXPECT_EQ(UsagePanelLogic::weeklyResetText(platform::dateFromUnixTime(1736154000)), "Resets 9am Mon");
}

TEST_F(UsagePanelModelTest, EveryProviderHiddenGivesTheMessageUnlessAManualCardShows) {
  for (const char* kind : {"claude", "codex", "copilot"}) show(kind, false);
  make();
  UsagePanelModel model = tracker->panelModel();
  EXPECT_TRUE(model.cards.empty());
  EXPECT_EQ(model.emptyMessage, std::optional<std::string>("No Providers In The Dropdown"));

  // A manual subscription whose name is blank gives no card, so only the third of these is
  // expected to show.
  ManualSubscription blank;
  blank.id = "a";
  blank.providerName = " \n";
  ManualSubscription wideBlank;
  wideBlank.id = "c";
  wideBlank.providerName = "\u00A0\u2028\u3000";  // blanks beyond ASCII are blank too
  ManualSubscription cursor;
  cursor.id = "b";
  cursor.providerName = "Cursor";
  const auto encoded = encodeManualSubscriptions({blank, wideBlank, cursor});
  ASSERT_TRUE(encoded);
  defaults().set("settings.aiManualSubscriptions", platform::Value(platform::Bytes(encoded->begin(), encoded->end())));
  // The same tracker picks up the stored subscriptions without a new scan: the model is built from
  // the current settings on each call.
  model = tracker->panelModel();
  ASSERT_EQ(model.cards.size(), 1u);
  EXPECT_FALSE(model.emptyMessage.has_value());
}

TEST_F(UsagePanelModelTest, AHighWeeklyMakesThePillCriticalEvenWhenFilteredAway) {
  // The filter removes cards, not readings. The pill must be worked out before filtering, or a
  // weekly 92 would go unnoticed.
  AppSettings::shared().setEnabledUsageMetrics({"claudeSession"});
  ScanResult result = live(12, 92);
  result.claudeLive->weeklyResets = "Resets Jan 13 at 9am (UTC)";
  result.claudeLive->capturedAt = platform::dateFromUnixTime(1736154000);  // Mon 6 Jan 2025, 9:00 UTC
  const UsagePanelModel model = modelAfter(result);
  EXPECT_EQ(model.cards[0].label, "SESSION");
  for (const auto& card : model.cards) EXPECT_NE(card.label, "WEEKLY");
  EXPECT_EQ(model.statusText, "CRITICAL");
  EXPECT_EQ(model.statusHealth, Health::critical);
}

TEST_F(UsagePanelModelTest, WeeklyCardsCarryTheResetClock) {
  ScanResult result = live(12, 42);
  result.claudeLive->weeklySonnetPercent = 3;
  // The text names no year, so it is read relative to capturedAt: from Monday 6 January, the 13th
  // at 9am is the next Monday. All weekly cards share this one clock.
  result.claudeLive->weeklyResets = "Resets Jan 13 at 9am (UTC)";
  result.claudeLive->capturedAt = platform::dateFromUnixTime(1736154000);
  const UsagePanelModel model = modelAfter(result);
  EXPECT_EQ(cardNamed(model, "WEEKLY").resetText, std::optional<std::string>("Resets 9am Mon"));
  EXPECT_EQ(cardNamed(model, "WEEKLY").symbol, "calendar");
  EXPECT_EQ(cardNamed(model, "SONNET").symbol, "cpu");
  EXPECT_EQ(cardNamed(model, "SONNET").resetText, std::optional<std::string>("Resets 9am Mon"));
}

TEST_F(UsagePanelModelTest, TheItemsClickRendersTheModelAndRendersFollowWhileShown) {
  make();
  driver.runUntilIdle();
  platform::StatusButton* button = tracker->statusItem()->button();
  ASSERT_NE(button, nullptr);
  // The click goes through the status item's own button, so the wiring that opens the popover is
  // tested too. A second click at the end closes it.
  button->performClick();
  ASSERT_TRUE(tracker->popover().isShown());
  UsagePopoverViewController& vc = tracker->popoverViewController();
  EXPECT_FALSE(vc.cards().empty());
  EXPECT_EQ(tracker->popover().contentSize(), vc.preferredContentSize());
  // Kept to show later that the applied result really changed the set of cards.
  const std::size_t before = vc.cards().size();

  // A tooltip asked for before a render is gone after it, and after a range pick.
  const auto hoverATip = [&vc] {
    // Stops at the first card that has a tooltip. The failure after the loop keeps the test from
    // passing without any hover having taken place.
    for (UsageCardView* card : vc.cards()) {
      if (card->tooltipText()) return card->mouseEntered(platform::Event{});
    }
    ADD_FAILURE() << "no card with a tooltip";
  };
  hoverATip();
  ASSERT_TRUE(vc.tooltip()->pending().has_value());
  // This render replaces the cards, so a tip still pending for an old one has to be dropped with
  // it.
  tracker->applyForTesting(live(40, 50));
  EXPECT_FALSE(vc.tooltip()->pending().has_value());
  EXPECT_NE(vc.cards().size(), before);
  hoverATip();
  ASSERT_TRUE(vc.tooltip()->pending().has_value());
  vc.rangePicker().performClick(1);
  EXPECT_FALSE(vc.tooltip()->pending().has_value());
  // The readings are 40 and 50, both under the warning limit of 70.
  EXPECT_EQ(vc.statusPill().field().stringValue(), "HEALTHY");

  // History and the notice change through the tracker, and show at once.
  vc.historyButton().performClick();
  // The button only calls back. The tracker changes the state and renders again, and that is what
  // opens the section.
  ASSERT_TRUE(vc.history().has_value());
  EXPECT_TRUE(vc.history()->expanded);
  // Calls the callback directly, as the notice's own button would.
  vc.noticeView().onDismiss();
  EXPECT_TRUE(vc.noticeView().isHidden());
  // The default passed is false, so true proves that the dismissal was stored.
  EXPECT_TRUE(AppSettings::shared().flag("settings.usageNoticeDismissed", false));

  button->performClick();
  EXPECT_FALSE(tracker->popover().isShown());
}

}  // namespace
