#include "usage/ByteScan.h"

#include "tests/usage/ScanWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

using namespace usage;
using usagetests::atEveryScanWidth;

namespace {

// A plain byte-by-byte reading of a JSON string, to hold the vectorised one to.
const char* referenceStringEnd(const char* p, const char* end, bool& escaped) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  auto unit = [&](const char* at) { return std::stoi(std::string(at, 4), nullptr, 16); };
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p;
    if (c < 0x20) return nullptr;
    if (c == '\\') {
      escaped = true;
      if (end - p < 2) return nullptr;
      const char kind = p[1];
      if (std::string_view("\"\\/bfnrt").find(kind) != std::string_view::npos) {
        p += 2;
        continue;
      }
      if (kind != 'u' || end - p < 6 || !hex(p[2]) || !hex(p[3]) || !hex(p[4]) || !hex(p[5])) return nullptr;
      const int first = unit(p + 2);
      p += 6;
      if (first >= 0xDC00 && first <= 0xDFFF) return nullptr;
      if (first >= 0xD800 && first <= 0xDBFF) {
        if (end - p < 6 || p[0] != '\\' || p[1] != 'u' || !hex(p[2]) || !hex(p[3]) || !hex(p[4]) || !hex(p[5])) {
          return nullptr;
        }
        const int second = unit(p + 2);
        if (second < 0xDC00 || second > 0xDFFF) return nullptr;
        p += 6;
      }
      continue;
    }
    if (c < 0x80) {
      ++p;
      continue;
    }
    // Decode and check the code point's range and shortest form.
    int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length == 0 || c > 0xF4 || end - p < length) return nullptr;
    std::uint32_t point = c & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(p[i]);
      if ((next & 0xC0) != 0x80) return nullptr;
      point = point << 6 | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return nullptr;
    p += length;
  }
  return nullptr;
}

// The searches start at the widest width the processor has.
TEST(ByteScanTest, SearchesUseTheWidestWidthOffered) {
  EXPECT_EQ(ByteScan::width(), ByteScan::widest());
#if defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_EQ(ByteScan::widest(),
            __builtin_cpu_supports("avx2") ? ByteScan::Width::avx2 : ByteScan::Width::sse2);
#endif
}

// The text is copied to an allocation of its own size, so a search that reads past its end
// reads past the allocation.
void expectStringEndAsReference(const std::string& text) {
  const auto bytes = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), bytes.get());
  const char* end = bytes.get() + text.size();
  bool escaped = false, expectedEscaped = false;
  const char* got = ByteScan::stringEnd(bytes.get(), end, escaped);
  const char* expected = referenceStringEnd(bytes.get(), end, expectedEscaped);
  ASSERT_EQ(got, expected) << text;
  if (expected != nullptr) {
    ASSERT_EQ(escaped, expectedEscaped) << text;
  }
}

// Each kind of byte that ends a plain run, and each escape, at every offset around the 16-,
// 32- and 64-byte steps (a backslash at 15, 16, 31, 32, 33, 63, 64, ...; escapes and UTF-8
// sequences straddling them), with the range ending in the piece or running on after it.
TEST(ByteScanTest, StringEndAtTheEdgesOfEveryStep) {
  static const char* const pieces[] = {
      "\"",       "\\\"",          "\\\\\"",        "\\\\\\\"",     "\\u00e9\"", "\\uD83D\\uDE00\"", "\\uD83D\"",
      "\\uDE00\"", "\xC3\xA9\"",    "\xF0\x9F\x98\x80\"", "\x01\"", "\x80\"",    "\\",               "\\u00",
      "\xE2\x82", "\\\\\\",        "\\/\\b\\f\\n\\r\\t\""};
  static const char* const tails[] = {"", "x\"", "\\\"\\\\\"",
                                      "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\""};
  atEveryScanWidth([] {
    for (const char* piece : pieces) {
      for (std::size_t at = 0; at <= 135; ++at) {
        for (const char* tail : tails) {
          expectStringEndAsReference(std::string(at, 'x') + piece + tail);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  });
}

TEST(ByteScanTest, StringEndAgreesWithAPlainReadingAtEveryAlignment) {
  static const char* const pieces[] = {
      "a", "plain text ", "\\n", "\\\"", "\\\\", "\\\\\\", "\\/", "\\t", "\\u00e9", "\\uD83D\\uDE00", "\\ud83d",
      "\\udc00", "\\u12", "\\x", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\x80", "\xE2\x82", "\t", "\"", "\\"};
  atEveryScanWidth([] {
    std::mt19937 random(64);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 60000; ++round) {
      std::string text(static_cast<std::size_t>(pick(70)), 'x');  // shifts everything across block edges
      const int count = pick(4) == 0 ? pick(80) : pick(8);
      for (int i = 0; i < count; ++i) {
        // Mostly valid pieces, so strings often run long before anything goes wrong.
        const int index = pick(10) < 8 ? pick(10) : pick(static_cast<int>(std::size(pieces)));
        text += pieces[index];
      }
      if (pick(4) != 0) text += "\",\"after\\\"\":\"\xC3\xA9\"}";
      expectStringEndAsReference(text);
      if (::testing::Test::HasFatalFailure()) return;
    }
  });
}

// Runs of backslashes of every length up to two whole blocks, starting at every offset around
// a 64-byte edge: an odd run escapes what follows it, an even one does not, however the run is
// cut by the blocks, and what follows may be a quote, a plain or \u escape, or an invalid one,
// with the closing quote a block further on.
TEST(ByteScanTest, BackslashRunsAcrossBlockEdgesPairOffAsAPlainReadingDoes) {
  static const char* const follows[] = {"\"", "n", "u00e9", "x", "\x01", "\xC3\xA9", "/"};
  atEveryScanWidth([] {
    for (std::size_t run = 1; run <= 130; ++run) {
      for (std::size_t at = 0; at <= 70; ++at) {
        for (const char* follow : follows) {
          expectStringEndAsReference(std::string(at, 'x') + std::string(run, '\\') + follow + std::string(70, 'y') + "\"");
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  });
}

// The key at every offset through two of the widest steps, cut short by one byte or whole,
// and near misses that share the bytes the wide search looks at first.
TEST(ByteScanTest, UsageKeyFoundAtEveryAlignmentAndLength) {
  atEveryScanWidth([] {
    for (std::size_t prefix = 0; prefix < 140; ++prefix) {
      for (std::size_t suffix = 0; suffix < 40; ++suffix) {
        const std::string text = std::string(prefix, 'u') + "\"usage\"" + std::string(suffix, 'g');
        ASSERT_EQ(ByteScan::usageKey(text.data(), text.data() + text.size()), text.data() + prefix) << prefix;
        ASSERT_EQ(ByteScan::usageKey(text.data(), text.data() + prefix + 6), nullptr) << prefix;
      }
    }
    const std::string nearMisses =
        std::string(50, ' ') + R"("usag" "Usage" usage" "usage\" "usages" 'usage' "xxxg" "usagg" "\usage")";
    EXPECT_EQ(ByteScan::usageKey(nearMisses.data(), nearMisses.data() + nearMisses.size()), nullptr);
  });
}

// The log cache searches its buffer before the first read has put anything in it, when the
// range is two null pointers; short ranges must not be read or stepped back from either. Each
// range sits at the very end of its own allocation.
TEST(ByteScanTest, EmptyAndShortRangesAreSearchedWithinThemselves) {
  struct Case {
    const char* name;
    std::string text;
    std::ptrdiff_t key;       // -1: none
    std::ptrdiff_t lineFeed;  // -1: none
  };
  const Case cases[] = {
      {"empty", "", -1, -1},
      {"one line feed", "\n", -1, 0},
      {"a key cut short", "\"usage", -1, -1},
      {"a line feed and a key cut short", "\n\"usag", -1, 0},
      {"just the key", "\"usage\"", 0, -1},
  };
  atEveryScanWidth([&] {
    const char* lineFeed = nullptr;
    EXPECT_EQ(ByteScan::usageKeyAndLineFeed(nullptr, nullptr, lineFeed), nullptr);
    EXPECT_EQ(lineFeed, nullptr);
    EXPECT_EQ(ByteScan::usageKey(nullptr, nullptr), nullptr);
    bool escaped = false;
    EXPECT_EQ(ByteScan::stringEnd(nullptr, nullptr, escaped), nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const auto bytes = std::make_unique<char[]>(c.text.size());
      std::copy(c.text.begin(), c.text.end(), bytes.get());
      const char* first = bytes.get();
      const char* last = first + c.text.size();
      const char* key = ByteScan::usageKeyAndLineFeed(first, last, lineFeed);
      EXPECT_EQ(key, c.key < 0 ? nullptr : first + c.key);
      EXPECT_EQ(lineFeed, c.lineFeed < 0 ? nullptr : first + c.lineFeed);
    }
  });
}

// The line feed the search reports must be the last one before the key, or before the end of
// the range when there is no key, wherever the blocks of the wide search fall.
TEST(ByteScanTest, UsageKeySearchReportsTheLastLineFeedBeforeIt) {
  atEveryScanWidth([] {
    std::mt19937 random(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* const pieces[] = {"\n", "x", "abc ", "\"usage\"", "\"usag", "\n\n", "\"u", "g\""};
    for (int round = 0; round < 20000; ++round) {
      std::string text;
      const int count = pick(40);
      for (int i = 0; i < count; ++i) text += pieces[pick(10) < 7 ? pick(3) : pick(static_cast<int>(std::size(pieces)))];
      const std::size_t skip = text.empty() ? 0 : static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1));
      const char* first = text.data() + skip;
      const char* last = text.data() + text.size();
      const std::size_t keyAt = text.find(kUsageKey, skip);
      const char* expectedKey = keyAt == std::string::npos ? nullptr : text.data() + keyAt;
      const std::size_t until = keyAt == std::string::npos ? text.size() : keyAt;
      const std::size_t lineFeedAt = until > skip ? text.rfind('\n', until - 1) : std::string::npos;
      const char* expectedLineFeed =
          lineFeedAt == std::string::npos || lineFeedAt < skip ? nullptr : text.data() + lineFeedAt;
      const char* lineFeed = text.data();  // must be overwritten
      ASSERT_EQ(ByteScan::usageKeyAndLineFeed(first, last, lineFeed), expectedKey) << text << " from " << skip;
      ASSERT_EQ(lineFeed, expectedLineFeed) << text << " from " << skip;
    }
  });
}

// A line feed just before or just after the key, in the key's own 64-byte step or the one
// before, with the key at every offset of two steps: the one reported is the last before the key.
TEST(ByteScanTest, LineFeedsAroundTheKeyAreToldApartInEveryStep) {
  atEveryScanWidth([] {
    for (std::size_t keyAt = 1; keyAt < 140; ++keyAt) {
      for (std::size_t gap = 0; gap <= 70; gap += 1) {
        std::string text(keyAt + kUsageKey.size() + 80, 'x');
        text.replace(keyAt, kUsageKey.size(), kUsageKey);
        const std::size_t before = keyAt > gap ? keyAt - 1 - gap : 0;
        text[before] = '\n';
        const std::size_t after = keyAt + kUsageKey.size() + gap;
        text[after] = '\n';
        const char* lineFeed = nullptr;
        ASSERT_EQ(ByteScan::usageKeyAndLineFeed(text.data(), text.data() + text.size(), lineFeed), text.data() + keyAt)
            << keyAt << " " << gap;
        ASSERT_EQ(lineFeed, text.data() + before) << keyAt << " " << gap;
      }
    }
  });
}

}  // namespace
