/*
 * Checks how each kind of provider turns its state into a descriptor, how Claude and Codex views
 * are reduced to one normalized reading, and how such a reading survives JSON. The descriptor and
 * Codex tests, like the label test, run tables of inputs against expected results. Inputs are
 * built in memory with small fixed dates, so no test depends on the clock or on files.
 */
#include "usage/UsageProviders.h"

#include "usage/ClaudeView.h"
#include "usage/CodexView.h"
#include "usage/UsageProviderRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace usage;
using S = ProviderConnectionStatus;

namespace {

// Sets only the identity and the date. Source type and confidence keep their defaults, and the
// JSON test relies on these being terminalLog and live.
NormalizedUsageReading reading(std::optional<platform::Date> capturedAt) {
  NormalizedUsageReading out;
  out.providerID = "x";
  out.providerName = "X";
  out.capturedAt = capturedAt;
  return out;
}

// Status, switch, availability and reading are checked separately because they can disagree. A
// disabled provider withholds the reading it was given, and an enabled one without a reading is
// Idle. Connected carries the reading's own capture date, here 500.
TEST(UsageProviders, EachAdopterDescribesItselfByItsState) {
  const auto r = reading(500);
  const struct {
    // Held by value, since the provider that produced it is a temporary that is gone once the
    // table is built.
    UsageProviderDescriptor got;
    S status;
    bool enabled;
    bool available;
    bool hasReading;
    std::string detail;
  } cases[] = {
      {TerminalLogProvider("c", "C", UsageSourceType::terminalLog, "d", false, r).descriptor(), {S::Disabled{}}, false, true, false, "d"},
      {TerminalLogProvider("c", "C", UsageSourceType::terminalLog, "d", true, r).descriptor(), {S::Connected{500}}, true, true, true, "d"},
      {TerminalLogProvider("c", "C", UsageSourceType::terminalLog, "d", true, std::nullopt).descriptor(), {S::Idle{}}, true, true, false, "d"},
      {ManualPlanProvider("m", "M", UsageSourceType::manualPlan, "Pro", false, 9).descriptor(), {S::Disabled{}}, false, true, false,
       "Manually entered plan"},
      {ManualPlanProvider("m", "M", UsageSourceType::manualPlan, " \n\t", true, 9).descriptor(), {S::ManualNotSet{}}, true, true, false,
       "Manually entered plan"},
      // No-break, ideographic and line-separator blanks are blanks too.
      {ManualPlanProvider("m", "M", UsageSourceType::manualPlan, "\u00A0\u3000\u2028", true, 9).descriptor(), {S::ManualNotSet{}}, true,
       true, false, "Manually entered plan"},
      {ManualPlanProvider("m", "M", UsageSourceType::manualPlan, " Pro ", true, std::nullopt).descriptor(), {S::Connected{}}, true, true,
       true, "Manually entered plan"},
      // Without a token the user's switch is still reported, though nothing can be switched.
      {ApiBillingProvider("g", "G", UsageSourceType::apiBilling, "d", "Not Connected", false, true, r).descriptor(),
       {S::Unavailable{"Not Connected"}}, true, false, false, "d"},
      {ApiBillingProvider("g", "G", UsageSourceType::apiBilling, "d", "Not Connected", true, false, r).descriptor(), {S::Disabled{}},
       false, true, false, "d"},
      {ApiBillingProvider("g", "G", UsageSourceType::apiBilling, "d", "Not Connected", true, true, r).descriptor(), {S::Connected{500}},
       true, true, true, "d"},
      {ApiBillingProvider("g", "G", UsageSourceType::apiBilling, "d", "Not Connected", true, true, std::nullopt).descriptor(),
       {S::Idle{}}, true, true, false, "d"},
      {UnavailableProvider("u", "U", UsageSourceType::terminalLog, "why").descriptor(), {S::Unavailable{"why"}}, false, false, false, ""},
  };
  // Rows have no name, so the index is printed on failure, counting from 0: row 3 is the disabled
  // manual plan.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(c.got.status, c.status) << i;
    EXPECT_EQ(c.got.isEnabled, c.enabled) << i;
    EXPECT_EQ(c.got.isAvailable, c.available) << i;
    EXPECT_EQ(c.got.reading.has_value(), c.hasReading) << i;
    EXPECT_EQ(c.got.sourceDetail, c.detail) << i;
  }
  const auto manual = ManualPlanProvider("m", "M", UsageSourceType::manualPlan, " Pro \n", true, 77).descriptor();
  // Stops the test here if there is no reading, because the lines below dereference it.
  ASSERT_TRUE(manual.reading);
  EXPECT_EQ(manual.reading->planLabel, "Pro");
  // These blanks take several bytes in UTF-8, so trimming has to work on whole characters, not
  // single bytes.
  EXPECT_EQ(ManualPlanProvider("m", "M", UsageSourceType::manualPlan, "\u00A0Pro\u2003", true, 77).descriptor().reading->planLabel,
            "Pro");
  EXPECT_EQ(manual.reading->capturedAt, 77);
  EXPECT_EQ(manual.reading->confidence, ReadingConfidence::manual);
  // The reading carries its own fixed id, although the provider was built with the id "m".
  EXPECT_EQ(manual.reading->providerID, "manual");
  EXPECT_EQ(manual.status, S{S::Connected{77}});
}

// Units are cut down, not rounded: 3599 seconds is 59.98 minutes and reads 59m. A capture date 30
// seconds in the future still gives "Just Now".
TEST(UsageProviders, TheLastUpdatedLabelSteps) {
  const std::pair<double, const char*> cases[] = {
      {59.9, "Just Now"}, {60, "1m Ago"},   {3599, "59m Ago"}, {3600, "1h Ago"},
      {86399, "23h Ago"}, {86400, "1d Ago"}, {-30, "Just Now"}, {300, "5m Ago"},
  };
  // Now is held at 1000 and the capture date moves, so the longer rows use negative dates: 86400
  // elapsed gives -85400.
  for (const auto& [elapsed, label] : cases) EXPECT_EQ(lastUpdatedLabel(1000 - elapsed, 1000), label) << elapsed;
  EXPECT_EQ(lastUpdatedLabel(std::nullopt, 1000), "-");
}

// The percent and its reset must come from the same window. The view starts with both session and
// week filled in, then loses its session percent to force the fallback.
TEST(UsageProviders, ClaudeLeadsWithTheSessionElseTheWeek) {
  ClaudeView view;
  view.headlinePercent = 40;
  view.sessionResetAt = 111;
  view.weeklyAllPercent = 12;
  view.planLabel = "Max";
  view.capturedAt = 50;
  // One non-zero count is enough for all four to be reported, zeros included. The all-zero
  // breakdown set further down is reported as absent instead.
  view.sessionTokens = TokenBreakdown{0, 3, 0, 0};
  view.source = ClaudeSource::estimated;
  // A switched-off source gives no reading even when the view is complete.
  EXPECT_EQ(UsageProviderRegistry::claudeTerminalReading(view, false, 0), std::nullopt);
  EXPECT_EQ(UsageProviderRegistry::claudeTerminalReading(std::nullopt, true, 0), std::nullopt);
  auto lead = UsageProviderRegistry::claudeTerminalReading(view, true, 0);
  ASSERT_TRUE(lead);
  EXPECT_EQ(lead->usedPercent, 40);
  EXPECT_EQ(lead->resetAt, 111);
  EXPECT_EQ(lead->confidence, ReadingConfidence::estimated);
  EXPECT_EQ((std::array{lead->inputTokens, lead->outputTokens, lead->cacheReadTokens, lead->cacheWriteTokens}),
            (std::array<std::optional<std::int64_t>, 4>{0, 3, 0, 0}));
  // The session reset of 111 stays in the view on purpose, to show that it isn't paired with the
  // weekly percent.
  view.headlinePercent.reset();
  view.sessionTokens = TokenBreakdown{};
  view.source = ClaudeSource::live;
  lead = UsageProviderRegistry::claudeTerminalReading(view, true, 0);
  EXPECT_EQ(lead->usedPercent, 12);
  EXPECT_EQ(lead->resetAt, std::nullopt);  // no weekly text, though a session reset is known
  EXPECT_EQ(lead->inputTokens, std::nullopt);
  EXPECT_EQ(lead->confidence, ReadingConfidence::live);
  // Text that can't be read as a date leaves the reset empty. It doesn't fall back to the
  // session's 111 and doesn't drop the reading.
  view.weeklyResets = "not a date";
  EXPECT_EQ(UsageProviderRegistry::claudeTerminalReading(view, true, 0)->resetAt, std::nullopt);
}

// A window of 10080 minutes, seven days, leads wherever it is present. Otherwise the shorter
// window does: with 1440 against 300, the secondary wins and gives 20 percent. When both lengths
// are 0 the primary is kept.
TEST(UsageProviders, CodexLeadsWithTheWeekElseTheShortestWindow) {
  const struct {
    int primaryMinutes;
    int secondaryMinutes;
    std::optional<platform::Date> secondaryReset;
    int percent;
    std::optional<platform::Date> reset;
  } cases[] = {
      {300, 10080, 2000, 20, 2000},
      {300, 10080, std::nullopt, 20, 1000},  // the week without its reset takes the primary's
      {1440, 300, 2000, 20, 2000},
      {0, 0, 2000, 10, 1000},
  };
  for (const auto& c : cases) {
    // The two slots hold different percents and resets, so the result shows which slot each value
    // came from.
    CodexView view;
    view.primaryPercent = 10;
    view.primaryWindowMinutes = c.primaryMinutes;
    view.primaryResetAt = 1000;
    view.secondaryPercent = 20;
    view.secondaryWindowMinutes = c.secondaryMinutes;
    view.secondaryResetAt = c.secondaryReset;
    view.asOf = 5;
    view.planType = "plus";
    const auto got = UsageProviderRegistry::codexTerminalReading(view, true);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->usedPercent, c.percent) << c.primaryMinutes << "/" << c.secondaryMinutes;
    EXPECT_EQ(got->resetAt, c.reset) << c.primaryMinutes << "/" << c.secondaryMinutes;
    EXPECT_EQ(got->capturedAt, 5);
    EXPECT_EQ(got->planLabel, "plus");
  }
  EXPECT_EQ(UsageProviderRegistry::codexTerminalReading(CodexView{}, false), std::nullopt);
}

TEST(UsageProviders, AReadingRoundTripsThroughJSONAndRefusesBadShapes) {
  // Filled by position, so the order of the struct's fields matters here. Every optional field
  // gets a value, so that one lost on the way through JSON breaks the equality.
  NormalizedUsageReading full{"claude", "Claude", UsageSourceType::apiBilling, 10, 20, 30, 1, 2, 3, 4, 1.25, 55, "Max", 40,
                              ReadingConfidence::stale};
  EXPECT_EQ(NormalizedUsageReading::fromJSON(full.toJSON()), full);
  const NormalizedUsageReading bare = reading(std::nullopt);
  const auto json = nlohmann::json::parse(bare.toJSON());
  EXPECT_EQ(json.size(), 4u);  // absent fields are left out
  EXPECT_EQ(NormalizedUsageReading::fromJSON(bare.toJSON()), bare);
  // An explicit null counts as absent and an unknown key is ignored, so this text equals the bare
  // reading.
  EXPECT_EQ(NormalizedUsageReading::fromJSON(
                R"({"providerID":"x","providerName":"X","sourceType":"terminalLog","confidence":"live","planLabel":null,"extra":[]})"),
            bare);
  const char* bad[] = {
      R"({"providerName":"X","sourceType":"terminalLog","confidence":"live"})",                    // a required key missing
      R"({"providerID":"x","providerName":"X","sourceType":"rss","confidence":"live"})",           // an unknown raw value
      R"({"providerID":"x","providerName":"X","sourceType":"terminalLog","confidence":"sure"})",
      R"({"providerID":"x","providerName":"X","sourceType":"terminalLog","confidence":"live","usedPercent":"5"})",  // wrong type
      R"({"providerID":"x","providerName":"X","sourceType":"terminalLog","confidence":"live","usedPercent":2.5})",
      R"({"providerID":"x","providerName":"X","sourceType":"terminalLog","confidence":"live","usedPercent":99999999999})",
  };
  // A bad shape gives an empty result, not an exception or a partly filled reading. Numbers aren't
  // bent to fit either: 2.5 is not truncated, and 99999999999, too large for 32 bits, is not
  // wrapped.
  for (const char* text : bad) EXPECT_EQ(NormalizedUsageReading::fromJSON(text), std::nullopt) << text;
}

}  // namespace
