#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/DodiRerTightFenceMonitor.h"

#include <gmock/gmock.h>

using namespace DodiRerTightCoverPlan;
using platform::Rect;

namespace {

Item icon(std::string id, double x, double width, bool own = false) {
  return Item{std::move(id), Rect::make(x, 0, width, 24), own, 0, 0, std::nullopt};
}

std::expected<Layout, Gap> run(const std::vector<Item>& items, double regionMinX = 0, double minimumWidth = 24) {
  return layout(items, regionMinX, 4, 0.5, minimumWidth, std::nullopt);
}

TEST(DodiRerTightCoverPlan, HidesDrawsAndKeepsLive) {
  // x1 left of the own icon is hidden; own icons and a third-party icon in between are packed.
  const auto result = run({icon("x1", 10, 20), icon("o1", 50, 20, true), icon("x2", 90, 20), icon("o2", 130, 20, true),
                           icon("x3", 154, 20)});
  ASSERT_TRUE(result) << static_cast<int>(result.error().kind);
  EXPECT_EQ(result->hidden, std::vector<std::string>{"x1"});
  // o2 stands 4 from x3 already and does not move, so the drawn row ends at x2.
  ASSERT_EQ(result->drawn.size(), 2u);
  EXPECT_EQ(result->drawn[0].id, "o1");
  EXPECT_EQ(result->drawn[0].dest.minX(), 82);
  EXPECT_EQ(result->drawn[1].dest.minX(), 106);
  EXPECT_EQ(result->live, (std::vector<std::string>{"o2", "x3"}));
  EXPECT_EQ(result->plan.placements.size(), 4u);
  EXPECT_EQ(result->coverMinX, 0);
  EXPECT_EQ(result->coverMaxX, 126);
}

TEST(DodiRerTightCoverPlan, LastMovingPlacementEndsTheDrawnRow) {
  const auto result = run({icon("o1", 50, 20, true), icon("o2", 90, 20, true), icon("x3", 114, 20)});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->drawn.size(), 1u);  // o1 moves right by 16; o2 stays
  EXPECT_EQ(result->live, (std::vector<std::string>{"o2", "x3"}));
  EXPECT_EQ(result->coverMaxX, 86);
}

TEST(DodiRerTightCoverPlan, Refusals) {
  EXPECT_EQ(run({icon("x", 0, 20), icon("y", 40, 20)}).error(), Gap::noOwnIcons());
  // Packed already, nothing to the left.
  EXPECT_EQ(run({icon("o1", 50, 20, true), icon("o2", 74, 20, true)}).error(), Gap::nothingToDo());
  // Only a straddling item left of the own icon: nothing hidden, nothing moves.
  EXPECT_EQ(run({icon("s", -10, 30), icon("o1", 50, 20, true)}).error(), Gap::nothingToDo());
  // 23.5 wide is too narrow, 24 is enough.
  EXPECT_EQ(run({icon("x", 0.5, 10), icon("o", 24, 20, true)}, 0.5).error(), Gap::tooNarrow(23.5));
  const auto exact = run({icon("x", 0.5, 10), icon("o", 24.5, 20, true)}, 0.5);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->hidden, std::vector<std::string>{"x"});
  EXPECT_TRUE(exact->drawn.empty());
  EXPECT_EQ(exact->coverMaxX, 24.5);
}

TEST(DodiRerTightCoverPlan, StraddlersAndEdgesAtTheFirstOwnIcon) {
  // s reaches into the stretch from the left; h ends exactly where the own icon begins.
  const auto result = run({icon("s", 90, 20), icon("h", 120, 50), icon("o", 170, 20, true)}, 100);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->coverMinX, 110);
  EXPECT_EQ(result->hidden, std::vector<std::string>{"h"});
  EXPECT_TRUE(result->drawn.empty());
  EXPECT_EQ(result->live, std::vector<std::string>{"o"});
  EXPECT_EQ(result->coverMaxX, 170);
  // Half a point further right, h joins the packed row, and nothing is left to do.
  EXPECT_EQ(run({icon("s", 90, 20), icon("h", 120, 50.5), icon("o", 170, 20, true)}, 100).error(), Gap::nothingToDo());
}

TEST(DodiRerTightFenceMonitor, ChangedIDs) {
  using DodiRerTightFenceMonitor::Snapshot;
  const Snapshot baseline{{{"a", 10}, {"b", 50}, {"c", 90}}, 60};
  EXPECT_TRUE(changedIDs(baseline, Snapshot{{{"a", 20}, {"b", 55}, {"c", 95}}, 70}).empty());
  EXPECT_EQ(changedIDs(baseline, Snapshot{{{"a", 10}, {"b", 60}, {"d", 1}}, 60}),
            (std::vector<std::string>{"b", "c", "d"}));
}

}  // namespace
