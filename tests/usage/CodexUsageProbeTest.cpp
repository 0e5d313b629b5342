#include "usage/CodexUsageProbe.h"

#include "platform/Paths.h"
#include "tests/support/TestWorld.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace usage;

namespace {

constexpr std::size_t kTwoMiB = 2 * 1024 * 1024;

std::string reading(double percent, const std::string& limitId = "codex") {
  return R"({"timestamp":"2025-09-01T10:00:00Z","payload":{"type":"token_count","rate_limits":{"limit_id":")" + limitId +
         R"(","primary":{"used_percent":)" + std::to_string(percent) + R"(,"window_minutes":300}}}})";
}

// Lines that are no reading, up to exactly `bytes` bytes with their line feeds.
std::string filler(std::size_t bytes) {
  std::string out;
  const std::string line = R"({"type":"response_item","payload":{"type":"message","text":")" + std::string(200, 'x') + "\"}}\n";
  while (out.size() + line.size() <= bytes) out += line;
  const std::size_t left = bytes - out.size();
  if (left > 0) out += std::string(left - 1, ' ') + "\n";
  return out;
}

class CodexUsageProbeTest : public testsupport::WorldTest {
 protected:
  // Writes a log and gives it a modification time (seconds since 1970).
  std::string log(const std::string& relative, const std::string& contents, double modified) {
    const std::string path = writeFile(".codex/sessions/" + relative, contents);
    const timespec times[2] = {{static_cast<time_t>(modified), 0}, {static_cast<time_t>(modified), 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  }
};

TEST_F(CodexUsageProbeTest, NoFolderOrNoLogsMeansNoReading) {
  EXPECT_EQ(CodexUsageProbe::read(), std::nullopt);
  log("2025/09/01/notes.txt", reading(5) + "\n", 1000);
  EXPECT_EQ(CodexUsageProbe::read(), std::nullopt);
}

TEST_F(CodexUsageProbeTest, TheNewestLogWithAReadingGivesItWithItsDate) {
  log("2025/09/01/rollout-a.jsonl", reading(11) + "\n", 1000);
  log("2025/09/02/rollout-b.jsonl", reading(22) + "\n" + reading(23, "other") + "\n", 3000);
  // Newer, but only reserved families: the next newest is read.
  log("2025/09/03/rollout-c.jsonl", reading(33, "base_model_inference") + "\n", 5000);
  // Not session logs, or hidden.
  log("2025/09/03/rollout-d.json", reading(44) + "\n", 6000);
  log("2025/09/03/session-e.jsonl", reading(55) + "\n", 6000);
  log(".archive/rollout-f.jsonl", reading(66) + "\n", 7000);
  log("2025/09/03/.rollout-g.jsonl", reading(77) + "\n", 7000);

  const auto result = CodexUsageProbe::read();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->usage.primaryPercent, 22);
  EXPECT_EQ(result->usage.limitId, "codex");
  EXPECT_EQ(result->usage.asOf, platform::dateFromUnixTime(1756720800));
  EXPECT_EQ(result->fileModified, platform::dateFromUnixTime(3000));
}

TEST_F(CodexUsageProbeTest, OnlyTheTwelveNewestLogsAreRead) {
  log("old/rollout-oldest.jsonl", reading(9) + "\n", 100);
  for (int i = 0; i < 12; ++i) log("new/rollout-" + std::to_string(i) + ".jsonl", filler(1000), 1000 + i);
  EXPECT_EQ(CodexUsageProbe::read(), std::nullopt);

  // One of the twelve is pushed out by an older date: the reading is in reach again.
  log("new/rollout-0.jsonl", filler(1000), 50);
  const auto result = CodexUsageProbe::read();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->usage.primaryPercent, 9);
}

TEST_F(CodexUsageProbeTest, OnlyTheLastTwoMebibytesAreReadAndACutLineIsDropped) {
  log("rollout-older.jsonl", reading(1) + "\n", 1000);

  // Exactly 2 MiB: read whole, first line included.
  const std::string whole = reading(2) + "\n";
  log("rollout-newer.jsonl", whole + filler(kTwoMiB - whole.size()), 2000);
  auto result = CodexUsageProbe::read();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->usage.primaryPercent, 2);

  // One byte more: the reading line is cut at its start and dropped, so the older log answers.
  log("rollout-newer.jsonl", "x" + whole + filler(kTwoMiB - whole.size()), 2000);
  result = CodexUsageProbe::read();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->usage.primaryPercent, 1);

  // A reading wholly inside the last 2 MiB of a longer log is found.
  log("rollout-newer.jsonl", filler(kTwoMiB) + reading(3) + "\n" + filler(10000), 2000);
  result = CodexUsageProbe::read();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->usage.primaryPercent, 3);
}

TEST_F(CodexUsageProbeTest, ALogThatIsNotUtf8IsPassedOver) {
  log("rollout-older.jsonl", reading(1) + "\n", 1000);
  log("rollout-newer.jsonl", reading(2) + "\n\xff\xfe\n", 2000);
  const auto result = CodexUsageProbe::read();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->usage.primaryPercent, 1);
}

}  // namespace
