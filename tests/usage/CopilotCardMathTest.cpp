#include "usage/CopilotCardMath.h"

#include "platform/Calendar.h"
#include "usage/CopilotPlan.h"

#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

using namespace usage;
using namespace usage::CopilotCardMath;

namespace {

platform::Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
  std::tm civil{};
  civil.tm_year = year - 1900;
  civil.tm_mon = month - 1;
  civil.tm_mday = day;
  civil.tm_hour = hour;
  civil.tm_min = minute;
  return platform::dateFromUnixTime(static_cast<double>(::timegm(&civil)));
}

TEST(CopilotPlanTable, LabelsAllowancesAndRawValues) {
  EXPECT_EQ(label(CopilotPlan::proPlus), "Pro+");
  EXPECT_EQ(allowance(CopilotPlan::free), std::nullopt);
  EXPECT_EQ(allowance(CopilotPlan::student), 200);
  EXPECT_EQ(allowance(CopilotPlan::max), 20000);
  EXPECT_EQ(fromRawValue<CopilotPlan>("proPlus"), CopilotPlan::proPlus);
  EXPECT_EQ(fromRawValue<CopilotPlan>("Pro"), std::nullopt);
}

TEST(CopilotResetDate, StartOfTheNextMonthInUtc) {
  const platform::Calendar tokyo("Asia/Tokyo");
  EXPECT_EQ(copilotResetDate(utc(2026, 3, 31, 23, 30), tokyo), utc(2026, 4, 1));
  EXPECT_EQ(copilotResetDate(utc(2026, 12, 15), tokyo), utc(2027, 1, 1));
  EXPECT_EQ(copilotResetDate(utc(2026, 1, 31, 12), platform::Calendar("UTC")), utc(2026, 2, 1));
  // Already 1 February in Tokyo, still January in UTC.
  EXPECT_EQ(copilotResetDate(utc(2026, 1, 31, 20), tokyo), utc(2026, 2, 1));
  EXPECT_EQ(copilotResetDate(std::nan(""), tokyo), std::nullopt);
  // The calendar is copied into UTC with its own reckoning: the Buddhist year 2569 is 2026, and
  // its months are the Gregorian ones.
  const platform::Calendar buddhist("Asia/Tokyo", "th_TH");
  EXPECT_EQ(copilotResetDate(utc(2026, 12, 15), buddhist), utc(2027, 1, 1));
  EXPECT_EQ(copilotResetDate(utc(2026, 1, 31, 20), buddhist), utc(2026, 2, 1));
}

TEST(CopilotGrouped, PointDecimalsAndCommaThousands) {
  const std::tuple<double, int, const char*> cases[] = {
      {1234.5, 2, "1,234.50"}, {999.999, 2, "1,000.00"}, {-1234567, 0, "-1,234,567"}, {0, 2, "0.00"},
      {100, 0, "100"},         {1000, 0, "1,000"},      {-0.5, 1, "-0.5"},            {12.4, 1, "12.4"},
      {123456.789, 3, "123,456.789"},
  };
  for (const auto& [value, digits, text] : cases) EXPECT_EQ(apiBillingGrouped(value, digits), text) << value;
}

ApiBillingCardState usageState(double spend, double quantity, std::optional<int> allowance, std::optional<int> percent,
                               const std::string& plan = "Pro") {
  return {ApiBillingCardState::Usage{spend, quantity, allowance, percent, plan, utc(2026, 4, 1)}};
}

TEST(CopilotCards, UsageGivesTheSpendCardAndThePlanCard) {
  auto cards = apiBillingCards(UsageProviderKind::copilot, usageState(1234.5, 1234, 1500, 82), "Resets In 3d 2h");
  ASSERT_EQ(cards.size(), 2u);
  const auto& spend = cards[0];
  EXPECT_EQ(spend.symbol, "dollarsign.circle");
  EXPECT_EQ(spend.label, "SPEND");
  EXPECT_EQ(spend.bigNumber, "$1,234.50");
  EXPECT_EQ(spend.caption, "Spent");
  EXPECT_EQ(spend.fraction, std::nullopt);
  EXPECT_EQ(spend.health, Health::neutral);
  EXPECT_EQ(spend.resetText, "Resets In 3d 2h");
  EXPECT_EQ(spend.badge, SourceBadge::live);
  EXPECT_EQ(spend.group, UsageProviderKind::copilot);
  EXPECT_EQ(spend.tooltip, std::nullopt);
  const auto& plan = cards[1];
  EXPECT_EQ(plan.symbol, "chart.bar.fill");
  EXPECT_EQ(plan.label, "PRO");
  EXPECT_EQ(plan.bigNumber, "1,234");
  EXPECT_EQ(plan.caption, "Of 1,500");
  EXPECT_DOUBLE_EQ(*plan.fraction, 0.82);
  EXPECT_EQ(plan.health, Health::warn);
  EXPECT_EQ(plan.resetText, std::nullopt);
  EXPECT_EQ(plan.severityPercent, 82);
  EXPECT_EQ(plan.sectionOverride, std::nullopt);
  EXPECT_EQ(plan.dataModeOverride, std::nullopt);

  // The free plan has no allowance: the spend card alone.
  EXPECT_EQ(apiBillingCards(UsageProviderKind::copilot, usageState(0, 3, std::nullopt, std::nullopt), std::nullopt).size(), 1u);
  EXPECT_EQ(apiBillingCards(UsageProviderKind::copilot, usageState(0, 3, 0, std::nullopt), std::nullopt).size(), 1u);
}

TEST(CopilotCards, PlanCardHealthAndFigures) {
  struct Case {
    double quantity;
    std::optional<int> percent;
    const char* bigNumber;
    double fraction;
    Health health;
  };
  const Case cases[] = {
      {1349.5, 90, "1,349.5", 0.9, Health::critical}, {1049, 70, "1,049", 0.7, Health::warn},
      {1030, 69, "1,030", 0.69, Health::ok},           {2000, 133, "2,000", 1.0, Health::critical},
      {12.4, 1, "12.4", 0.01, Health::ok},             {12, std::nullopt, "12", 0.0, Health::neutral},
  };
  for (const auto& c : cases) {
    const auto cards =
        apiBillingCards(UsageProviderKind::copilot, usageState(0, c.quantity, 1500, c.percent, "Pro+"), std::nullopt);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].label, "PRO+");
    EXPECT_EQ(cards[1].bigNumber, c.bigNumber);
    EXPECT_DOUBLE_EQ(*cards[1].fraction, c.fraction);
    EXPECT_EQ(cards[1].health, c.health) << c.quantity;
    EXPECT_EQ(cards[1].severityPercent, c.percent);
  }
}

TEST(CopilotCards, EveryOtherStateGivesOneStatusCard) {
  using State = ApiBillingCardState;
  struct Case {
    State state;
    const char* symbol;
    const char* label;
    const char* caption;
    Health health;
    const char* tooltip;
  };
  const Case cases[] = {
      {{State::AuthFailure{403}}, "exclamationmark.triangle", "STATUS", "Couldn't Load - Reconnect", Health::warn,
       "GitHub returned HTTP 403. The token may lack Account → Plan: read-only, or the username is wrong. Reconnect in "
       "Settings → RU Raz → GitHub Copilot."},
      {{State::RateLimited{5}}, "hourglass", "STATUS", "Rate-Limited - Retry ~5m", Health::neutral,
       "GitHub throttled the billing request. It retries automatically once the limit resets."},
      {{State::RateLimited{}}, "hourglass", "STATUS", "Rate-Limited", Health::neutral,
       "GitHub throttled the billing request. It retries automatically once the limit resets."},
      {{State::OrgBilledOrNoUsage{}}, "building.2.crop.circle", "USAGE", "Org-Billed Or No Usage", Health::neutral,
       "No individual usage to report - this seat may be billed by your organization, or you haven't used it yet this "
       "billing period."},
      {{State::NotConnected{}}, "link.badge.plus", "STATUS", "Not Connected", Health::neutral,
       "No token stored. Connect a fine-grained GitHub PAT (Account → Plan: read-only) in Settings → RU Raz → GitHub "
       "Copilot to show usage."},
      {{State::NoDataYet{}}, "clock.arrow.circlepath", "STATUS", "No Data Yet", Health::neutral,
       "Waiting for the first successful billing read. If this persists, tap Refresh or re-check your token and "
       "username."},
  };
  for (const auto& c : cases) {
    const auto cards = apiBillingCards(UsageProviderKind::codex, c.state, "ignored");
    ASSERT_EQ(cards.size(), 1u);
    const auto& card = cards[0];
    EXPECT_EQ(card.symbol, c.symbol);
    EXPECT_EQ(card.label, c.label);
    EXPECT_EQ(card.bigNumber, "-");
    EXPECT_EQ(card.caption, c.caption);
    EXPECT_EQ(card.health, c.health);
    EXPECT_EQ(card.tooltip, c.tooltip);
    EXPECT_EQ(card.fraction, std::nullopt);
    EXPECT_EQ(card.resetText, std::nullopt);
    EXPECT_EQ(card.badge, std::nullopt);
    EXPECT_EQ(card.severityPercent, std::nullopt);
    EXPECT_EQ(card.group, UsageProviderKind::codex);
  }
  EXPECT_NE(State{State::RateLimited{5}}, State{State::RateLimited{6}});
  EXPECT_EQ(usageState(1, 2, 3, 4), usageState(1, 2, 3, 4));
}

TEST(CopilotTokenShapeCheck, JudgesThePrefixAfterTrimming) {
  using Kind = CopilotTokenShape::Kind;
  const std::tuple<const char*, Kind, const char*> cases[] = {
      {"github_pat_11ABCDEF", Kind::fineGrained, ""},
      {"  github_pat_11ABCDEF\n", Kind::fineGrained, ""},
      {"ghp_abc", Kind::otherGitHubToken, "ghp_"},
      {"gho_abc", Kind::otherGitHubToken, "gho_"},
      {"ghu_abc", Kind::otherGitHubToken, "ghu_"},
      {"ghs_abc", Kind::otherGitHubToken, "ghs_"},
      {"ghr_abc\r\n", Kind::otherGitHubToken, "ghr_"},
      {"GITHUB_PAT_11", Kind::unrecognized, ""},
      {"sk-abc", Kind::unrecognized, ""},
      {"", Kind::unrecognized, ""},
  };
  for (const auto& [token, kind, prefix] : cases) {
    EXPECT_EQ(copilotTokenShape(token), (CopilotTokenShape{kind, prefix})) << token;
  }
}

}  // namespace
