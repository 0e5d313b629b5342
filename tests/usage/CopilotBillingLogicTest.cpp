#include "usage/CopilotBillingLogic.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace usage;
using namespace usage::CopilotBillingLogic;
using B = CopilotBillingOutcome;
using E = CopilotEndpointOutcome;

namespace {

TEST(CopilotBillingLogic, MergeTakesTheFirstRuleThatApplies) {
  CopilotUsageItem one;
  one.sku = "one";
  const struct {
    std::vector<std::pair<std::string, E>> outcomes;
    B expected;
  } cases[] = {
      {{}, {B::Failed{}}},
      {{{"a", {E::Items{}}}, {"b", {E::Items{{one}}}}}, {B::Usage{{one}, "b"}}},
      // Items win over a refusal; a refusal over a throttle.
      {{{"a", {E::Auth{403}}}, {"b", {E::Items{{one}}}}}, {B::Usage{{one}, "b"}}},
      {{{"a", {E::RateLimited{30}}}, {"b", {E::Auth{404}}}, {"c", {E::Auth{401}}}}, {B::AuthFailure{404}}},
      // The largest known wait; none when no throttle named one.
      {{{"a", {E::RateLimited{30}}}, {"b", {E::RateLimited{std::nullopt}}}, {"c", {E::RateLimited{90}}}}, {B::RateLimited{90}}},
      {{{"a", {E::RateLimited{std::nullopt}}}, {"b", {E::Malformed{}}}}, {B::RateLimited{std::nullopt}}},
      {{{"a", {E::Items{}}}, {"b", {E::Transport{}}}}, {B::Failed{}}},
      {{{"a", {E::Items{}}}, {"b", {E::Items{}}}}, {B::NoUsage{}}},
  };
  for (const auto& c : cases) EXPECT_EQ(mergeCopilotOutcomes(c.outcomes), c.expected) << c.outcomes.size();
}

TEST(CopilotBillingLogic, TheWaitGitHubAsksForIsReadCarefully) {
  constexpr platform::Date now = 1000;
  const std::string future = std::to_string(static_cast<long long>(platform::unixTimeFromDate(now)) + 45);
  const struct {
    std::optional<std::string> retryAfter;
    std::optional<std::string> reset;
    std::optional<double> expected;
  } cases[] = {
      {"120", std::nullopt, 120},       {" 2.5 ", std::nullopt, 2.5},     {"0", future, 45},
      {"-1", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt}, {"1e12", std::nullopt, 3600},
      {"12abc", std::nullopt, std::nullopt}, {std::nullopt, "1e400", std::nullopt}, {std::nullopt, "99999999999", 3600},
  };
  for (const auto& c : cases) EXPECT_EQ(retryAfterSeconds(c.retryAfter, c.reset, now), c.expected) << c.retryAfter.value_or("-");
}

TEST(CopilotBillingLogic, AReportWritesAllElevenKeysAndReadsBack) {
  CopilotUsageItem item{"p", "s", "m", "u", 1, 2, 3, 4, 5, 6, 7};
  const CopilotUsageResponse response{{item}};
  const auto json = nlohmann::json::parse(response.toJSON());
  EXPECT_EQ(json["usageItems"][0].size(), 11u);
  EXPECT_EQ(CopilotUsageResponse::fromJSON(response.toJSON()), response);
  EXPECT_EQ(CopilotUsageResponse::fromJSON(R"({"usageItems":null,"other":1})"), CopilotUsageResponse{});
  for (const char* bad : {R"([])", R"({"usageItems":{}})", R"({"usageItems":[1]})", R"({"usageItems":[{"sku":3}]})"}) {
    EXPECT_EQ(CopilotUsageResponse::fromJSON(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(classifyCopilotEndpoint(std::nullopt, "{}", std::nullopt), E{E::Transport{}});
  EXPECT_EQ(classifyCopilotEndpoint(200, std::nullopt, std::nullopt), E{E::Malformed{}});
  EXPECT_EQ(classifyCopilotEndpoint(429, "{}", 7), E{E::RateLimited{7}});
}

}  // namespace
