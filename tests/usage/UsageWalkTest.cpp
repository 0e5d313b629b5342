/*
 * Checks how log files under the project folders become a time-ordered list of usage entries.
 * Lines sharing an instant are summed across files, and a repeated walk must notice appended lines
 * and removed files even though each file keeps the same modification time.
 */
#include "usage/UsageTrackerController.h"

#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace usage;

namespace {

// The timestamp has whole seconds only, so a time with a fraction would not come back equal.
std::string usageLine(platform::Date at, std::int64_t inputTokens) {
  return R"({"timestamp":")" + platform::DateFormat::format(at, "yyyy-MM-dd'T'HH:mm:ss'Z'", "UTC") +
         R"(","message":{"model":"claude-sonnet-4","usage":{"input_tokens":)" + std::to_string(inputTokens) + "}}}\n";
}

class UsageWalkTest : public testsupport::WorldTest {
 protected:
  std::string writeLog(const std::string& name, const std::string& contents) {
    const std::string path = writeFile(".claude/projects/" + name, contents);
    date(path);
    return path;
  }
  // Every log carries the same date, so a change shows only in its length.
  void date(const std::string& path) const {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(platform::unixTimeFromDate(now - 60));
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  // Rounded down to a whole second so that entry times survive the text format and compare
  // exactly.
  const platform::Date now = std::floor(platform::Clock::now());
};

TEST_F(UsageWalkTest, LinesOfOneInstantAreOneEntryAndARescanSeesEveryChange) {
  const platform::Date at = now - 600;
  const std::string a = writeLog("p/a.jsonl", usageLine(at, 100) + usageLine(at - 60, 1));
  writeLog("q/b.jsonl", usageLine(at, 20));
  const auto walk = UsageTrackerController::collectEntries(now - 3600);
  const auto first = walk.toVector();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].timestamp, at - 60);
  // 100 from the first file and 20 from the second, both at the same instant.
  EXPECT_EQ(first[1].tokens.input, 120);
  EXPECT_EQ(first[1].units, 120);
  EXPECT_EQ(first[1].lines, 2);

  EXPECT_EQ(UsageTrackerController::collectEntries(now - 3600), walk);

  // A line appended under the same date is seen, and so is a file gone.
  ASSERT_TRUE(platform::Files::append(a, usageLine(at - 30, 5), 0644).has_value());
  // Appending moved the modification time; setting it back leaves the length as the only sign of
  // change.
  date(a);
  const auto grown = UsageTrackerController::collectEntries(now - 3600).toVector();
  ASSERT_EQ(grown.size(), 3u);
  EXPECT_EQ(grown[1].tokens.input, 5);
  ASSERT_TRUE(platform::Files::remove(a).has_value());
  const auto left = UsageTrackerController::collectEntries(now - 3600).toVector();
  ASSERT_EQ(left.size(), 1u);
  // The merged entry loses the removed file's share and falls from two lines to one.
  EXPECT_EQ(left[0].lines, 1);
}

}  // namespace
