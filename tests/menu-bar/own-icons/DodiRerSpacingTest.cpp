/*
 * Checks how the spacing between status items is read from and written to the global preferences,
 * which hold one value for this host and one for any host. Reading takes the first usable number
 * in that order, cuts it to the range 2 to 30 and falls back to 16; writing clamps the same way
 * but touches this host's value alone. The last test follows a written value through to the width
 * of a real status item. The cases share one store, so each sets up the values it depends on.
 */
#include "menu-bar/own-icons/DodiRerSpacing.h"

#include "platform/Defaults.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Value.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using platform::DefaultsHost;
using platform::Value;

constexpr const char* kKey = "NSStatusItemSpacing";

class DodiRerSpacingTest : public testsupport::WorldTest {
 protected:
  // An empty value removes the key for that host. The table below needs this, since a case that
  // names no value must not see the one left by the case before.
  static void store(DefaultsHost host, std::optional<Value> value) {
    platform::Defaults::setGlobalValue(kKey, std::move(value), host);
  }
  static std::optional<Value> stored(DefaultsHost host) { return platform::Defaults::globalValue(kKey, host); }
};

TEST_F(DodiRerSpacingTest, ReadsThisHostThenAnyHostClampedElseSixteen) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A number out of range is clamped and still wins, so 45 gives 30 without a look at any host. A
  // value that is no usable number is passed over instead: "20" as text gives way to the 8 behind
  // it, and infinity ends at 16, not at 30. Clamping has to come before the conversion because
  // 1e300 does not fit an int, and C++ leaves such a conversion undefined.
  const struct {
    const char* name;
    std::optional<Value> current;
    std::optional<Value> any;
    int spacing;
  } cases[] = {
      {"unset everywhere", std::nullopt, std::nullopt, 16},
      {"this host", Value(24), std::nullopt, 24},
      {"any host alone", std::nullopt, Value(10), 10},
      {"this host wins", Value(6), Value(20), 6},
      {"0 reads as the least", Value(0), std::nullopt, 2},
      {"1 reads as the least", Value(1), std::nullopt, 2},
      {"45 reads as the most", Value(45), std::nullopt, 30},
      {"a negative number", Value(-7), std::nullopt, 2},
      {"a fraction is cut to its whole part", Value(12.9), std::nullopt, 12},
      {"a huge number is clamped before it is converted", Value(1e300), std::nullopt, 30},
      {"text is no number", Value("20"), Value(8), 8},
      {"a switch is no number", Value(true), std::nullopt, 16},
      {"not a number reads as absent", Value(nan), Value(9), 9},
      {"infinity reads as absent", Value(inf), std::nullopt, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(DefaultsHost::currentHost, c.current);
    store(DefaultsHost::anyHost, c.any);
    EXPECT_EQ(DodiRerSpacing::currentSpacing(), c.spacing);
  }
}

TEST_F(DodiRerSpacingTest, ApplyClampsAndWritesThisHostOnly) {
  store(DefaultsHost::anyHost, Value(20));
  const struct {
    int asked;
    std::int64_t written;
  } cases[] = {{1, 2}, {31, 30}, {2, 2}, {30, 30}, {-5, 2}, {17, 17}};
  // The order matters at the end: the last case writes 17, and that is the value the check after
  // the reload expects.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_TRUE(DodiRerSpacing::apply(c.asked));
    const auto value = stored(DefaultsHost::currentHost);
    ASSERT_TRUE(value);
    // The value must be stored as an integer; a double of the same size would give null here.
    ASSERT_NE(value->as<std::int64_t>(), nullptr);
    EXPECT_EQ(*value->as<std::int64_t>(), c.written);
    EXPECT_EQ(DodiRerSpacing::currentSpacing(), c.written);
  }
  // The value for any host stays, though it no longer wins.
  ASSERT_TRUE(stored(DefaultsHost::anyHost));
  EXPECT_EQ(stored(DefaultsHost::anyHost)->doubleValue(), 20);
  // It reached the file, and survives a restart.
  EXPECT_NE(readFile(home() + "/Library/Preferences/.GlobalPreferences.currentHost.json").find(kKey), std::string::npos);
  // Reloading drops what is held in memory, so the 17 has to come back from the file.
  platform::Defaults::reloadForTesting();
  EXPECT_EQ(DodiRerSpacing::currentSpacing(), 17);
}

TEST_F(DodiRerSpacingTest, ApplyAnswersFalseWhenThePreferencesCannotBeWritten) {
  // A file where the preferences folder belongs: nothing can be written there.
  writeFile("Library/Preferences", "not a folder");
  // 12 lies within the range, so the failed write is what makes the answer false.
  EXPECT_FALSE(DodiRerSpacing::apply(12));
}

TEST_F(DodiRerSpacingTest, TheBarsTakeAWrittenSpacing) {
  // The item's length is variable, so its width follows the title and the spacing. A fixed length
  // would hide the change.
  auto item = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  item->button()->setTitle("Gap");
  const auto before = item->button()->frameOnScreen();
  ASSERT_TRUE(before);
  ASSERT_TRUE(DodiRerSpacing::apply(26));
  EXPECT_EQ(driver.followStatusItemSpacing(), 26);
  const auto after = item->button()->frameOnScreen();
  ASSERT_TRUE(after);
  // The title is the same in both measurements and cancels out, leaving the change in spacing: 26
  // less the default 16, as nothing was stored before, makes the item 10 wider.
  EXPECT_DOUBLE_EQ(after->width() - before->width(), 26 - 16);
  platform::StatusBar::system().removeStatusItem(*item);
}

}  // namespace
