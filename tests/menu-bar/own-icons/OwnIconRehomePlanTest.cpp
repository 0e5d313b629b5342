/*
 * Checks the decisions behind moving our own icons in the bar: which ones are piled up or split
 * off, in what order to move them, and where to try next. Most checks are plain calls from
 * positions to a result. The search is the exception: it keeps its bounds and its attempt count
 * between calls, so its steps depend on the order of the calls before them.
 */
#include "menu-bar/own-icons/OwnIconRehomePlan.h"

#include <gmock/gmock.h>

using namespace OwnIconRehomePlan;
using Ids = std::set<std::string>;
using List = std::vector<std::string>;

namespace {

TEST(OwnIconRehomePlan, StackedAndOnArrow) {
  // Sharing 12 of 22 pt counts as stacked and names both icons. Sharing 7 pt does not, nor does
  // merely touching at 122.
  EXPECT_EQ(stacked({{"a", 100, 122}, {"b", 110, 132}}, std::nullopt), (Ids{"a", "b"}));
  EXPECT_EQ(stacked({{"a", 100, 122}, {"b", 115, 137}}, std::nullopt), Ids{});
  EXPECT_EQ(stacked({{"a", 100, 122}, {"b", 122, 144}}, std::nullopt), Ids{});
  EXPECT_EQ(stacked({{"a", 100, 122}, {"b", 200, 222}}, Span{205, 220}), Ids{"b"});
  EXPECT_EQ(stacked({}, Span{0, 10}), Ids{});
  EXPECT_EQ(onArrow({{"a", 0, 20}}, std::nullopt), Ids{});
  EXPECT_EQ(onArrow({{"a", 0, 20}, {"b", 30, 50}}, Span{2, 18}), Ids{"a"});
}

TEST(OwnIconRehomePlan, SplitAtTheLastWideGap) {
  // The gaps are 20 and 2 pt, so the cut falls after a. The next two lines put the limit between
  // 13 pt, which splits, and 12 pt, which does not.
  EXPECT_EQ(split({{"a", 0, 20}, {"b", 40, 60}, {"c", 62, 82}}, {}), Ids{"a"});
  EXPECT_EQ(split({{"a", 0, 20}, {"b", 33, 53}, {"c", 54, 74}}, {}), Ids{"a"});
  EXPECT_EQ(split({{"a", 0, 20}, {"b", 32, 52}}, {}), Ids{});
  // Both gaps are 20 pt wide and the input is unsorted: the rightmost wide gap decides, so a and b
  // are both on the left.
  EXPECT_EQ(split({{"c", 80, 100}, {"a", 0, 20}, {"b", 40, 60}}, {}), (Ids{"a", "b"}));
  EXPECT_EQ(split({{"a", 0, 20}, {"b", 40, 60}}, Ids{"b"}), Ids{});
  // A foreign icon between the two keeps the gap.
  EXPECT_EQ(split({{"x", 0, 20}, {"y", 40, 60}}, {}, List{"x", "app:other", "y"}), Ids{});
  EXPECT_EQ(split({{"x", 0, 20}, {"y", 40, 60}}, {}, List{"x", "y", "app:other"}), Ids{"x"});
  EXPECT_FALSE(hasForeignBetween("x", "y", List{"y", "app:other", "x"}));
  EXPECT_FALSE(hasForeignBetween("x", "y", List{"x", "z", "y"}));
}

TEST(OwnIconRehomePlan, MisorderedQueueAndUnknownTarget) {
  // The queue runs from right to left: c stays as the anchor, b goes beside it, then a beside b.
  EXPECT_EQ(misordered(List{"b", "a", "c"}, List{"a", "b", "c", "d"}), (Misordered{"c", List{"b", "a"}}));
  EXPECT_EQ(misordered(List{"a", "c"}, List{"a", "b", "c", "d"}), std::nullopt);
  const std::string control = "DodiRerManager.control";
  EXPECT_EQ(queue(List{"h", control, "m"}, List{"m", "h"}, {}, control), (List{"h", "m", control}));
  EXPECT_EQ(queue(List{"h", control, "m"}, List{"m"}, {}, control), (List{"h", "m", control}));
  // Known positions decide here: m at 500 goes before h at 400. The control comes last in all
  // three queues, wherever it stood.
  EXPECT_EQ(queue(List{control, "h", "m"}, List{"m"}, {{"m", 500}, {"h", 400}}, control), (List{"m", "h", control}));
  EXPECT_EQ(unknownIconTarget("x", {{control, 900}}, control), 900);
  // The smallest position among the icons other than the control wins, 930 here; the control's 900
  // serves only when no other icon has one.
  EXPECT_EQ(unknownIconTarget("x", {{control, 900}, {"a", 950}, {"b", 930}}, control), 930);
  EXPECT_EQ(unknownIconTarget(control, {{control, 900}, {"a", 950}}, control), 900);
  EXPECT_EQ(unknownIconTarget("x", {}, control), std::nullopt);
}

TEST(OwnIconRehomePlan, SearchSequence) {
  Search search;
  // 1050 and 1040 are still right of 1000, so the step doubles from 10 to 20. 990 is past it,
  // which brackets the answer between 310 and 330; from there the search halves to 320, then 315.
  EXPECT_EQ(search.next(300, 1050, false, 1000), Step::tryAt(310));
  EXPECT_EQ(search.next(310, 1040, false, 1000), Step::tryAt(330));
  EXPECT_EQ(search.next(330, 990, false, 1000), Step::tryAt(320));
  EXPECT_EQ(search.next(320, 996, true, 1000), Step::tryAt(315));  // in the pile never lands
  EXPECT_EQ(search.next(315, 997, false, 1000), Step::landed());
  EXPECT_EQ(search.attempts, 5);

  Search low;
  // The first try is already past the edge and nothing bounds it from below, so the search halves
  // towards 0: 12 / 2 = 6.
  EXPECT_EQ(low.next(12, 900, false, 1000), Step::tryAt(6));
  Search steps;
  std::vector<double> tried;
  double placement = 100;
  for (int i = 0; i < 6; ++i) {
    placement = steps.next(placement, 1100, false, 1000).placement;
    tried.push_back(placement);
  }
  // The steps are 10, 20, 40 and 80, and then stay at 80.
  EXPECT_EQ(tried, (std::vector<double>{110, 130, 170, 250, 330, 410}));

  Search closed;
  closed.leftOf = 400.4;
  EXPECT_EQ(closed.next(400, 1100, false, 1000), Step::refused("no slot between 400.0 and 400.4"));
  EXPECT_EQ(Search{}.next(1, std::nullopt, false, 1000), Step::refused("the icon reported no slot"));
  Search tired;
  // This call is the 24th attempt, the one at which the search gives up.
  tired.attempts = 23;
  EXPECT_EQ(tired.next(1, 500, false, 1000), Step::refused("no slot beside our icons after 24 tries"));
}

TEST(OwnIconRehomePlan, ArrangeAndLearned) {
  const std::vector<BarItem> items{{0, 20, true}, {30, 50, false}, {60, 80, true}};
  // From 40, the unflagged item 30..50 still reaches past the start, so the flagged one beyond it
  // is the target. From 55 that item lies wholly to the left, and 60 is no target although it is
  // further right.
  EXPECT_EQ(firstArrangeTarget(40, items), 60);
  EXPECT_EQ(firstArrangeTarget(55, items), std::nullopt);

  const std::vector<BarItem> rightOfUs{{0, 20, true}, {130, 150, false}};
  EXPECT_TRUE(iconsWantArrange(100, rightOfUs, {}, {}));
  EXPECT_FALSE(iconsWantArrange(200, rightOfUs, {}, {}));
  EXPECT_FALSE(iconsWantArrange(100, rightOfUs, {}, List{"member"}));
  EXPECT_TRUE(iconsWantArrange(100, rightOfUs, List{"own", "app:com.apple.clock"}, List{"member"}));
  EXPECT_FALSE(iconsWantArrange(100, rightOfUs, List{"own", "app:com.other"}, List{"member"}));

  // Foreign ids enter the order at the place where they were seen; an id in the excluded set is
  // left out and the others keep their places.
  EXPECT_EQ(learned(List{"a", "c"}, List{"a", "app:B", "c", "app:D"}, {}), (List{"a", "app:B", "c", "app:D"}));
  EXPECT_EQ(learned(List{"a", "c"}, List{"a", "app:B", "c", "app:D"}, Ids{"app:B"}), (List{"a", "c", "app:D"}));
}

}  // namespace
