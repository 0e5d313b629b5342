#include "usage/PackedUsageEntries.h"

#include "platform/Paths.h"
#include "tests/support/TestWorld.h"
#include "usage/ISOParser.h"
#include "usage/UsageEntryList.h"
#include "usage/UsageLogCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace usage;

namespace {

using Item = PackedUsageEntries::Item;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::vector<Item> unpacked(const PackedUsageEntries& pack) {
  std::vector<Item> out;
  PackedUsageEntries::Reader reader(pack);
  for (Item item; reader.next(item);) out.push_back(item);
  return out;
}

bool same(const std::vector<Item>& a, const std::vector<Item>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].offset != b[i].offset || !(a[i].entry == b[i].entry)) return false;
  }
  return true;
}

// Steady runs the guesses get right, broken by every awkward value a log can hold: units that
// are not the tokens' own, negative and extreme counts, odd instants, models coming and going.
std::vector<Item> awkwardItems() {
  std::vector<Item> items;
  std::uint64_t offset = 0;
  auto add = [&](std::uint64_t gap, platform::Date at, std::int64_t units, TokenBreakdown tokens, ModelName model) {
    offset += gap;
    items.push_back({offset, UsageEntry{at, units, tokens, model}});
  };
  for (int i = 0; i < 50; ++i) add(200, 1000.0 + i, 110 + i, {100 + i, 10, 0, 0}, "m");
  add(1, -0.25, 7, {0, 0, 0, 0}, std::nullopt);
  add(3, 1e9 + 0.123456789, kMax, {kMax, kMax, kMin, kMax}, "m");
  add(std::uint64_t{1} << 62, -1e12, kMin, {kMin, -5, 3, kMin}, "another");
  add(5, 0.0, 1, {0, 0, 0, 10}, "");
  for (int i = 0; i < 20; ++i) add(97, 5e8 - i * 0.001, 3 + i, {1, 2, 0, 0}, i % 3 == 0 ? ModelName("m") : ModelName("z"));
  return items;
}

TEST(PackedUsageEntriesTest, ReadsBackExactlyWhatWasPackedAndDropsByOffset) {
  const std::vector<Item> items = awkwardItems();
  PackedUsageEntries pack;
  for (const Item& item : items) pack.append(item.offset, item.entry);
  ASSERT_EQ(pack.size(), items.size());
  EXPECT_TRUE(same(unpacked(pack), items));

  // Dropping through an offset keeps the items above it, and more can be packed after.
  for (const std::size_t keepFrom : {std::size_t{0}, std::size_t{1}, std::size_t{50}, std::size_t{52}, items.size()}) {
    PackedUsageEntries trimmed = pack;
    trimmed.dropThrough(keepFrom == 0 ? 0 : items[keepFrom - 1].offset);
    std::vector<Item> rest(items.begin() + static_cast<std::ptrdiff_t>(keepFrom), items.end());
    const Item later{items.back().offset + 10, UsageEntry{42, 5, {5, 0, 0, 0}, "m"}};
    trimmed.append(later.offset, later.entry);
    rest.push_back(later);
    EXPECT_TRUE(same(unpacked(trimmed), rest)) << "kept from " << keepFrom;
  }
}

// The merge walks a list whose times rise without checking its order, so a pack may claim
// rising times only when every entry, the unterminated line's too, is later than the one before;
// and it cuts lists into stretches of time only when no time is earlier than the one before.
TEST(PackedUsageEntriesTest, TellsWhetherTimesRise) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<platform::Date> committed;
    std::optional<platform::Date> fragment;
    bool rise;
    bool neverFall;
  };
  const Case cases[] = {
      {"empty", {}, std::nullopt, true, true},
      {"a fragment alone", {}, 5.0, true, true},
      {"rising", {1, 2, 3.5}, std::nullopt, true, true},
      {"rising into the fragment", {1, 2}, 2.001, true, true},
      {"one instant twice", {1, 2, 2, 3}, std::nullopt, false, true},
      {"a step back", {1, 3, 2, 4}, std::nullopt, false, false},
      {"the fragment at the last instant", {1, 2}, 2.0, false, true},
      {"the fragment earlier", {1, 2}, 1.5, false, false},
      {"a time that is no number", {1, nan, 3}, std::nullopt, false, false},
      {"a first time that is no number", {nan}, std::nullopt, true, false},
      {"a fragment that is no number", {1, 2}, nan, false, false},
  };
  for (const Case& c : cases) {
    auto pack = std::make_shared<PackedUsageEntries>();
    std::uint64_t offset = 0;
    for (const platform::Date at : c.committed) pack->append(offset += 10, UsageEntry{at, 1, {1, 0, 0, 0}, "m"});
    std::optional<UsageEntry> fragment;
    if (c.fragment) fragment = UsageEntry{*c.fragment, 1, {1, 0, 0, 0}, "m"};
    EXPECT_EQ(UsageEntryList(pack, fragment).timesRise(), c.rise) << c.name;
    EXPECT_EQ(UsageEntryList(pack, fragment).timesNeverFall(), c.neverFall) << c.name;
  }
  // Dropping the entries that stepped back leaves a pack whose times rise.
  PackedUsageEntries pack;
  pack.append(10, UsageEntry{5, 1, {1, 0, 0, 0}, "m"});
  pack.append(20, UsageEntry{4, 1, {1, 0, 0, 0}, "m"});
  pack.append(30, UsageEntry{6, 1, {1, 0, 0, 0}, "m"});
  EXPECT_FALSE(pack.timesRise());
  EXPECT_FALSE(pack.timesNeverFall());
  pack.dropThrough(20);
  EXPECT_TRUE(pack.timesRise());
  EXPECT_TRUE(pack.timesNeverFall());
  EXPECT_EQ(pack.lastTimestamp(), 6);
}

class PackedLogTest : public testsupport::WorldTest {};

// A log of steady lines, a second apart, each `pad` bytes longer than it needs to be.
std::string steadyLog(int count, std::size_t pad) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    char line[256];
    std::snprintf(line, sizeof line,
                  R"({"timestamp":"2025-03-01T%02d:%02d:%02d.000Z","message":{"model":"claude-sonnet-4-5","usage":)"
                  R"({"input_tokens":%d,"output_tokens":%d,"cache_read_input_tokens":%d}},"pad":")",
                  i / 3600 % 24, i / 60 % 60, i % 60, 100 + i % 900, 20 + i % 300, i % 5000);
    out += line + std::string(pad, 'x') + "\"}\n";
  }
  return out;
}

TEST_F(PackedLogTest, WhatTheCacheKeepsDoesNotGrowWithTheBytesRead) {
  constexpr int kLines = 20000;
  std::size_t kept[2] = {};
  std::uint64_t read[2] = {};
  for (const std::size_t pad : {std::size_t{0}, std::size_t{2000}}) {
    const std::string path = writeFile(".claude/projects/p/steady" + std::to_string(pad) + ".jsonl", steadyLog(kLines, pad));
    UsageLogCache cache;
    const ISOParser iso;
    EXPECT_EQ(cache.entries(path, 1, std::uint64_t{1} << 30, iso).size(), std::size_t{kLines});
    kept[pad == 0 ? 0 : 1] = cache.packedBytesForTesting();
    read[pad == 0 ? 0 : 1] = cache.bytesRead();
  }
  EXPECT_GT(read[1], 10 * read[0]);
  // Entries are kept, not the bytes they came from: a few bytes a line, however long it is.
  EXPECT_LE(kept[1], kept[0] + 64);
  EXPECT_LE(kept[0], std::size_t{kLines} * 3);
}

}  // namespace
