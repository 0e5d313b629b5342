#include "usage/ManualSubscription.h"

#include "platform/Calendar.h"

#include <gtest/gtest.h>
#include <limits>

using namespace usage;

namespace {

using platform::Calendar;
using platform::dateFromUnixTime;

const Calendar kUtc("UTC");
// 2024-06-10 15:00 UTC.
const platform::Date kNow = dateFromUnixTime(1718031600.0);
constexpr double kDay = 86400;

ManualSubscription subscription(const char* provider) {
  ManualSubscription s;
  s.id = "x";
  s.providerName = provider;
  return s;
}

TEST(ManualSubscriptionTest, CostLabels) {
  const std::tuple<std::optional<double>, BillingCycle, std::optional<std::string>> cases[] = {
      {20.0, BillingCycle::monthly, "$20/mo"},
      {19.99, BillingCycle::annual, "$19.99/yr"},
      {19.999, BillingCycle::annual, "$20.00/yr"},
      {0.5, BillingCycle::weekly, "$0.50/wk"},
      {10.0, BillingCycle::other, "$10"},
      {1e30, BillingCycle::monthly, "$1000000000000000019884624838656/mo"},
      {0.0, BillingCycle::monthly, std::nullopt},
      {-4.0, BillingCycle::monthly, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), BillingCycle::monthly, std::nullopt},
      {std::numeric_limits<double>::infinity(), BillingCycle::monthly, std::nullopt},
      {std::nullopt, BillingCycle::monthly, std::nullopt},
  };
  for (const auto& [amount, cycle, expected] : cases) {
    EXPECT_EQ(manualSubscriptionCostLabel(amount, cycle), expected) << amount.value_or(-1);
  }
}

TEST(ManualSubscriptionTest, ResetLabelsCountCalendarDays) {
  const std::pair<std::optional<platform::Date>, std::optional<std::string>> cases[] = {
      {std::nullopt, std::nullopt},
      {kNow - 14 * 3600, "Resets today"},           // earlier the same day
      {kNow - kDay, "Renews soon"},
      {kNow + kDay + 8 * 3600 + 59 * 60, "Resets tomorrow"},  // 23:59 on the next day
      {kNow + 12 * kDay, "Resets in 12d"},
  };
  for (const auto& [reset, expected] : cases) EXPECT_EQ(manualSubscriptionResetLabel(reset, kNow, kUtc), expected);
  // The day boundary is the calendar's: 01:00 UTC on the 11th is still the 10th in New York.
  EXPECT_EQ(manualSubscriptionResetLabel(dateFromUnixTime(1718067600.0), kNow, Calendar("America/New_York")),
            "Resets today");
}

TEST(ManualSubscriptionTest, SummaryLines) {
  ManualSubscription full = subscription("Cursor Pro");
  full.planName = "  Pro ";
  full.manualUsedPercent = 40;
  full.monthlyCostUSD = 20;
  full.resetDate = kNow + 12 * kDay;
  full.manualRemaining = " 180 / 500 requests\n";
  EXPECT_EQ(manualSubscriptionSummaryLine(full, kNow, kUtc),
            "Pro \u00B7 40% used \u00B7 $20/mo \u00B7 Resets in 12d \u00B7 180 / 500 requests");

  EXPECT_EQ(manualSubscriptionSummaryLine(subscription("Gemini"), kNow, kUtc), "No details yet - Edit to add them");
  ManualSubscription over = subscription("Gemini");
  over.manualUsedPercent = 250;
  over.manualRemaining = "   ";
  EXPECT_EQ(manualSubscriptionSummaryLine(over, kNow, kUtc), "100% used");
}

TEST(ManualSubscriptionTest, CardOfASubscriptionWithOnlyAProvider) {
  const UsageCardModel card = manualSubscriptionCard(subscription("Gemini Advanced"), kNow, kUtc);
  EXPECT_EQ(card.symbol, "creditcard");
  EXPECT_EQ(card.label, "PLAN");
  EXPECT_EQ(card.bigNumber, "-");
  EXPECT_EQ(card.fraction, 0.0);
  EXPECT_EQ(card.caption, "");
  EXPECT_EQ(card.resetText, std::nullopt);
  EXPECT_EQ(card.health, Health::neutral);
  EXPECT_EQ(card.badge, std::nullopt);
  EXPECT_EQ(card.group, UsageProviderKind::claude);
  EXPECT_EQ(card.severityPercent, std::nullopt);
  EXPECT_EQ(card.sectionOverride, AIUsageSection::subscriptionUsage);
  EXPECT_EQ(card.dataModeOverride, AIUsageDataMode::manual);
  EXPECT_EQ(card.providerTitleOverride, "GEMINI ADVANCED");
  EXPECT_EQ(card.tooltip,
            "You entered this Gemini Advanced plan manually in Settings \u2192 AI Usage. Quorvel doesn't read it "
            "automatically - update it whenever your plan or usage changes.");
}

TEST(ManualSubscriptionTest, CardLinesPickResetThenCostThenRemaining) {
  ManualSubscription s = subscription("Cursor");
  s.planName = "straße";
  s.monthlyCostUSD = 20;
  s.manualRemaining = "180 left";
  s.manualUsedPercent = -3;

  UsageCardModel card = manualSubscriptionCard(s, kNow, kUtc);
  EXPECT_EQ(card.label, "STRASSE");
  EXPECT_EQ(card.bigNumber, "0%");
  EXPECT_EQ(card.resetText, "$20/mo");
  EXPECT_EQ(card.caption, "180 left");

  s.resetDate = kNow + kDay;
  s.manualUsedPercent = 250;
  card = manualSubscriptionCard(s, kNow, kUtc);
  EXPECT_EQ(card.bigNumber, "100%");
  EXPECT_EQ(card.fraction, 1.0);
  EXPECT_EQ(card.resetText, "Resets tomorrow");
  EXPECT_EQ(card.caption, "$20/mo");

  s.monthlyCostUSD.reset();
  s.resetDate.reset();
  card = manualSubscriptionCard(s, kNow, kUtc);
  EXPECT_EQ(card.resetText, std::nullopt);
  EXPECT_EQ(card.caption, "180 left");
}

TEST(ManualSubscriptionTest, UniqueIdentifiersAndSeeding) {
  EXPECT_EQ(uniqueManualSubscriptionID("   ", {"sub", "sub-2"}), "sub-3");
  EXPECT_EQ(uniqueManualSubscriptionID("  cursor\n", {}), "cursor");
  EXPECT_EQ(uniqueManualSubscriptionID("cursor", {"Cursor"}), "cursor");

  const ManualSubscription cursor = ManualSubscription::subscriptionCatalog().front();
  std::vector<ManualSubscription> stored;
  stored.push_back(seededManualSubscription(cursor, stored));
  stored.push_back(seededManualSubscription(cursor, stored));
  EXPECT_EQ(stored[0].id, "cursor");
  EXPECT_EQ(stored[1].id, "cursor-2");
  EXPECT_EQ(stored[1].providerName, "Cursor Pro");
}

TEST(ManualSubscriptionTest, CatalogTemplates) {
  const auto catalog = ManualSubscription::subscriptionCatalog();
  ASSERT_EQ(catalog.size(), 4u);
  const std::tuple<const char*, const char*, const char*> expected[] = {{"cursor", "Cursor Pro", "Pro"},
                                                                        {"gemini", "Gemini Advanced", "Advanced"},
                                                                        {"chatgpt", "ChatGPT Plus/Pro", "Plus"},
                                                                        {"antigravity", "Antigravity", ""}};
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const auto& [id, provider, plan] = expected[i];
    EXPECT_EQ(catalog[i].id, id);
    EXPECT_EQ(catalog[i].providerName, provider);
    EXPECT_EQ(catalog[i].planName, plan);
    EXPECT_EQ(catalog[i].billingCycle, BillingCycle::monthly);
    EXPECT_FALSE(catalog[i].monthlyCostUSD || catalog[i].resetDate || catalog[i].manualUsedPercent ||
                 catalog[i].manualRemaining);
  }
}

TEST(ManualSubscriptionTest, CostFieldParsingIsStrictDecimal) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"$20", 20},     {"  20  ", 20},    {"1,299", 1299},  {"12.5", 12.5},       {"$1,200.50", 1200.5},
      {"1e3", 1000},   {"+7", 7},         {"$ 15", 15},     {"$", std::nullopt},  {"abc", std::nullopt},
      {"-5", std::nullopt},   {"0", std::nullopt},   {"20$", std::nullopt}, {"$20$", std::nullopt},
      {"20 USD", std::nullopt}, {"0x1p4", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
      {"1e400", std::nullopt},  {"", std::nullopt},     {"20\n5", std::nullopt}, {".", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseManualCost(text), expected) << text;
}

TEST(ManualSubscriptionTest, UsedPercentParsing) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"40", 40},         {"40%", 40},           {" 40 % ", 40},          {"+7", 7},
      {"-5", 0},          {"150%", 100},         {"%", std::nullopt},     {"40.0", std::nullopt},
      {"4 0", std::nullopt}, {"forty", std::nullopt}, {"99999999999999999999", std::nullopt}, {"+", std::nullopt},
      {"-9223372036854775808", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseManualUsedPercent(text), expected) << text;
}

TEST(ManualSubscriptionTest, CostFieldTextRoundTripsToCents) {
  EXPECT_EQ(manualCostFieldText(std::nullopt), "");
  EXPECT_EQ(manualCostFieldText(0.0), "");
  EXPECT_EQ(manualCostFieldText(std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(manualCostFieldText(20.0), "20");
  EXPECT_EQ(manualCostFieldText(19.987), "19.99");
  EXPECT_EQ(parseManualCost(manualCostFieldText(19.987)), 19.99);
}

TEST(ManualSubscriptionTest, StrictCodingUsesSecondsSince2001) {
  ManualSubscription s = subscription("Cursor/Pro");
  s.resetDate = 86400;
  s.manualUsedPercent = 40;
  const auto json = s.encodeJson();
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(*json,
            R"({"id":"x","providerName":"Cursor\/Pro","planName":"","billingCycle":"monthly","resetDate":86400,)"
            R"("notes":"","manualUsedPercent":40})");
  EXPECT_EQ(ManualSubscription::decodeJson(*json), s);

  // The strict decoder needs every plain field, a known cycle and right types.
  EXPECT_FALSE(ManualSubscription::decodeJson(R"({"id":"x","providerName":"a","planName":"","billingCycle":"monthly"})"));
  EXPECT_FALSE(ManualSubscription::decodeJson(
      R"({"id":"x","providerName":"a","planName":"","billingCycle":"quarterly","notes":""})"));
  EXPECT_FALSE(ManualSubscription::decodeJson(
      R"({"id":"x","providerName":"a","planName":"","billingCycle":"monthly","notes":"","manualUsedPercent":4.5})"));
  s.monthlyCostUSD = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(s.encodeJson().has_value());
}

}  // namespace
