/*
 * Checks pure decision rules with literal inputs: which icons are new, which were taken away, how
 * an own icon looks, and which app changes can affect the bar. No desktop is simulated and no
 * state is shared, so the tests can run in any order.
 */
#include "menu-bar/census/AppChangeFilter.h"
#include "menu-bar/pile/ApplePileBar.h"

#include <gmock/gmock.h>

using namespace ApplePileBar;
using Keys = std::set<std::string>;
using List = std::vector<std::string>;

namespace {

TEST(ApplePileBar, LearnedTakenAwayAndIdentities) {
  EXPECT_EQ(learned(Keys{"a"}, List{"b", "a", "c", "b"}), (List{"b", "c"}));
  const std::map<std::string, double> previous{{"a", 10}, {"b", 50}, {"c", 90}};
  // Icon b had a at 10 to its left, and a is still listed, so b was taken away. In the next check
  // only c remains, and with nothing left of a or b nothing is concluded.
  EXPECT_EQ(takenAway(previous, {{"a", 0}, {"c", 0}}), Keys{"b"});
  EXPECT_EQ(takenAway(previous, {{"c", 0}}), Keys{});
  EXPECT_EQ(takenAway(previous, {}), Keys{});
  EXPECT_EQ(takenAway(previous, {{"a", 500}}), (Keys{"b", "c"}));
  EXPECT_EQ(pileIdentities(List{"x", "y", "x"}, List{"y", "z", "r", "g"}, Keys{"r"}, Keys{"g"}), (List{"x", "y", "z"}));
}

TEST(ApplePileBar, OwnIconLooks) {
  EXPECT_EQ(ownIconLook("Usage"), (OwnIconLook{"RU Raz", "gauge.medium", false}));
  EXPECT_EQ(ownIconLook("Weather"), (OwnIconLook{"Weather", "circle.grid.2x2", false}));
  EXPECT_EQ(ownIconLook("the \u2039 control"), (OwnIconLook{"Hidden Icons", "chevron.left", true}));
  EXPECT_FALSE(ownIconLook("the < control").isControl);
  EXPECT_EQ(ownIconLook("the hub").name, "Quorvel");
}

TEST(AppChangeFilter, ExecutableMustLieInsideTheBundle) {
  using AppChangeFilter::canChangeBarItems;
  using AppChangeFilter::normalized;
  EXPECT_EQ(normalized("/a/b//"), "/a/b");
  EXPECT_EQ(normalized("/"), "/");
  EXPECT_EQ(normalized(""), "");
  EXPECT_TRUE(canChangeBarItems("/Applications/Tool.app/", "/Applications/Tool.app/Contents/MacOS/Tool"));
  // Tool.apple begins with the same characters as Tool.app, so the comparison must end at a path
  // separator.
  EXPECT_FALSE(canChangeBarItems("/Applications/Tool.app", "/Applications/Tool.apple/run"));
  EXPECT_FALSE(canChangeBarItems("/Applications/Tool.app", "/Applications/Tool.app/"));
  EXPECT_TRUE(canChangeBarItems(std::nullopt, "/x"));
  EXPECT_TRUE(canChangeBarItems("", "/x"));
  EXPECT_TRUE(canChangeBarItems("/A.app", std::nullopt));
  EXPECT_TRUE(canChangeBarItems("/A.app", ""));
}

}  // namespace
