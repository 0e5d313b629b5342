/*
 * Checks how usage readings and display settings turn into the badge's text, coloured segments,
 * tooltip, preview and gauge. Nearly every test builds its inputs by hand around one fixed moment:
 * inputs() chooses the leading providers, and the helpers below fill in readings whose reset times
 * are relative to that moment. The recurring rule is that the number shown may be the part used or
 * the part left, while colour follows the part used. The last test goes through stored settings
 * instead, and so needs the simulated world.
 */
#include "usage/BadgeHeadlines.h"

#include "platform/Defaults.h"
#include "tests/support/TestWorld.h"
#include "usage/UsageTrackerController.h"

#include <functional>
#include <gtest/gtest.h>

using namespace usage;

namespace {

// A fixed present keeps the expected times independent of the real clock; every reset time below
// is an offset in seconds from it.
constexpr platform::Date kNow = 1'800'000'000;
// Joins a figure to its time. Two leading providers are joined by the same dot between ordinary
// spaces, so the two separators are not interchangeable in expected texts.
const std::string kThin = "\u2009\u00B7\u2009";

// This differs from tracked() in the second flag alone, which is what puts a provider in the bar.
ProviderDisplayConfig leading() { return {true, true, true}; }
ProviderDisplayConfig tracked() { return {true, false, true}; }

// The snapshot exists but holds no readings, so tests can assign through it directly. Every
// provider starts as tracked and the leads are then overwritten, so the order in which they are
// listed has no effect.
BadgeInputs inputs(std::vector<UsageProviderKind> leads) {
  BadgeInputs in;
  in.now = kNow;
  in.snapshot = UsageSnapshot{};
  for (const UsageProviderKind kind : allCases<UsageProviderKind>()) in.configs[kind] = tracked();
  for (const UsageProviderKind kind : leads) in.configs[kind] = leading();
  return in;
}

// A negative resetIn gives a reset already past, and nullopt gives none. The source keeps its
// default, which counts as a live reading.
ClaudeView liveClaude(int used, std::optional<double> resetIn) {
  ClaudeView view;
  view.headlinePercent = used;
  if (resetIn) view.sessionResetAt = kNow + *resetIn;
  view.capturedAt = kNow;
  return view;
}

// The windows are 300 minutes, or five hours, and 10080 minutes, or seven days. The weekly reset
// is fixed at three days ahead, so resetIn moves the five-hour one alone.
CodexView codex(int fiveHourUsed, double resetIn, int weeklyUsed = 10) {
  CodexView view;
  view.primaryWindowMinutes = 300;
  view.primaryPercent = fiveHourUsed;
  view.primaryResetAt = kNow + resetIn;
  view.secondaryWindowMinutes = 10080;
  view.secondaryPercent = weeklyUsed;
  view.secondaryResetAt = kNow + 3 * 86'400;
  return view;
}

ApiBillingCardState copilotUsage(double spend, std::optional<int> allowance, std::optional<int> usedPercent) {
  ApiBillingCardState::Usage usage;
  usage.spendUSD = spend;
  usage.allowance = allowance;
  usage.usedPercent = usedPercent;
  return ApiBillingCardState{usage};
}

TEST(BadgeHeadlinesTest, BarTextsFollowTheReadingsAndTheDisplaySettings) {
  // Each case starts from fresh inputs, lets setup change them, and compares the whole bar text.
  struct Case {
    const char* name;
    std::vector<UsageProviderKind> leads;
    std::function<void(BadgeInputs&)> setup;
    std::string text;
  };
  using K = UsageProviderKind;
  const Case cases[] = {
      {"nothing read", {K::claude}, [](BadgeInputs& in) { in.snapshot.reset(); }, "AI"},
      {"no lead", {}, [](BadgeInputs& in) { in.snapshot->claude = liveClaude(42, 4200); }, "AI"},
      {"live 42 % with 1 h 10 min left", {K::claude}, [](BadgeInputs& in) { in.snapshot->claude = liveClaude(42, 4200); },
       "42%" + kThin + "1h"},
      {"what remains: the time spent", {K::claude},
       [](BadgeInputs& in) {
         // 42 used leaves 58. The time turns over too: of the 18000 seconds in five hours 4200 are
         // left, so 13800 are spent, which is 3 h 50 min and shows as 3h.
         in.snapshot->claude = liveClaude(42, 4200);
         in.looks[K::claude].showRemaining = true;
       },
       "58%" + kThin + "3h"},
      {"over the limit shows 0 left", {K::claude},
       [](BadgeInputs& in) {
         // 100 - 130 would be -30; the remaining share stops at 0.
         in.snapshot->claude = liveClaude(130, std::nullopt);
         in.looks[K::claude].showRemaining = true;
       },
       "0%"},
      {"reset already past: no time", {K::claude}, [](BadgeInputs& in) { in.snapshot->claude = liveClaude(42, -5); }, "42%"},
      {"no figure", {K::claude}, [](BadgeInputs& in) { in.snapshot->claude = ClaudeView{}; }, "\u2026"},
      {"estimate while reading live", {K::claude},
       [](BadgeInputs& in) {
         // While live reading is on, an estimate is not shown as a figure: the name and an
         // ellipsis stand in for the 7 percent.
         in.snapshot->claude = liveClaude(7, 600);
         in.snapshot->claude->source = ClaudeSource::estimated;
       },
       "Claude \u2026"},
      {"estimate without live reading", {K::claude},
       [](BadgeInputs& in) {
         in.snapshot->claude = liveClaude(7, 600);
         in.snapshot->claude->source = ClaudeSource::estimated;
         // With live reading off the same estimate is shown, and its 600 seconds come out as less
         // than an hour.
         in.claudeLiveMode = false;
       },
       "7%" + kThin + "<1h"},
      {"estimate beside Codex", {K::claude, K::codex},
       [](BadgeInputs& in) {
         in.snapshot->claude = liveClaude(7, 600);
         in.snapshot->claude->source = ClaudeSource::estimated;
         // Beside a second provider the waiting text shrinks from the full name to the letter C,
         // and the Codex figure is unaffected.
         in.snapshot->codex = codex(10, 600);
       },
       "C \u2026 \u00B7 X 10%"},
      {"two leads carry no time", {K::claude, K::codex},
       [](BadgeInputs& in) {
         in.snapshot->claude = liveClaude(42, 4200);
         in.snapshot->codex = codex(10, 7200);
       },
       "C 42% \u00B7 X 10%"},
      {"two leads showing time left", {K::claude, K::codex},
       [](BadgeInputs& in) {
         in.snapshot->claude = liveClaude(42, 4200);
         in.snapshot->codex = codex(10, 7200);
         // This format replaces the percentage with the time, so both leads show one here although
         // they carry none next to a percentage. 4200 seconds are cut down to 1h.
         in.looks[K::claude].format = BadgeFormat::timeLeft;
         in.looks[K::codex].format = BadgeFormat::timeLeft;
       },
       "C 1h \u00B7 X 2h"},
      {"Codex unread beside Claude", {K::claude, K::codex},
       [](BadgeInputs& in) { in.snapshot->claude = liveClaude(42, 4200); }, "C 42% \u00B7 X \u2013"},
      {"Codex five hours unused: no time", {K::codex}, [](BadgeInputs& in) { in.snapshot->codex = codex(0, 7200); }, "Cx 0%"},
      {"Codex five hours unused, what remains", {K::codex},
       [](BadgeInputs& in) {
         in.snapshot->codex = codex(0, 7200);
         // An unused window hides its time when showing usage, but not when showing what remains:
         // 18000 - 7200 = 10800 seconds, or 3h.
         in.looks[K::codex].showRemaining = true;
       },
       "Cx 100%" + kThin + "3h"},
      {"Codex weekly", {K::codex},
       [](BadgeInputs& in) {
         in.snapshot->codex = codex(10, 7200, 30);
         // Both figure and time come from the weekly window: 30 percent and three days, not 10
         // percent and two hours.
         in.codexMetric = CodexHeadlineMetric::weekly;
       },
       "Cx 30%" + kThin + "3d 0h"},
      {"Copilot spend", {K::copilot}, [](BadgeInputs& in) { in.snapshot->copilot = copilotUsage(12.5, 300, 20); },
       "Co $12.50"},
      {"Copilot thousands", {K::copilot}, [](BadgeInputs& in) { in.snapshot->copilot = copilotUsage(1234.5, {}, {}); },
       "Co $1,234.50"},
      {"Copilot quota remaining", {K::copilot},
       [](BadgeInputs& in) {
         in.snapshot->copilot = copilotUsage(12.5, 300, 20);
         // The quota metric reads the percentage, 100 - 20 = 80, and leaves the 12.50 spent out of
         // the text.
         in.copilotMetric = CopilotHeadlineMetric::quota;
         in.looks[K::copilot].showRemaining = true;
       },
       "Co 80%"},
      {"Copilot refused", {K::copilot},
       [](BadgeInputs& in) { in.snapshot->copilot = ApiBillingCardState{ApiBillingCardState::AuthFailure{401}}; },
       "Co \u26A0"},
      {"Copilot throttled", {K::copilot},
       [](BadgeInputs& in) { in.snapshot->copilot = ApiBillingCardState{ApiBillingCardState::RateLimited{}}; },
       "Co \u2026"},
      {"Copilot not connected", {K::copilot},
       [](BadgeInputs& in) { in.snapshot->copilot = ApiBillingCardState{ApiBillingCardState::NotConnected{}}; },
       "Co \u2013"},
  };
  for (const Case& c : cases) {
    BadgeInputs in = inputs(c.leads);
    // Set before setup runs, so that the quota case can still override it.
    in.copilotMetric = CopilotHeadlineMetric::spend;
    c.setup(in);
    EXPECT_EQ(BadgeHeadlines::barText(in), c.text) << c.name;
  }
}

TEST(BadgeHeadlinesTest, PercentShownAndSeverityUsedTravelApart) {
  BadgeInputs in = inputs({UsageProviderKind::claude});
  in.snapshot->claude = liveClaude(42, 4200);
  in.looks[UsageProviderKind::claude].showRemaining = true;
  const HeadlineParts parts = BadgeHeadlines::headline(in, "claude", true);
  // The text and the second value hold the 58 percent left, and the last value holds the 42
  // percent used. Colouring by the shown number would make a nearly exhausted limit look harmless.
  EXPECT_EQ(parts, (HeadlineParts{"C 58%", 58, 42}));
  // An unknown provider name gives empty parts, not an error.
  EXPECT_EQ(BadgeHeadlines::headline(in, "mystery", false), HeadlineParts{});
  EXPECT_EQ(BadgeHeadlines::headline(in, "copilot", false).severity, std::nullopt);
}

TEST(BadgeHeadlinesTest, SegmentsColourByThePercentUsed) {
  // The values sit on both sides of each edge: yellow begins at 60, orange at 75 and red at 90.
  // Figures above 100 stay red and negative ones have no band.
  const std::pair<int, ThresholdBand> bands[] = {
      {59, ThresholdBand::none},   {60, ThresholdBand::yellow}, {74, ThresholdBand::yellow}, {75, ThresholdBand::orange},
      {89, ThresholdBand::orange}, {90, ThresholdBand::red},    {250, ThresholdBand::red},   {-4, ThresholdBand::none},
  };
  for (const auto& [used, band] : bands) {
    BadgeInputs in = inputs({UsageProviderKind::claude});
    in.snapshot->claude = liveClaude(used, std::nullopt);
    in.looks[UsageProviderKind::claude].colorMode = BadgeColorMode::threshold;
    const auto segments = BadgeHeadlines::segments(in);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].color, BadgeColorSpec{BadgeColorSpec::Threshold{band}}) << used;
    // Fills follow the number shown, clamped.
    EXPECT_EQ(segments[0].fill, std::clamp(used, 0, 100) / 100.0) << used;
  }

  BadgeInputs remaining = inputs({UsageProviderKind::claude, UsageProviderKind::copilot});
  remaining.snapshot->claude = liveClaude(80, std::nullopt);
  // With 95 percent used this would be red if Copilot were coloured like the others. The metric is
  // left at its default, which shows the percentage and not the amount spent.
  remaining.snapshot->copilot = copilotUsage(1, 300, 95);
  for (const auto kind : {UsageProviderKind::claude, UsageProviderKind::copilot}) {
    remaining.looks[kind].colorMode = BadgeColorMode::threshold;
    remaining.looks[kind].showRemaining = true;
  }
  const auto segments = BadgeHeadlines::segments(remaining);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].text, "C 20%");
  EXPECT_EQ(segments[0].fill, 0.2);
  // The colour comes from the 80 percent used, within 75 to 89, although the text and fill show
  // 20.
  EXPECT_EQ(segments[0].color, BadgeColorSpec{BadgeColorSpec::Threshold{ThresholdBand::orange}});
  // Copilot carries no severity, so it is never coloured.
  EXPECT_EQ(segments[1].text, "Co 5%");
  EXPECT_EQ(segments[1].color, BadgeColorSpec{BadgeColorSpec::Threshold{ThresholdBand::none}});
}

TEST(BadgeHeadlinesTest, CustomColoursReadSixHexDigitsOrDrawMonochrome) {
  // Surrounding spaces and a leading # are accepted, and case does not matter. A letter outside
  // the hex digits, or five or seven digits, falls back to the default specification.
  const std::pair<const char*, BadgeColorSpec> cases[] = {
      {" 00ff00 ", BadgeColorSpec{BadgeColorSpec::Custom{0, 1, 0}}},
      {"#FF0000", BadgeColorSpec{BadgeColorSpec::Custom{1, 0, 0}}},
      {"GG0000", BadgeColorSpec{}},
      {"00ff0", BadgeColorSpec{}},
      {"00ff000", BadgeColorSpec{}},
  };
  for (const auto& [hex, spec] : cases) {
    BadgeInputs in = inputs({UsageProviderKind::codex});
    in.snapshot->codex = codex(10, 600);
    in.looks[UsageProviderKind::codex].colorMode = BadgeColorMode::custom;
    in.looks[UsageProviderKind::codex].customColorHex = hex;
    const auto segments = BadgeHeadlines::segments(in);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].color, spec) << hex;
  }
}

TEST(BadgeHeadlinesTest, TooltipShowsPercentsUsedAndNeverCopilot) {
  BadgeInputs in = inputs({UsageProviderKind::copilot});
  in.snapshot->copilot = copilotUsage(3, {}, {});
  EXPECT_EQ(BadgeHeadlines::tooltip(in), "Claude + Codex usage");

  in.snapshot->claude = liveClaude(42, 600);
  // Set to prove that the tooltip ignores it: the text still says 42% used, not 58.
  in.looks[UsageProviderKind::claude].showRemaining = true;
  // Kept as a separate copy. Later changes to it reach the inputs when it is assigned again.
  CodexView view = codex(42, 600, 10);
  in.snapshot->codex = view;
  EXPECT_EQ(BadgeHeadlines::tooltip(in), "Claude session: 42% used\nCodex 5h: 42% \u00B7 week: 10%");

  // Without a session figure the tooltip turns to the weekly one.
  in.snapshot->claude->headlinePercent.reset();
  in.snapshot->claude->weeklyAllPercent = 61;
  // 300 minutes were written as 5h, but 90 is not a whole number of hours and stays in minutes.
  view.primaryWindowMinutes = 90;
  view.primaryResetAt = kNow - 1;  // already reset: nothing used
  in.snapshot->codex = view;
  EXPECT_EQ(BadgeHeadlines::tooltip(in), "Claude weekly: 61% used\nCodex 90m: 0% \u00B7 week: 10%");

  // An estimated Claude reading does not count here, and with Codex gone as well the general text
  // returns.
  in.snapshot->claude->source = ClaudeSource::estimated;
  in.snapshot->codex.reset();
  EXPECT_EQ(BadgeHeadlines::tooltip(in), "Claude + Codex usage");
}

TEST(BadgeHeadlinesTest, PreviewHoldsEveryProviderAndTheGaugeTheFirstLead) {
  BadgeInputs in = inputs({UsageProviderKind::codex});
  in.snapshot->codex = codex(130, 600);
  const DodiRerPreview preview = BadgeHeadlines::preview(in);
  EXPECT_EQ(preview.leadIDs, std::vector<std::string>{"codex"});
  EXPECT_EQ(preview.badgeText, "Cx 130%" + kThin + "<1h");
  // Providers that do not lead are listed too, with a dash while unread. Codex is X here but Cx
  // when it stands alone in the bar.
  EXPECT_EQ(preview.perHeadline,
            (std::map<std::string, std::string>{{"claude", "C \u2013"}, {"codex", "X 130%"}, {"copilot", "Co \u2013"}}));
  // The gauge is capped at 1.0 and 100%, while the bar text beside it keeps the real 130%.
  EXPECT_EQ(BadgeHeadlines::gauge(in), (UsageGauge{1.0, "100%", "Cx 130%" + kThin + "<1h"}));

  // The reading is still present; losing its lead is enough to remove the gauge. Below, a lead
  // without a reading has none either.
  in.configs[UsageProviderKind::codex] = tracked();
  EXPECT_EQ(BadgeHeadlines::gauge(in), std::nullopt);
  BadgeInputs unread = inputs({UsageProviderKind::claude});
  EXPECT_EQ(BadgeHeadlines::gauge(unread), std::nullopt);
}

// Stored settings are shared by the whole process, so this test needs the fixture's fresh home and
// its reload of the defaults at the end.
class BadgeLeadSettingsTest : public testsupport::WorldTest {};

TEST_F(BadgeLeadSettingsTest, LeadProvidersComeFromTheStoredSettings) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, platform::Value>> stored;
    std::vector<std::string> leads;
  };
  // The keys come in two generations. Under the older ones, auto skips a provider that is switched
  // off, and a picked provider that is not tracked gives no lead instead of another one. Under the
  // per-provider keys, asking for all three yields Claude and Codex.
  const Case cases[] = {
      {"nothing stored", {}, {"claude"}},
      {"older both", {{"settings.dodiRerProvider", platform::Value("both")}}, {"claude", "codex"}},
      {"auto with Codex and Copilot tracked",
       {{"settings.dodiRerPrimary", platform::Value("auto")},
        {"settings.usageTrackerEnabled", platform::Value(false)},
        {"settings.copilotApiBillingEnabled", platform::Value(true)}},
       {"codex", "copilot"}},
      {"Codex picked but not tracked",
       {{"settings.dodiRerPrimary", platform::Value("codex")}, {"settings.codexTrackerEnabled", platform::Value(false)}},
       {}},
      {"all three in the bar",
       {{"settings.claude.enabled", platform::Value(true)},
        {"settings.claude.showInBar", platform::Value(true)},
        {"settings.codex.enabled", platform::Value(true)},
        {"settings.codex.showInBar", platform::Value(true)},
        {"settings.copilot.enabled", platform::Value(true)},
        {"settings.copilot.showInBar", platform::Value(true)}},
       {"claude", "codex"}},
  };
  auto& defaults = platform::Defaults::standard();
  for (const Case& c : cases) {
    // All cases share one store, so each begins by removing every key any case sets. A key used in
    // a new case must be added here, or it would carry over into the following ones.
    for (const char* key : {"settings.dodiRerProvider", "settings.dodiRerPrimary", "settings.usageTrackerEnabled",
                            "settings.codexTrackerEnabled", "settings.copilotApiBillingEnabled", "settings.claude.enabled",
                            "settings.claude.showInBar", "settings.codex.enabled", "settings.codex.showInBar",
                            "settings.copilot.enabled", "settings.copilot.showInBar"}) {
      defaults.remove(key);
    }
    for (const auto& [key, value] : c.stored) defaults.set(key, value);
    // No snapshot is passed, so the leads are decided from the settings alone.
    const BadgeInputs in = UsageTrackerController::badgeInputs(std::nullopt, kNow);
    EXPECT_EQ(BadgeHeadlines::leadProviders(in), c.leads) << c.name;
  }
}

}  // namespace
