/*
 * Checks the key that identifies a menu bar item and the step that makes repeated keys distinct. A
 * key joins a form marker, the identifier or the bundle and detail, and the left edge as a whole
 * number. Items that still share a key are then numbered by position.
 */
#include "menu-bar/census/DodiRerItemIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The separator made visible, so failures read well.
std::string shown(std::string text) {
  // Works on its own copy, so the key under test keeps its real separator.
  for (char& c : text) {
    if (c == kItemKeySeparator) c = '|';
  }
  return text;
}

struct IdentityCase {
  const char* why;
  std::optional<std::string> identifier;
  std::optional<std::string> detail;
  double minX;
  const char* expected;
};

// The detail enters the key only when there is no identifier, so a clock whose text changes from
// "Mon 9:41" keeps "id|clock|12".
TEST(DodiRerItemIdentity, IdentifierOrBundleFormsWithTheEdgeRoundedHalfAwayFromZero) {
  const IdentityCase cases[] = {
      {"an empty identifier is no identifier", "", "Wi-Fi", 12.5, "bd|com.example.a|Wi-Fi|13"},
      {"no identifier, no detail", std::nullopt, std::nullopt, -12.5, "bd|com.example.a||-13"},
      {"an identifier ignores the detail", "clock", "Mon 9:41", 12.49, "id|clock|12"},
      {"same identifier, other detail", "clock", std::nullopt, 12.49, "id|clock|12"},
      {"just below a half", std::nullopt, "x", -12.49, "bd|com.example.a|x|-12"},
      {"negative zero", std::nullopt, "x", -0.4, "bd|com.example.a|x|0"},
      {"far right saturates", "big", std::nullopt, 1e300, "id|big|9223372036854775807"},
      {"far left saturates", "big", std::nullopt, -std::numeric_limits<double>::infinity(),
       "id|big|-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(dodiRerItemIdentity(c.identifier, "com.example.a", c.detail, c.minX)), c.expected) << c.why;
  }
}

TEST(DodiRerItemIdentity, WholeNumberEdgesSaturateAndNaNIsZero) {
  // As a double this lies one past the largest 64-bit integer, where a plain cast would be
  // undefined behaviour.
  EXPECT_EQ(wholeNumberMinX(9223372036854775807.0), std::numeric_limits<std::int64_t>::max());  // rounds to 2^63
  EXPECT_EQ(wholeNumberMinX(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(wholeNumberMinX(std::nan("")), 0);
  EXPECT_EQ(wholeNumberMinX(2.5), 3);
  EXPECT_EQ(wholeNumberMinX(-2.5), -3);
}

struct KeysCase {
  const char* why;
  std::vector<KeyedItem> items;
  std::vector<std::string> expected;
};

// Numbers are given by left edge but results come back in input order: A at 20 comes before A at
// 30, so the first entry becomes "A|#2" and the third stays "A".
TEST(DodiRerItemIdentity, KeysAreMadeDistinctFromLeftToRight) {
  const KeysCase cases[] = {
      {"the leftmost A keeps the plain key", {{"A", 30}, {"B", 10}, {"A", 20}}, {"A|#2", "B", "A"}},
      {"equal edges count in input order", {{"K", 5}, {"K", 5}, {"K", 5}}, {"K", "K|#2", "K|#3"}},
      {"three apart", {{"K", 3}, {"K", 1}, {"K", 2}}, {"K|#3", "K", "K|#2"}},
      {"distinct keys stay", {{"A", 1}, {"B", 1}}, {"A", "B"}},
      {"a NaN edge counts last", {{"K", std::nan("")}, {"K", 7}}, {"K|#2", "K"}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys;
    for (const auto& key : uniquedItemKeys(c.items)) keys.push_back(shown(key));
    EXPECT_EQ(keys, c.expected) << c.why;
  }
}

}  // namespace
