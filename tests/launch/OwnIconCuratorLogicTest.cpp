#include "launch/own-icons/OwnIconCuratorLogic.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using platform::Rect;

TEST(OwnIconCuratorLogicTest, AClassicHideIsSafeExactlyWhenNoIconStartsMoreThanTwoPointsLeftOfTheSeparator) {
  struct Case {
    const char* name;
    std::vector<OwnIconMinX> icons;
    bool safe;
  };
  // The separator's right edge is at 400.
  const std::vector<Case> cases{
      {"no own icon proves nothing", {}, false},
      {"all right of the edge", {{"Notes", 420}, {"the hub", 460}}, true},
      {"starting on the edge", {{"Notes", 400}}, true},
      {"2 pt left still counts as right", {{"Notes", 398}}, true},
      {"just over 2 pt left", {{"Notes", 397.99}}, false},
      {"one of several left", {{"Notes", 420}, {"Folders", 250}, {"the hub", 460}}, false},
      {"an unreadable edge is not left", {{"Notes", std::nan("")}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OwnIconCuratorLogic::classicHideSafe(400, c.icons), c.safe);
    // The same margin as the list of icons left of the separator: safe exactly when it is empty.
    if (!c.icons.empty()) {
      EXPECT_EQ(c.safe, ownIconsLeftOfSeparator(400, c.icons, OwnIconCuratorLogic::kSeparatorMargin).empty());
    }
  }
}

TEST(OwnIconCuratorLogicTest, TheNotchEdgeCountsOnlyOnANotchedMainScreenThatReportsIt) {
  const auto screen = [](double inset, std::optional<double> edge) {
    platform::Screen made;
    made.frame = Rect::make(0, 0, 1512, 982);
    made.safeAreaTopInset = inset;
    made.notchRightEdge = edge;
    return std::optional<platform::Screen>(made);
  };
  struct Case {
    const char* name;
    std::optional<platform::Screen> main;
    double edge;
  };
  const std::vector<Case> cases{
      {"no main screen", std::nullopt, 0},
      {"no notch", screen(0, std::nullopt), 0},
      {"an area without an inset", screen(0, 846), 0},
      {"an inset without an area", screen(33, std::nullopt), 0},
      {"a notch", screen(33, 846), 846},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OwnIconCuratorLogic::notchRightEdge(c.main), c.edge);
  }
}

TEST(OwnIconCuratorLogicTest, AnIconIsEatenOffTheLeftEdgeOrWithItsMiddleLeftOfTheNotch) {
  struct Case {
    const char* name;
    std::vector<Rect> frames;
    double notchRightEdge;
    bool eaten;
  };
  const std::vector<Case> cases{
      {"nothing on the bar", {}, 846, false},
      {"all right of the notch", {Rect::make(900, 0, 20, 33), Rect::make(930, 0, 20, 33)}, 846, false},
      {"a negative left edge without a notch", {Rect::make(-4, 0, 20, 24)}, 0, true},
      {"a negative left edge with a notch", {Rect::make(900, 0, 20, 33), Rect::make(-30, 0, 20, 33)}, 846, true},
      {"the middle left of the notch edge", {Rect::make(830, 0, 30, 33)}, 846, true},
      {"the middle on the notch edge", {Rect::make(831, 0, 30, 33)}, 846, false},
      {"straddling, middle right of it", {Rect::make(840, 0, 30, 33)}, 846, false},
      {"left edge at 0 without a notch", {Rect::make(0, 0, 20, 24)}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OwnIconCuratorLogic::ownIconEaten(c.frames, c.notchRightEdge), c.eaten);
  }
}

}  // namespace
