#include "usage/UsageEntryMerge.h"

#include "platform/Calendar.h"
#include "usage/UsageBreakdownMath.h"
#include "usage/UsageEntryList.h"
#include "usage/UsageHistorySnapshot.h"
#include "usage/UsageLine.h"
#include "usage/UsageMath.h"
#include "usage/WeeklyCalibrationConfig.h"
#include "usage/WeeklyCapMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <utility>
#include <vector>

using namespace usage;

namespace {

enum class LastLine { ended, unterminated };

// With an unterminated last line, the last entry is the list's fragment instead of packed.
UsageEntryList listOf(const std::vector<UsageEntry>& entries, LastLine last = LastLine::ended) {
  const bool fragment = last == LastLine::unterminated && !entries.empty();
  auto pack = std::make_shared<PackedUsageEntries>();
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i + (fragment ? 1 : 0) < entries.size(); ++i) pack->append(offset += 100, entries[i]);
  return UsageEntryList(std::move(pack), fragment ? std::optional(entries.back()) : std::nullopt);
}

// Several logs over a few days whose lines often share an instant, within a log and across
// logs, with one model or another or none.
std::vector<std::vector<UsageEntry>> logs() {
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const ModelName models[] = {"claude-opus-4-1", "claude-sonnet-4-5", std::nullopt};
  std::vector<std::vector<UsageEntry>> out(4);
  for (auto& log : out) {
    for (int i = 0; i < 400; ++i) {
      const platform::Date at = 800'000'000.0 + pick(60) * 5400.0 + pick(3) * 0.5;
      const TokenBreakdown tokens{pick(900), pick(300), pick(50), pick(5000)};
      log.push_back(UsageEntry{at, tokens.input + tokens.output + tokens.cacheCreation + tokens.cacheRead / 10, tokens,
                               models[pick(3)]});
    }
  }
  return out;
}

TEST(UsageEntryMergeTest, MergedEntriesGiveEverySumTheLinesGive) {
  const auto perLog = logs();
  std::vector<UsageEntryList> lists;
  std::vector<UsageEntry> lines;
  for (const auto& log : perLog) {
    lists.push_back(listOf(log));
    lines.insert(lines.end(), log.begin(), log.end());
  }
  // The sums below walk the packed entries as the tracker does; the checks read them plainly.
  const SharedUsageEntries walk = UsageEntryMerge::merged(lists);
  const std::vector<UsageEntry> merged = walk.toVector();

  std::int64_t count = 0;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    count += merged[i].lines;
    if (i > 0) {
      EXPECT_LE(merged[i - 1].timestamp, merged[i].timestamp);
      if (merged[i - 1].timestamp == merged[i].timestamp) {
        EXPECT_NE(merged[i - 1].model, merged[i].model);
      }
    }
  }
  EXPECT_EQ(count, static_cast<std::int64_t>(lines.size()));
  EXPECT_LT(merged.size(), lines.size() / 2);

  EXPECT_EQ(UsageMath::sessionBlocks(walk, 5), UsageMath::sessionBlocks(lines, 5));
  const platform::Calendar calendar("Asia/Kolkata");
  // Ranges that start on an instant many lines share (and, for a day, end on one too).
  const platform::Date shared = 800'000'000.0 + 30 * 5400.0 + 0.5;
  for (const double window : {86'400.0, 259'200.0, 2'592'000.0}) {
    for (const UsageBucket bucket : {UsageBucket::hours(3), UsageBucket::calendarDay()}) {
      EXPECT_EQ(UsageBreakdownMath::usageBreakdown(walk, shared + window, window, bucket, calendar),
                UsageBreakdownMath::usageBreakdown(lines, shared + window, window, bucket, calendar));
    }
  }
  std::vector<UsageHistorySnapshot> readings;
  for (int i = 0; i < 40; ++i) {
    UsageHistorySnapshot reading;
    reading.at = 800'000'000.0 + i * 8100.0;
    reading.weeklyAllPercent = 10 + i * 2;
    reading.weeklyResetAt = 800'000'000.0 + 7 * 86400.0;
    readings.push_back(reading);
  }
  const auto config = WeeklyCalibrationConfig::defaults();
  EXPECT_EQ(WeeklyCapMath::weeklyCapObservations(walk, readings, config),
            WeeklyCapMath::weeklyCapObservations(lines, readings, config));
}

// The merge as a table from instant and model to a sum, filled list by list and line by line,
// then sorted: a plain re-computation to hold the merge to, entry for entry.
std::vector<UsageEntry> mergedByTable(const std::vector<std::vector<UsageEntry>>& perLog) {
  std::vector<UsageEntry> out;
  std::map<std::pair<std::uint64_t, std::optional<std::string>>, std::size_t> slots;
  for (const auto& log : perLog) {
    for (const UsageEntry& entry : log) {
      const auto key = std::pair{std::bit_cast<std::uint64_t>(entry.timestamp),
                                 static_cast<const std::optional<std::string>&>(entry.model)};
      const auto [slot, added] = slots.emplace(key, out.size());
      if (added) {
        out.push_back(entry);
        continue;
      }
      UsageEntry& sum = out[slot->second];
      sum.units = CountMath::add(sum.units, entry.units);
      sum.tokens += entry.tokens;
      sum.lines = CountMath::add(sum.lines, entry.lines);
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const UsageEntry& a, const UsageEntry& b) {
    if (a.timestamp != b.timestamp) return a.timestamp < b.timestamp;
    return a.model < b.model;
  });
  return out;
}

struct Tree {
  const char* name;
  std::vector<std::vector<UsageEntry>> logs;
  LastLine last = LastLine::ended;
};

// Logs written in time order whose instants are all distinct, as heavy users' logs are: nothing merges.
std::vector<std::vector<UsageEntry>> uniqueInstants() {
  std::vector<std::vector<UsageEntry>> out(50);
  for (int i = 0; i < 20'000; ++i) {
    const TokenBreakdown tokens{100 + i % 900, 20 + i % 300, 0, i % 5000};
    out[static_cast<std::size_t>(i * 7919 % 50)].push_back(
        UsageEntry{800'000'000.0 + i * 0.25, usageUnits(tokens), tokens, "claude-sonnet-4-5"});
  }
  return out;
}

// Every log the same lines at the same instants, as copies of one session would be: nearly all merge,
// with ties between files and within a file, and sums that saturate, so the order of adding shows.
std::vector<std::vector<UsageEntry>> sharedInstants() {
  std::mt19937 random(11);
  const ModelName models[] = {"claude-opus-4-1", "claude-sonnet-4-5", "a-model", std::nullopt};
  std::vector<UsageEntry> one;
  for (int i = 0; i < 3'000; ++i) {
    TokenBreakdown tokens{static_cast<std::int64_t>(random() % 900), static_cast<std::int64_t>(random() % 300), 0,
                          static_cast<std::int64_t>(random() % 5000)};
    if (i % 97 == 0) tokens.input = std::numeric_limits<std::int64_t>::max() - 5;
    if (i % 89 == 0) tokens.output = -std::numeric_limits<std::int64_t>::max() + 3;
    one.push_back(UsageEntry{800'000'000.0 + (i / 3) * 2.0, usageUnits(tokens), tokens, models[random() % 4]});
  }
  std::vector<std::vector<UsageEntry>> out;
  for (int copy = 0; copy < 12; ++copy) {
    auto log = one;
    // A few files hold a line out of time order, as a log appended by two writers may.
    if (copy % 4 == 1) std::swap(log[10], log[2'000]);
    for (UsageEntry& entry : log) entry.tokens.cacheCreation = copy;
    out.push_back(std::move(log));
  }
  return out;
}

// Copies of one log written in time order, every instant in every copy: the stretches of time
// that workers merge apart meet at instants of the logs (the span is cut evenly, and 6,000
// seconds in steps of two have a line at every half, third and quarter), and every sum takes
// each file's line in order, sums that saturate among them.
std::vector<std::vector<UsageEntry>> risingCopies() {
  std::vector<std::vector<UsageEntry>> out(6);
  for (std::size_t copy = 0; copy < out.size(); ++copy) {
    for (int i = 0; i <= 3'000; ++i) {
      TokenBreakdown tokens{100 + i % 900, 20 + i % 300, static_cast<std::int64_t>(copy), i % 5000};
      if (i % 7 == 0) tokens.input = std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(copy);
      if (i % 5 == 0 && copy % 2 == 1) tokens.input = -std::numeric_limits<std::int64_t>::max() + 3;
      const ModelName model = i % 3 == 0 ? ModelName("claude-opus-4-1") : ModelName("claude-sonnet-4-5");
      out[copy].push_back(UsageEntry{800'000'000.0 + i * 2.0, usageUnits(tokens), tokens, model});
    }
  }
  return out;
}

// Copies of one log written in time order whose instants each hold several lines, models out of
// name order among them and a model twice: the times never fall but do not rise, each file is
// sorted within its instants, and the stretches' edges fall on shared instants as above.
std::vector<std::vector<UsageEntry>> repeatedInstantCopies() {
  const ModelName models[] = {"claude-sonnet-4-5", "claude-opus-4-1", "claude-sonnet-4-5", std::nullopt};
  std::vector<std::vector<UsageEntry>> out(5);
  for (std::size_t copy = 0; copy < out.size(); ++copy) {
    for (int i = 0; i <= 3'000; ++i) {
      for (int k = 0; k < 1 + (i + static_cast<int>(copy)) % 4; ++k) {
        TokenBreakdown tokens{100 + i % 900, 20 + k, static_cast<std::int64_t>(copy), i % 5000};
        if (i % 11 == 0) tokens.output = std::numeric_limits<std::int64_t>::max() - k;
        out[copy].push_back(UsageEntry{800'000'000.0 + i * 2.0, usageUnits(tokens), tokens, models[k]});
      }
    }
  }
  return out;
}

// Logs written newest first, over and over: no file is in time order, instants repeat within a
// file and across files, and each file is sorted apart before the merge.
std::vector<std::vector<UsageEntry>> newestFirst() {
  std::vector<std::vector<UsageEntry>> out(8);
  for (std::size_t file = 0; file < out.size(); ++file) {
    for (int i = 0; i < 5'000; ++i) {
      const TokenBreakdown tokens{100 + i % 900, 20 + i % 300, static_cast<std::int64_t>(file), i % 5000};
      const ModelName model = i % 7 == 0 ? ModelName("claude-opus-4-1") : ModelName("claude-sonnet-4-5");
      out[file].push_back(UsageEntry{800'000'000.0 - (i % 1'800), usageUnits(tokens), tokens, model});
    }
  }
  return out;
}

TEST(UsageEntryMergeTest, MergedEntriesAreThoseATableOfSumsGives) {
  const Tree trees[] = {
      {"lines sharing instants, out of order", logs()},
      {"distinct instants, nothing merges", uniqueInstants()},
      {"copies of one log, nearly all merge", sharedInstants()},
      {"copies of one log, out of order, each ending in an unterminated line", sharedInstants(), LastLine::unterminated},
      {"logs written newest first", newestFirst(), LastLine::unterminated},
      {"logs in time order, copies of one, every line merging across files", risingCopies()},
      {"logs in time order, copies of one, each ending in an unterminated line", risingCopies(), LastLine::unterminated},
      {"logs in time order, lines of one instant in each, models out of order", repeatedInstantCopies()},
      {"logs in time order, lines of one instant in each, unterminated", repeatedInstantCopies(), LastLine::unterminated},
      {"no logs", {}},
      {"empty logs", {{}, {}, {}}},
  };
  for (const Tree& tree : trees) {
    std::vector<UsageEntryList> lists;
    std::size_t lines = 0;
    for (const auto& log : tree.logs) {
      lists.push_back(listOf(log, tree.last));
      lines += log.size();
    }
    const auto expected = mergedByTable(tree.logs);
    // Logs whose times never fall are merged in stretches of time by several workers: the same entries.
    // Each stretch's walk is summed apart and the walks joined: the sums that take whole runs
    // of the joined walk give those of the entries.
    const platform::Calendar calendar("Asia/Kolkata");
    const platform::Date last = expected.empty() ? 0 : expected.back().timestamp;
    for (const int workers : {1, 2, 3, 4}) {
      const SharedUsageEntries walk = UsageEntryMerge::merged(lists, workers);
      const auto merged = walk.toVector();
      EXPECT_EQ(merged.size(), expected.size()) << tree.name << ", workers " << workers;
      EXPECT_TRUE(merged == expected) << tree.name << ", workers " << workers;
      EXPECT_EQ(walk.size(), expected.size()) << tree.name << ", workers " << workers;
      EXPECT_EQ(UsageMath::sessionBlocks(walk, 1), UsageMath::sessionBlocks(expected, 1)) << tree.name;
      EXPECT_EQ(UsageBreakdownMath::usageBreakdown(walk, last, 7'200, UsageBucket::hours(1), calendar),
                UsageBreakdownMath::usageBreakdown(expected, last, 7'200, UsageBucket::hours(1), calendar))
          << tree.name << ", workers " << workers;
    }
    const auto merged = UsageEntryMerge::merged(lists).toVector();
    if (std::string(tree.name).starts_with("distinct")) { EXPECT_EQ(merged.size(), lines); }
    if (std::string(tree.name).starts_with("copies")) { EXPECT_LT(merged.size() * 10, lines); }
  }
}

// Logs out of time order are taken a batch at a time, so their sorted copies are never all held
// at once: whatever the budget, the entries are those of the table of sums, and the copies held
// together stay within the budget and one log's copy.
TEST(UsageEntryMergeTest, OutOfOrderLogsMergeInBatchesWithinTheBudget) {
  // Newest-first logs interleaved with logs in time order, one of them ending unterminated.
  std::vector<std::vector<UsageEntry>> logs = newestFirst();
  const auto rising = risingCopies();
  logs.insert(logs.begin() + 3, rising.begin(), rising.begin() + std::min<std::size_t>(2, rising.size()));
  std::vector<UsageEntryList> lists;
  std::size_t largestCopy = 0;
  std::size_t allCopies = 0;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    lists.push_back(listOf(logs[i], i == 1 ? LastLine::unterminated : LastLine::ended));
    UsageEntryMerge::MergeCost alone;
    (void)UsageEntryMerge::merged(std::span(&lists.back(), 1), 1, UsageEntryMerge::kSortedCopyBudget, &alone);
    largestCopy = std::max(largestCopy, alone.mostSortedBytesHeld);
    allCopies += alone.mostSortedBytesHeld;
  }
  ASSERT_GT(largestCopy, 0u) << "the newest-first logs are sorted apart";
  const auto expected = mergedByTable(logs);

  struct Case {
    const char* name;
    std::size_t budget;
    int passesAtLeast;
  };
  const Case cases[] = {
      {"every copy at once", std::numeric_limits<std::size_t>::max(), 1},
      {"a copy at a time", 1, 8},
      {"two or three copies at a time", largestCopy * 2, 3},
  };
  for (const Case& c : cases) {
    UsageEntryMerge::MergeCost cost;
    const auto merged = UsageEntryMerge::merged(lists, 2, c.budget, &cost).toVector();
    EXPECT_TRUE(merged == expected) << c.name;
    EXPECT_GE(cost.passes, c.passesAtLeast) << c.name;
    if (c.budget < allCopies) {
      EXPECT_LT(cost.mostSortedBytesHeld, allCopies) << c.name;
      EXPECT_LE(cost.mostSortedBytesHeld, c.budget + largestCopy) << c.name;
    } else {
      EXPECT_EQ(cost.mostSortedBytesHeld, allCopies) << c.name;
      EXPECT_EQ(cost.passes, 1) << c.name;
    }
  }
}

}  // namespace
