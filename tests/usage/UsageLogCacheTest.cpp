#include "usage/UsageLogCache.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/TestWorld.h"
#include "tests/usage/ScanWidths.h"
#include "usage/ByteScan.h"
#include "usage/ISOParser.h"
#include "usage/UsageLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace usage;

namespace {

// A usage line whose input tokens identify it; `pad` makes it longer.
std::string usageLine(int id, const std::string& pad = "") {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "2025-03-01T%02d:%02d:%02dZ", (id / 3600) % 24, (id / 60) % 60, id % 60);
  return std::string(R"({"type":"assistant","timestamp":")") + stamp + R"(","message":{"model":"m","usage":{"input_tokens":)" +
         std::to_string(id) + R"(}},"pad":")" + pad + "\"}";
}

std::string noiseLine(const std::string& text = "hello") {
  return R"({"type":"user","timestamp":"2025-03-01T09:00:00Z","message":{"content":")" + text + "\"}}";
}

std::string lines(int from, int to) {
  std::string out;
  for (int id = from; id <= to; ++id) out += usageLine(id) + "\n";
  return out;
}

std::vector<std::int64_t> ids(const UsageEntryList& list) {
  std::vector<std::int64_t> out;
  for (const UsageEntry& entry : list) out.push_back(entry.tokens.input);
  return out;
}

std::vector<std::int64_t> range(int from, int to) {
  std::vector<std::int64_t> out;
  for (int id = from; id <= to; ++id) out.push_back(id);
  return out;
}

class UsageLogCacheTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    folder_ = platform::Paths::join(home(), ".claude/projects/-Users-me-project");
    ASSERT_TRUE(platform::Files::createFolders(folder_, 0700).has_value());
    path_ = platform::Paths::join(folder_, "session.jsonl");
  }

  // Writes through a new file renamed over the old one: a new inode.
  void replace(const std::string& bytes) { ASSERT_TRUE(platform::Files::writeAtomically(path_, bytes, 0644).has_value()); }
  // Rewrites the same file in place.
  void rewrite(const std::string& bytes) { rewrite(path_, bytes); }
  static void rewrite(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void append(const std::string& bytes) { ASSERT_TRUE(platform::Files::append(path_, bytes, 0644).has_value()); }
  void truncateTo(std::size_t size) { ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(size)), 0); }

  UsageEntryList read(platform::Date mtime, std::uint64_t maxBytes = 6'291'456) {
    return cache_.entries(path_, mtime, maxBytes, iso_);
  }
  // Bytes the cache reads for one call.
  std::uint64_t costOf(platform::Date mtime, std::uint64_t maxBytes = 6'291'456) {
    const std::uint64_t before = cache_.bytesRead();
    (void)read(mtime, maxBytes);
    return cache_.bytesRead() - before;
  }

  void parallelEqualsSerial();

  std::string folder_;
  std::string path_;
  UsageLogCache cache_;
  ISOParser iso_;
};

TEST_F(UsageLogCacheTest, AppendedLinesAreReadAloneAfterTheFirstRead) {
  const std::string first = lines(1, 10);
  replace(first);
  EXPECT_EQ(ids(read(100)), range(1, 10));
  EXPECT_EQ(cache_.bytesRead(), first.size() + 64);  // the whole file, then its head

  const std::string more = lines(11, 12);
  append(more);
  // The head again, the 64 check bytes before the old end, and the new bytes.
  EXPECT_EQ(costOf(101), 64 + 64 + more.size());
  EXPECT_EQ(ids(read(101)), range(1, 12));
}

TEST_F(UsageLogCacheTest, AnUnchangedFileReadsNoBytes) {
  replace(noiseLine() + "\n" + lines(1, 3));
  const UsageEntryList first = read(100);
  EXPECT_EQ(costOf(100), 0u);
  EXPECT_EQ(read(100), first);
  EXPECT_EQ(ids(first), range(1, 3));
}

TEST_F(UsageLogCacheTest, ChangesThatAreNotAppendsReadTheWholeFileAgain) {
  auto withFirst = [](std::int64_t first, std::vector<std::int64_t> rest) {
    rest.insert(rest.begin(), first);
    return rest;
  };
  auto withLast = [](std::vector<std::int64_t> rest, std::int64_t last) {
    rest.push_back(last);
    return rest;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::int64_t> expected;
    std::uint64_t verification = 0;  // bytes read to learn that it is not an append
  };
  const Case cases[] = {
      {"same length, new date", [this] { rewrite(lines(2, 10) + lines(1, 1)); }, withLast(range(2, 10), 1)},
      {"truncated", [this] { truncateTo(lines(1, 4).size()); }, range(1, 4)},
      {"replaced by another file", [this] { replace(lines(1, 10)); }, range(1, 10)},
      {"grown with a new head", [this] { rewrite(usageLine(99) + "\n" + lines(2, 11)); }, withFirst(99, range(2, 11)), 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rewrite(lines(1, 10));
    (void)read(1);
    c.change();
    const auto size = platform::Files::size(path_).value_or(0);
    EXPECT_EQ(costOf(2), static_cast<std::uint64_t>(size) + 64 + c.verification);
    EXPECT_EQ(ids(read(2)), c.expected);
    cache_.prune(1e12);
  }
}

TEST_F(UsageLogCacheTest, AnUnterminatedLastLineCountsOnceItsLineFeedArrives) {
  replace(lines(1, 2) + usageLine(3));
  EXPECT_EQ(ids(read(1)), range(1, 3));
  EXPECT_EQ(ids(read(1)), range(1, 3));
  append(std::string(R"()"));  // nothing changes
  append("\n" + usageLine(4).substr(0, 30));  // the line ends; a new one is being written
  EXPECT_EQ(ids(read(2)), range(1, 3));
  append(usageLine(4).substr(30));
  EXPECT_EQ(ids(read(3)), range(1, 4));
  append("\n");
  EXPECT_EQ(ids(read(4)), range(1, 4));
  EXPECT_EQ(ids(read(4)), range(1, 4));
}

TEST_F(UsageLogCacheTest, WindowKeepsOnlyLinesStartingInsideIt) {
  const std::string line1 = usageLine(1);
  const std::string body = lines(1, 6);
  const std::uint64_t lineSize = line1.size() + 1;  // every line has the same length
  replace(body);
  // The window starts inside line 3: lines 1 to 3 are out.
  EXPECT_EQ(ids(read(1, 3 * lineSize + lineSize / 2)), range(4, 6));
  cache_.prune(1e12);
  // The window starts exactly where line 4 starts: line 4 is out too.
  EXPECT_EQ(ids(read(1, 3 * lineSize)), range(5, 6));
  // The file grows; the window slides past line 5 as well.
  append(lines(7, 7));
  EXPECT_EQ(ids(read(2, 3 * lineSize)), range(6, 7));
  EXPECT_EQ(costOf(2, 3 * lineSize), 0u);
  EXPECT_EQ(ids(read(2, 3 * lineSize)), range(6, 7));
}

TEST_F(UsageLogCacheTest, AnUnterminatedLineStartingAtTheWindowStartIsOutsideIt) {
  const std::string second = usageLine(2);
  replace(lines(1, 1) + second);
  EXPECT_EQ(ids(read(1)), range(1, 2));
  // Same file, a window that starts exactly where the unterminated line starts.
  EXPECT_TRUE(read(1, second.size()).empty());
  // Trailing blanks keep it valid JSON; the window again starts where it starts.
  append("   ");
  EXPECT_TRUE(read(2, second.size() + 3).empty());
  EXPECT_EQ(ids(read(3, second.size() + 4)), range(2, 2));
}

TEST_F(UsageLogCacheTest, AWindowWithoutALineFeedGivesNothingAndLeavesNoState) {
  replace(lines(1, 1) + usageLine(2, std::string(500, 'x')));
  EXPECT_TRUE(read(1, 400).empty());
  EXPECT_FALSE(cache_.remembersForTesting(path_));
  EXPECT_EQ(ids(read(1, 100000)), range(1, 2));
}

TEST_F(UsageLogCacheTest, AnEmptyFileIsRememberedAndLaterLinesAreAppended) {
  replace("");
  EXPECT_TRUE(read(1).empty());
  EXPECT_TRUE(cache_.remembersForTesting(path_));
  const std::string more = lines(1, 2);
  append(more);
  EXPECT_EQ(costOf(2), more.size());
  EXPECT_EQ(ids(read(2)), range(1, 2));
}

// A new cache holds no buffer until its first read, and a window of 0 bytes holds no bytes:
// neither may reach a byte search as a null pointer.
TEST_F(UsageLogCacheTest, EmptyFilesAndEmptyWindowsGiveNoEntries) {
  struct Case {
    const char* name;
    std::string content;
    std::uint64_t maxBytes;
  };
  const Case cases[] = {
      {"empty file", "", 6'291'456},
      {"empty file, empty window", "", 0},
      {"lines, empty window", lines(1, 3), 0},
      {"an unterminated line, empty window", lines(1, 1) + usageLine(2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rewrite(c.content);
    UsageLogCache alone;
    EXPECT_TRUE(alone.entries(path_, 1, c.maxBytes, iso_).empty());
    UsageLogCache scanned;
    const UsageLogCache::LogFile files[] = {{path_, 1}};
    const auto lists = scanned.entries(files, c.maxBytes, iso_, 2);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0].empty());
    // A cache that has read the whole file, asked again for an empty window.
    UsageLogCache warm;
    (void)warm.entries(path_, 1, 6'291'456, iso_);
    EXPECT_TRUE(warm.entries(path_, 1, c.maxBytes, iso_).empty());
  }
  const UsageLogCache::LogFile none[] = {{path_, 1}};
  EXPECT_TRUE(cache_.entries(std::span(none, 0), 100, iso_, 4).empty());
}

TEST_F(UsageLogCacheTest, AFileThatCannotBeOpenedIsForgotten) {
  replace(lines(1, 2));
  (void)read(1);
  ASSERT_TRUE(platform::Files::remove(path_).has_value());
  EXPECT_TRUE(read(1).empty());
  EXPECT_FALSE(cache_.remembersForTesting(path_));
  EXPECT_TRUE(cache_.entries(folder_ + "/missing.jsonl", 1, 100, iso_).empty());
}

TEST_F(UsageLogCacheTest, PruneKeepsFilesChangedOnOrAfterTheCutOff) {
  const std::string other = platform::Paths::join(folder_, "other.jsonl");
  replace(lines(1, 1));
  ASSERT_TRUE(platform::Files::writeAtomically(other, lines(2, 2), 0644).has_value());
  (void)cache_.entries(path_, 500, 100000, iso_);
  (void)cache_.entries(other, 499.5, 100000, iso_);
  cache_.prune(500);
  EXPECT_TRUE(cache_.remembersForTesting(path_));
  EXPECT_FALSE(cache_.remembersForTesting(other));
}

TEST_F(UsageLogCacheTest, AnAppendLongerThanTheWindowReadsOnlyTheWindow) {
  replace(lines(1, 3));
  (void)read(1, 1000);
  std::string more;
  for (int id = 4; id <= 80; ++id) more += usageLine(id) + "\n";
  append(more);
  const auto size = static_cast<std::uint64_t>(platform::Files::size(path_).value_or(0));
  const std::uint64_t lineSize = usageLine(80).size() + 1;
  EXPECT_EQ(costOf(2, 1000), 1000u + 64);
  const std::uint64_t firstKept = (size - 1000) / lineSize + 2;  // the first line starting after the window start
  EXPECT_EQ(ids(read(2, 1000)), range(static_cast<int>(firstKept), 80));
}

TEST_F(UsageLogCacheTest, EntriesHandedOutStayAsTheyWereWhenTheFileGrows) {
  replace(lines(1, 2));
  const UsageEntryList before = read(1);
  append(lines(3, 3));
  EXPECT_EQ(ids(read(2)), range(1, 3));
  EXPECT_EQ(ids(before), range(1, 2));
}

// Callers read side by side, and a caller's scan may itself run several workers: each still
// gets every file whole.
TEST_F(UsageLogCacheTest, ConcurrentCallersEachGetWholeFiles) {
  std::vector<std::string> paths;
  std::vector<UsageLogCache::LogFile> files;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(platform::Paths::join(folder_, "f" + std::to_string(i) + ".jsonl"));
    ASSERT_TRUE(platform::Files::writeAtomically(paths.back(), lines(1, 20 + i), 0644).has_value());
    files.push_back({paths.back(), 1});
  }
  UsageLogCache& shared = UsageLogCache::shared();
  std::vector<int> mismatches(3, 0);
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&, w] {
      const ISOParser iso;  // each task brings its own
      for (int round = 0; round < 300; ++round) {
        const int i = (round + w) % 4;
        if (w == 2 && round % 7 == 0) shared.prune(round % 2 ? 1e12 : 0);
        if (w == 1 && round % 5 == 0) {
          const auto lists = shared.entries(files, 1 << 20, iso, 2);
          for (int f = 0; f < 4; ++f) {
            if (ids(lists[static_cast<std::size_t>(f)]) != range(1, 20 + f)) ++mismatches[w];
          }
          continue;
        }
        if (ids(shared.entries(paths[static_cast<std::size_t>(i)], 1, 1 << 20, iso)) != range(1, 20 + i)) ++mismatches[w];
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(mismatches, std::vector<int>(3, 0));
  shared.prune(1e12);
}

// The same file read from scratch: the lines that start after the window start.
std::vector<UsageEntry> freshRead(const std::string& content, std::uint64_t maxBytes, const ISOParser& iso) {
  const std::uint64_t windowStart = content.size() > maxBytes ? content.size() - maxBytes : 0;
  std::string_view body(content);
  body.remove_prefix(windowStart);
  if (windowStart > 0) {
    const auto lineFeed = body.find('\n');
    if (lineFeed == std::string_view::npos) return {};
    body.remove_prefix(lineFeed + 1);
  }
  std::vector<UsageEntry> out;
  while (!body.empty()) {
    const auto lineFeed = body.find('\n');
    const std::string_view text = body.substr(0, lineFeed);
    if (text.find(kUsageKey) != std::string_view::npos) {
      if (auto entry = parseUsageLine(text, iso)) out.push_back(*entry);
    }
    if (lineFeed == std::string_view::npos) break;
    body.remove_prefix(lineFeed + 1);
  }
  return out;
}

// A log as a logger writes it: usage, noise, broken and long lines, maybe an unterminated
// last one. Ids count up from nextId.
std::string randomLog(std::mt19937& random, int& nextId, int count) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::string out;
  for (int i = 0; i < count; ++i) {
    switch (pick(8)) {
      case 0: out += noiseLine("tool output with \\\"usage\\\" quoted") + "\n"; break;
      case 1: out += usageLine(nextId++).substr(0, 40) + "\n"; break;  // a broken line
      case 2: out += usageLine(nextId++, std::string(static_cast<std::size_t>(pick(3000)), 'p')) + "\n"; break;
      case 3: out += "\n"; break;
      default: out += usageLine(nextId++) + "\n"; break;
    }
  }
  if (pick(3) == 0) out += usageLine(nextId++);
  return out;
}

// Several workers against one: the same lists in the same order and the same bytes read, on
// a first scan and on rescans after appends, rewrites and removals; and every list as a fresh
// read of its file gives it. At every width of the byte searches.
TEST_F(UsageLogCacheTest, AParallelScanEqualsASerialOne) {
  usagetests::atEveryScanWidth([&] { parallelEqualsSerial(); });
}

void UsageLogCacheTest::parallelEqualsSerial() {
  std::mt19937 random(2026);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  int nextId = 1;
  std::vector<UsageLogCache::LogFile> files;
  std::vector<std::string> contents;
  for (int i = 0; i < 40; ++i) {
    files.push_back({platform::Paths::join(folder_, "s" + std::to_string(i) + ".jsonl"), 1});
    contents.push_back(i % 10 == 0 ? std::string() : randomLog(random, nextId, pick(60)));
    ASSERT_TRUE(platform::Files::writeAtomically(files.back().path, contents.back(), 0644).has_value());
  }
  files.push_back({platform::Paths::join(folder_, "missing.jsonl"), 1});
  contents.emplace_back();

  for (const std::uint64_t maxBytes : {std::uint64_t{2500}, std::uint64_t{1} << 30}) {
    SCOPED_TRACE(testing::Message() << "maxBytes " << maxBytes);
    UsageLogCache serial(300);
    UsageLogCache parallel(300);
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      const std::vector<UsageEntryList> one = serial.entries(files, maxBytes, iso_, 1);
      const std::vector<UsageEntryList> four = parallel.entries(files, maxBytes, iso_, 4);
      ASSERT_EQ(one.size(), files.size());
      EXPECT_EQ(four, one);
      EXPECT_EQ(parallel.bytesRead(), serial.bytesRead());
      for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ(one[i].toVector(), freshRead(contents[i], maxBytes, iso_)) << files[i].path;
      }
      for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        UsageLogCache::LogFile& file = files[i];
        std::string& content = contents[i];
        switch (pick(6)) {
          case 0:
            content = randomLog(random, nextId, pick(20));
            rewrite(file.path, content);
            break;
          case 1:
          case 2: {
            const std::string more = randomLog(random, nextId, 1 + pick(10));
            ASSERT_TRUE(platform::Files::append(file.path, more, 0644).has_value());
            content += more;
            break;
          }
          default: continue;  // unchanged
        }
        file.mtime += 1;
      }
    }
  }
}

TEST_F(UsageLogCacheTest, RandomChangesMatchAFreshReadOfTheWindow) {
  struct Setting {
    std::uint64_t maxBytes;
    std::size_t chunkSize;
  };
  for (const Setting setting : {Setting{700, 128}, Setting{2500, 300}, Setting{std::uint64_t{1} << 30, 1000},
                                Setting{std::uint64_t{1} << 30, 256 * 1024}}) {
    const std::uint64_t maxBytes = setting.maxBytes;
    SCOPED_TRACE(testing::Message() << "maxBytes " << maxBytes << ", chunks of " << setting.chunkSize);
    UsageLogCache cache(setting.chunkSize);
    std::mt19937 random(static_cast<unsigned>(maxBytes + setting.chunkSize));
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    int nextId = 1;
    auto someLines = [&](int count) { return randomLog(random, nextId, count); };
    std::string content;
    std::string pending;
    replace(content);
    platform::Date mtime = 0;
    for (int step = 0; step < 400; ++step) {
      const int change = pick(10);
      switch (change) {
        case 0: {  // replaced by another file
          content = someLines(pick(12));
          replace(content);
          break;
        }
        case 1: {  // truncated, maybe inside a line
          if (!content.empty()) content.resize(static_cast<std::size_t>(pick(static_cast<int>(content.size()))));
          rewrite(content);
          break;
        }
        case 2: {  // rewritten in place to the same length
          if (content.empty()) break;
          const auto at = content.find("\"input_tokens\":");
          if (at == std::string::npos) break;
          content[at + 15] = content[at + 15] == '9' ? '8' : '9';
          rewrite(content);
          break;
        }
        case 3: {  // rewritten with a new head, and longer
          content = usageLine(nextId++) + "\n" + content.substr(std::min(content.size(), std::size_t{70})) + someLines(2);
          rewrite(content);
          break;
        }
        default: {  // appended, in pieces that need not end with a line
          if (pending.size() < 4000) pending += someLines(1 + pick(20));
          const auto count = static_cast<std::size_t>(1 + pick(static_cast<int>(std::min<std::size_t>(pending.size(), 6000))));
          append(pending.substr(0, count));
          content += pending.substr(0, count);
          pending.erase(0, count);
          break;
        }
      }
      mtime += 1;
      const std::uint64_t before = cache.bytesRead();
      const UsageEntryList got = cache.entries(path_, mtime, maxBytes, iso_);
      ASSERT_EQ(got.toVector(), freshRead(content, maxBytes, iso_)) << "step " << step;
      // An append costs no more than the window, the head and the check bytes; any other
      // change at most one failed append check and one read of the window.
      const std::uint64_t window = std::min<std::uint64_t>(maxBytes, content.size());
      const std::uint64_t bound = change >= 4 ? window + 128 : 2 * window + 192;
      ASSERT_LE(cache.bytesRead() - before, bound) << "step " << step;
    }
  }
}

// With reads of 128 bytes, a sweep of the first line's length moves every line feed, key and
// escape across the edges of the reads, a line ending exactly where a read ends among them:
// each usage line is found once, at every width of the byte searches. A window ending the
// first line also starts at every place within a cache line, where the reader lays out its
// buffer by the file offset.
TEST_F(UsageLogCacheTest, LinesAcrossReadEdgesAreEachFoundOnce) {
  std::string body;
  std::vector<std::int64_t> expected;
  for (int id = 1; id <= 12; ++id) {
    const std::string pad = std::string(static_cast<std::size_t>(id * 23 % 190), 'p') + "\\u00e9\\\"\\\\\xC3\xA9";
    body += usageLine(id, pad) + "\n" + noiseLine(std::string(static_cast<std::size_t>(id * 37 % 150), 'n')) + "\n";
    expected.push_back(id);
  }
  usagetests::atEveryScanWidth([&] {
    for (std::size_t lead = 0; lead < 300; ++lead) {
      rewrite(noiseLine(std::string(lead, 'n')) + "\n" + body);
      UsageLogCache cache(128);
      ASSERT_EQ(ids(cache.entries(path_, 1, 1 << 30, iso_)), expected) << "lead " << lead;
      UsageLogCache windowed(128);
      ASSERT_EQ(ids(windowed.entries(path_, 1, body.size() + 1, iso_)), expected) << "window, lead " << lead;
    }
  });
}

}  // namespace
