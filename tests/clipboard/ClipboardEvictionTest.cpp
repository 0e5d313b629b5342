#include "clipboard/ClipboardEviction.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "tests/clipboard/ClipboardTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace clipboardtest {
namespace {

using ::testing::ElementsAre;

constexpr std::int64_t kKB = 1024;
constexpr std::int64_t kMB = 1024 * 1024;

TEST(ClipboardEvictionLogicTest, TheByteWalkKeepsTheNewestAndStopsAtTheFirstMisfit) {
  using Items = std::vector<std::pair<int, std::int64_t>>;
  struct Case {
    const char* name;
    Items items;
    std::int64_t maxBytes;
    std::set<int> kept;
  };
  const Case cases[] = {
      {"walk stops at the second", {{1, 600 * kKB}, {2, 500 * kKB}, {3, 10 * kKB}}, kMB, {1}},
      {"newest too big alone", {{1, 3 * kMB}, {2, 1}}, kMB, {1}},
      {"all fit", {{1, 10}, {2, 20}}, 30, {1, 2}},
      {"exactly full", {{1, 10}, {2, 20}, {3, 1}}, 30, {1, 2}},
      {"negative sizes count nothing", {{1, -50}, {2, 30}}, 30, {1, 2}},
      {"no cap", {{1, 3 * kMB}, {2, 3 * kMB}}, 0, {1, 2}},
      {"negative cap", {{1, 5}}, -1, {1}},
      {"nothing", {}, 10, {}},
      {"sums past 64 bits", {{1, std::numeric_limits<std::int64_t>::max()}, {2, 5}}, 100, {1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clipboardKeepWithinByteCap(c.items, c.maxBytes), c.kept) << c.name;
  }
  EXPECT_EQ(clipboardPathsByteSize({"/a/b", "/\u00E9"}), 4 + 3);
  EXPECT_EQ(ClipboardEvictionLogic::byteCap(0), 0);
  EXPECT_EQ(ClipboardEvictionLogic::byteCap(-3), 0);
  EXPECT_EQ(ClipboardEvictionLogic::byteCap(2), 2 * kMB);
  EXPECT_EQ(ClipboardEvictionLogic::byteCap(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max());
}

class ClipboardCapsTest : public ClipboardWorldTest {
 protected:
  static std::vector<std::string> texts(const ClipboardHistoryStore& store) {
    std::vector<std::string> out;
    for (const auto& entry : store.entries()) out.push_back(entry.kind == ClipboardKind::text ? entry.text : "<picture>");
    return out;
  }
};

TEST_F(ClipboardCapsTest, TheItemCapRanksByLastCopyAndLeavesPinsAndSnippetsOut) {
  ClipboardHistoryStore store(3);
  store.record("a", 10, std::nullopt);
  store.record("b", 20, std::nullopt);
  store.record("c", 30, std::nullopt);
  store.record("a", 40, std::nullopt);  // copied again: ranked by this copy, not by creation
  (void)store.addSnippet("snippet", 41);
  store.togglePin(store.entries()[1].id);  // c
  store.record("d", 50, std::nullopt);
  EXPECT_THAT(texts(store), ElementsAre("d", "snippet", "c", "b", "a"));  // three ordinary entries
  store.record("e", 60, std::nullopt);
  EXPECT_THAT(texts(store), ElementsAre("e", "d", "snippet", "c", "a"));
}

TEST_F(ClipboardCapsTest, EqualCopyTimesRankByStorageOrder) {
  ClipboardHistoryStore store(2);
  store.record("older", 10, std::nullopt);
  store.record("nearer", 10, std::nullopt);
  store.record("newest", 10, std::nullopt);
  EXPECT_THAT(texts(store), ElementsAre("newest", "nearer"));
}

TEST_F(ClipboardCapsTest, TheByteCapWalksNewestFirstAndDropsPicturesWithTheirFiles) {
  ClipboardHistoryStore store(1000);
  store.recordImage(png(1, 1, 7), "1×1", 1, std::nullopt);
  const std::string oldPicture = *store.entries()[0].imageFileName;
  store.record(std::string(10 * kKB, 'c'), 2, std::nullopt);
  store.record(std::string(500 * kKB, 'b'), 3, std::nullopt);
  store.record("pinned", 3.5, std::nullopt);
  store.togglePin(store.entries()[0].id);
  setSetting("settings.clipboardMaxMB", 1);
  store.record(std::string(600 * kKB, 'a'), 4, std::nullopt);
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.entries()[0].text.size(), static_cast<std::size_t>(600 * kKB));
  EXPECT_EQ(store.entries()[1].text, "pinned");
  EXPECT_FALSE(platform::Files::exists(imagePath(oldPicture)));

  // A 3 MB newest picture stays alone.
  std::string big = png(1, 1, 9);
  big.append(static_cast<std::size_t>(3 * kMB), '\0');  // bytes as given; only the file size counts here
  store.recordImage(big, "1×1", 5, std::nullopt);
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.entries()[0].kind, ClipboardKind::image);
  EXPECT_EQ(store.entries()[1].text, "pinned");

  // Without a cap setting (or a negative one) only the item cap applies.
  for (const platform::Value& setting : {platform::Value(0), platform::Value(-4), platform::Value("lots")}) {
    setSetting("settings.clipboardMaxMB", setting);
    store.record(std::string(2 * kMB, 'x') + std::to_string(store.entries().size()), 6, std::nullopt);
  }
  EXPECT_EQ(store.entries().size(), 5u);
}

TEST_F(ClipboardCapsTest, DiskUsageCountsTheFileAndEveryPicture) {
  EXPECT_EQ(ClipboardHistoryStore::diskUsageBytes(), 0);
  ClipboardHistoryStore store(1000);
  store.record("text", 1, std::nullopt);
  const auto historySize = *platform::Files::size(historyPath());
  EXPECT_EQ(ClipboardHistoryStore::diskUsageBytes(), historySize);
  writeImage("stray.txt", std::string(100, 'x'));
  writeImage("A.png", std::string(50, 'y'));
  EXPECT_EQ(ClipboardHistoryStore::diskUsageBytes(), historySize + 150);
}

}  // namespace
}  // namespace clipboardtest
