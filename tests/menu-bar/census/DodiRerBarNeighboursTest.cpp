#include "menu-bar/census/DodiRerBarNeighbours.h"

#include <gmock/gmock.h>

#include <limits>

using DodiRerBarNeighbours::Stretch;
using platform::Rect;

namespace {

Rect item(double x, double width) { return Rect::make(x, 0, width, 24); }

const Rect kScreen = Rect::make(0, 0, 1512, 33);

TEST(DodiRerBarNeighbours, LeftOfCoverTakesTheLeftmostItemBetweenScreenEdgeAndCover) {
  EXPECT_EQ(DodiRerBarNeighbours::leftOfCover({item(700, 20), item(640, 18), item(900, 20)}, 800, kScreen), 640);
  struct Case {
    Rect ignored;
    const char* why;
  };
  const Case cases[] = {
      {item(0.5, 20), "touches the screen's left edge"},
      {item(600, 0.9), "under a point wide"},
      {item(799.5, 20), "within half a point left of the cover"},
      {item(820, 20), "under the cover"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DodiRerBarNeighbours::leftOfCover({c.ignored, item(700, 20)}, 800, kScreen), 700) << c.why;
    EXPECT_EQ(DodiRerBarNeighbours::leftOfCover({c.ignored}, 800, kScreen), std::nullopt) << c.why;
  }
}

// The covered display is 1512 pt wide; the other one, right of it, 1920 pt, with our chevron
// 132 pt from its right edge. The mirrored end on the covered display is 1512 - 132 = 1380.
class HiddenStretchTest : public ::testing::Test {
 protected:
  const Rect mainScreen = Rect::make(0, 0, 1512, 33);
  const Rect awayScreen = Rect::make(1512, 0, 1920, 25);
  const Rect arrow = Rect::make(3300, 0, 30, 24);

  std::optional<Stretch> stretch(const std::vector<Rect>& main, const std::vector<Rect>& away = {},
                                 std::optional<double> notchRight = std::nullopt) const {
    return DodiRerBarNeighbours::hiddenStretch(main, away, arrow, mainScreen, awayScreen, notchRight);
  }
};

TEST_F(HiddenStretchTest, WithoutAMatchOrAStackTheChevronsPlaceIsMirrored) {
  EXPECT_EQ(stretch({item(500, 20), item(600, 22)}), (Stretch{500, 1380}));
}

TEST_F(HiddenStretchTest, TheSingleItemAsWideAsTheChevronEndsTheStretch) {
  EXPECT_EQ(stretch({item(500, 20), item(700, 30)}), (Stretch{500, 700}));
  // One away item right of the chevron: the match is looked for one further left.
  EXPECT_EQ(stretch({item(800, 20), item(700, 31.5), item(500, 20)}, {item(3340, 20)}), (Stretch{500, 700}));
  // An away item within a point of the chevron's left edge does not count.
  EXPECT_EQ(stretch({item(800, 29), item(700, 31.5), item(500, 20)}, {item(3301, 20)}), (Stretch{500, 800}));
}

TEST_F(HiddenStretchTest, StackedItemsGiveTheirEdgeAndNeverCountAsSingles) {
  // 890+30 and 900+20 share the right edge 920; the first is as wide as the chevron.
  EXPECT_EQ(stretch({item(890, 30), item(900, 20), item(500, 20)}), (Stretch{500, 920}));
  // Alone, the stack leads 30 pt left of its edge.
  EXPECT_EQ(stretch({item(890, 30), item(900, 20)}), (Stretch{890, 920}));
}

TEST_F(HiddenStretchTest, ItemsAreCleanedBeforeTheyAreRead) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Rect dropped;
    const char* why;
  };
  const Case cases[] = {
      {item(200, 301), "301 pt wide"},
      {item(200, 0.5), "under a point wide"},
      {item(0.5, 20), "at the screen's left edge"},
      {item(1500, 13), "past the screen's right edge"},
      {Rect::make(nan, 0, 20, 24), "no left edge"},
      {Rect::make(200, 0, inf, 24), "an endless width"},
      {Rect::make(-inf, 0, 20, 24), "an endless left edge"},
  };
  for (const auto& c : cases) EXPECT_EQ(stretch({c.dropped, item(500, 20)}), (Stretch{500, 1380})) << c.why;
  // The same item twice is one item, not a stack.
  EXPECT_EQ(stretch({item(500, 20), item(500, 20), item(600, 20)}), (Stretch{500, 1380}));
}

TEST_F(HiddenStretchTest, TheNotchAndTheLeastWidth) {
  EXPECT_EQ(stretch({item(500, 20)}, {}, 550), (Stretch{550, 1380}));
  EXPECT_EQ(stretch({item(500, 20)}, {}, 400), (Stretch{500, 1380}));
  EXPECT_EQ(stretch({item(500, 20)}, {}, 1379.5), std::nullopt) << "half a point is no stretch";
  EXPECT_EQ(stretch({item(500, 20)}, {}, 1379), (Stretch{1379, 1380}));
  EXPECT_EQ(stretch({}), std::nullopt) << "no candidate";
  EXPECT_EQ(stretch({item(1390, 20)}), std::nullopt) << "the only item lies right of the end";
}

}  // namespace
