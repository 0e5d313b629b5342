#include "usage/CodexMath.h"

#include "usage/ISOParser.h"

#include <gtest/gtest.h>

using namespace usage;
using namespace usage::CodexMath;

namespace {

const ISOParser kIso;

// A token_count line; `limits` is the rate_limits object's text.
std::string tokenCount(const std::string& limits, const std::string& timestamp = "2025-09-01T10:00:00.000Z") {
  return R"({"timestamp":")" + timestamp + R"(","type":"event_msg","payload":{"type":"token_count","info":null,"rate_limits":)" +
         limits + "}}";
}

std::string family(const std::string& id, double percent) {
  return tokenCount(R"({"limit_id":")" + id + R"(","primary":{"used_percent":)" + std::to_string(percent) + "}}");
}

TEST(CodexLine, ReadsAFullTokenCountLine) {
  const auto usage = parseCodexLine(
      tokenCount(R"({"primary":{"used_percent":12.5,"window_minutes":300,"resets_at":1756720800},)"
                 R"("secondary":{"used_percent":40,"window_minutes":10080,"resets_at":"2025-09-05T00:00:00Z"},)"
                 R"("plan_type":"plus","limit_id":"codex","limit_name":"Codex"})"),
      kIso);
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->primaryPercent, 12.5);
  EXPECT_EQ(usage->primaryWindowMinutes, 300);
  EXPECT_EQ(usage->primaryResetsAt, platform::dateFromUnixTime(1756720800));
  EXPECT_EQ(usage->secondaryPercent, 40);
  EXPECT_EQ(usage->secondaryWindowMinutes, 10080);
  EXPECT_EQ(usage->secondaryResetsAt, kIso.date("2025-09-05T00:00:00Z"));
  EXPECT_EQ(usage->planType, "plus");
  EXPECT_EQ(usage->limitId, "codex");
  EXPECT_EQ(usage->limitName, "Codex");
  EXPECT_EQ(usage->asOf, kIso.date("2025-09-01T10:00:00.000Z"));
}

TEST(CodexLine, MissingPartsAndLinesThatAreNoReading) {
  const auto bare = parseCodexLine(tokenCount(R"({"primary":{"used_percent":150.5,"window_minutes":"300"}})", "noon"), kIso);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->primaryPercent, 150.5);  // as reported
  EXPECT_EQ(bare->primaryWindowMinutes, 0);
  EXPECT_EQ(bare->secondaryPercent, 0);
  EXPECT_EQ(bare->secondaryWindowMinutes, 0);
  EXPECT_EQ(bare->secondaryResetsAt, std::nullopt);
  EXPECT_EQ(bare->asOf, std::nullopt);
  EXPECT_EQ(bare->limitId, std::nullopt);

  const std::string noReading[] = {
      tokenCount(R"({"primary":{"window_minutes":300}})"),
      tokenCount(R"({"primary":{"used_percent":"12"}})"),
      tokenCount(R"({"primary":{"used_percent":true}})"),
      tokenCount(R"({"primary":[]})"),
      tokenCount(R"({"secondary":{"used_percent":1}})"),
      tokenCount("null"),
      R"({"payload":{"type":"agent_message","rate_limits":{"primary":{"used_percent":1}}}})",
      R"({"payload":"token_count"})",
      "[1]",
      "not json",
      "",
  };
  for (const auto& line : noReading) EXPECT_EQ(parseCodexLine(line, kIso), std::nullopt) << line;
}

TEST(CodexResetDate, NumbersDigitStringsAndTimeStamps) {
  const auto moment = platform::dateFromUnixTime(1756720800);
  EXPECT_EQ(codexResetDate(1756720800.0, kIso), moment);
  EXPECT_EQ(codexResetDate(std::string("1756720800"), kIso), moment);
  EXPECT_EQ(codexResetDate(std::string("1756720800.5"), kIso), moment + 0.5);
  EXPECT_EQ(codexResetDate(std::string("2025-09-01T10:00:00Z"), kIso), moment);
  EXPECT_EQ(codexResetDate(std::string("2025-09-01T10:00:00.250Z"), kIso), moment + 0.25);
  EXPECT_EQ(codexResetDate(std::string("soon"), kIso), std::nullopt);
  EXPECT_EQ(codexResetDate(std::string("nan"), kIso), std::nullopt);
  EXPECT_EQ(codexResetDate(std::monostate{}, kIso), std::nullopt);
}

TEST(CodexLatest, PrefersTheNewestCodexReadingAndSkipsReservedFamilies) {
  const std::string olderCodex = family("codex", 10);
  const std::string newerOther = family("codex_other", 20);
  const std::string inference = family("base_model_inference", 30);
  const std::string reserve = tokenCount(R"({"limit_name":"gpt-reserve","primary":{"used_percent":40}})");
  const std::string anonymous = tokenCount(R"({"primary":{"used_percent":50}})");

  auto latest = [](std::vector<std::string> lines) {
    std::vector<std::string_view> views(lines.begin(), lines.end());
    auto usage = latestCodexUsage(views, kIso);
    return usage ? std::optional<double>(usage->primaryPercent) : std::nullopt;
  };
  EXPECT_EQ(latest({olderCodex, newerOther, "garbage"}), 10);
  EXPECT_EQ(latest({anonymous, newerOther}), 20);
  EXPECT_EQ(latest({newerOther, anonymous}), 50);
  EXPECT_EQ(latest({inference, reserve}), std::nullopt);
  EXPECT_EQ(latest({anonymous, inference, reserve}), 50);
  EXPECT_EQ(latest({family("codex", 1), family("codex", 2)}), 2);
  EXPECT_EQ(latest({}), std::nullopt);
  // A type written with escapes is still a token count.
  EXPECT_EQ(latest({R"({"payload":{"type":"token\u005fcount","rate_limits":{"primary":{"used_percent":7}}}})"}), 7);
}

TEST(CodexLive, ReadsTheAnswerObject) {
  const auto usage = codexLiveUsage(
      R"({"plan_type":"pro","rate_limit":{"primary_window":{"used_percent":5,"limit_window_seconds":18000,"reset_at":1756720800},)"
      R"("secondary_window":{"used_percent":60.5,"limit_window_seconds":604800,"reset_at":"1756720800"}}})",
      kIso, 123.0);
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->primaryPercent, 5);
  EXPECT_EQ(usage->primaryWindowMinutes, 300);
  EXPECT_EQ(usage->secondaryPercent, 60.5);
  EXPECT_EQ(usage->secondaryWindowMinutes, 10080);
  EXPECT_EQ(usage->secondaryResetsAt, platform::dateFromUnixTime(1756720800));
  EXPECT_EQ(usage->planType, "pro");
  EXPECT_EQ(usage->asOf, 123.0);
  EXPECT_EQ(usage->limitId, "codex");
  EXPECT_EQ(usage->limitName, std::nullopt);

  const auto secondaryOnly =
      codexLiveUsage(R"({"rate_limit":{"primary_window":{"limit_window_seconds":18000},"secondary_window":{"used_percent":3,"limit_window_seconds":119}}})",
                     kIso, std::nullopt);
  ASSERT_TRUE(secondaryOnly);
  EXPECT_EQ(secondaryOnly->primaryPercent, 0);
  EXPECT_EQ(secondaryOnly->primaryWindowMinutes, 0);
  EXPECT_EQ(secondaryOnly->secondaryWindowMinutes, 1);

  for (const char* answer : {R"({"rate_limit":{}})", R"({"rate_limit":null})", "{}", "[]", "nope"}) {
    EXPECT_EQ(codexLiveUsage(answer, kIso, std::nullopt), std::nullopt) << answer;
  }
}

TEST(CodexLive, BankedResets) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {R"({"rate_limit_reset_credits":{"available_count":3}})", 3},
      {R"({"rate_limit_reset_credits":{"available_count":"12"}})", 12},
      {R"({"rate_limit_reset_credits":{"available_count":"+4"}})", 4},
      {R"({"rate_limit_reset_credits":{"available_count":"-2"}})", -2},
      {R"({"rate_limit_reset_credits":{"available_count":"+-2"}})", std::nullopt},
      {R"({"rate_limit_reset_credits":{"available_count":"1.5"}})", std::nullopt},
      {R"({"rate_limit_reset_credits":{"available_count":" 3"}})", std::nullopt},
      {R"({"rate_limit_reset_credits":{"available_count":"99999999999999999999"}})", std::nullopt},
      {R"({"rate_limit_reset_credits":{"available_count":2.5}})", std::nullopt},
      {R"({"rate_limit_reset_credits":{"available_count":null}})", std::nullopt},
      {R"({"rate_limit_reset_credits":5})", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& [answer, count] : cases) EXPECT_EQ(codexResetsAvailable(answer), count) << answer;
}

TEST(CodexWindows, PresentWindowsLabelsAndDurations) {
  const std::vector<CodexWindow> windows{{10080, 40, 1.0}, {300, 10, 2.0}, {300, 99, 3.0}, {0, 5, std::nullopt}, {-5, 5, std::nullopt}};
  EXPECT_EQ(codexPresentWindows(windows), (std::vector<CodexWindow>{{300, 10, 2.0}, {10080, 40, 1.0}}));
  EXPECT_TRUE(codexPresentWindows({}).empty());

  const std::tuple<int, const char*, const char*> labels[] = {
      {300, "CODEX 5H", "chevron.left.forwardslash.chevron.right"},
      {10080, "CODEX WK", "calendar"},
      {45, "CODEX 45M", "clock"},
      {59, "CODEX 59M", "clock"},
      {60, "CODEX 1H", "clock"},
      {150, "CODEX 2H", "clock"},
      {1440, "CODEX 24H", "clock"},
  };
  for (const auto& [minutes, label, symbol] : labels) {
    EXPECT_EQ(codexCardLabel(minutes).label, label);
    EXPECT_EQ(codexCardLabel(minutes).symbol, symbol);
  }

  const std::pair<double, const char*> durations[] = {
      {86399, "23h 59m"}, {86400, "1d 0h"}, {2 * 86400 + 5 * 3600 + 59, "2d 5h"}, {59, "0m"}, {0, "0m"},
      {-30, "0m"},        {3599, "59m"},    {3600, "1h 0m"},                      {3 * 3600 + 7 * 60, "3h 7m"},
  };
  for (const auto& [seconds, text] : durations) EXPECT_EQ(compactDaysHours(seconds), text) << seconds;
}

}  // namespace
