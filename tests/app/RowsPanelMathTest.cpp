/*
 * Checks the geometry behind the rows panel: how wide its content is, how many rows fit a height,
 * and where the panel lands on a set of displays. The placement cases describe the screens and the
 * pointer by hand, so the expected frames can be worked out on paper.
 */
#include "app/RowsPanelMath.h"

#include "platform/TextLayout.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace platform;

namespace {

Screen screen(Rect frame, double bar = 24) {
  Screen s;
  s.frame = frame;
  // The height shrinks while minY stays, and y grows upwards, so the bar is cut from the top: a
  // frame 900 high leaves 0 to 876.
  s.visibleFrame = Rect::make(frame.minX(), frame.minY(), frame.width(), frame.height() - bar);
  return s;
}

TEST(RowsPanelMathTest, TheTrailingAllowanceFollowsChecksThenSubmenus) {
  const double title = std::ceil(TextLayout::width("A title of some length here", TextLayout::systemFont(13)));
  RowsPanelRow plain{"a", "A title of some length here"};
  RowsPanelRow submenu{"s", "x"};
  submenu.kind = RowsPanelRowKind::submenu();
  RowsPanelRow checked{"c", "y"};
  checked.isChecked = true;
  EXPECT_EQ(RowsPanelMath::contentWidth({plain}, 0, 1000, 0), title + 38 + 18);
  // The widest title and the trailing allowance are found separately over the list: the submenu
  // row is titled only "x", yet its 38 is added to the long title of the plain row.
  EXPECT_EQ(RowsPanelMath::contentWidth({plain, submenu}, 0, 1000, 0), title + 38 + 38);
  EXPECT_EQ(RowsPanelMath::contentWidth({plain, submenu, checked}, 0, 1000, 5), 5 + title + 38 + 48);
  // Separators are not measured; the result keeps to the bounds.
  RowsPanelRow separator = RowsPanelRow::separator("s");
  // If it were measured, this title would reach the upper bound of 340, so a result of 190 shows
  // it is skipped.
  separator.title = std::string(300, 'W');
  EXPECT_EQ(RowsPanelMath::contentWidth({separator}, 190, 340, 0), 190);
  EXPECT_EQ(RowsPanelMath::contentWidth({}, 190, 340, 0), 190);
  EXPECT_EQ(RowsPanelMath::contentWidth({RowsPanelRow{"w", std::string(100, 'W')}}, 190, 340, 0), 340);
}

TEST(RowsPanelMathTest, RowsFittingCountsWholeRowsWithinTheBudget) {
  EXPECT_EQ(RowsPanelMath::rowsFitting(500, {}), 1);
  EXPECT_EQ(RowsPanelMath::rowsFitting(100, {0, 0}), 4);  // no geometry yet: budget / 24
  EXPECT_EQ(RowsPanelMath::rowsFitting(10, {0}), 1);
  // The values are running row bottoms, not heights, so 48 holds two rows exactly and 47.9 only
  // one.
  EXPECT_EQ(RowsPanelMath::rowsFitting(48, {24, 48, 72}), 2);
  EXPECT_EQ(RowsPanelMath::rowsFitting(47.9, {24, 48, 72}), 1);
  EXPECT_EQ(RowsPanelMath::rowsFitting(5, {24, 48}), 1);
  std::vector<double> many;
  for (int i = 1; i <= 60; ++i) many.push_back(i * 24.0);
  // All 60 rows end at 1440 and would fit in 5000, but the count stops at 40.
  EXPECT_EQ(RowsPanelMath::rowsFitting(5000, many), 40);
  EXPECT_EQ(RowsPanelMath::listHeight(0, 0), 24);
  EXPECT_EQ(RowsPanelMath::listHeight(3, 0), 72);
  EXPECT_EQ(RowsPanelMath::listHeight(3, 59), 59);
}

TEST(RowsPanelMathTest, AnAnchorOnAnotherDisplayIsReplacedUnderThePointer) {
  RowsPanelMath::PlacementInput input;
  input.size = Size{200, 100};
  input.screens = {screen(Rect::make(0, 0, 1440, 900)), screen(Rect::make(1440, 0, 1920, 1080))};
  input.pointer = Point{2000, 1070};
  input.anchorRect = Rect::make(700, 876, 24, 24);  // on the first display
  input.statusBarThickness = 0;                    // none reported: 24
  // Under a stand-in at the pointer whose bottom is one bar below the top (1056), held 8 pt
  // inside the visible frame.
  EXPECT_EQ(RowsPanelMath::panelFrame(input), Rect::make(1900, 1056 - 8 - 100, 200, 100));
  // Pointer and anchor now share the first display, so the real anchor counts: its middle, 712,
  // less half of 200 gives 612, and 876 less 8 gives the top, 868.
  input.pointer = Point{700, 880};
  EXPECT_EQ(RowsPanelMath::panelFrame(input), Rect::make(612, 868 - 100, 200, 100));
}

TEST(RowsPanelMathTest, WithoutAnAnchorThePanelHangsUnderTheTopOfThePointersScreen) {
  RowsPanelMath::PlacementInput input;
  input.size = Size{200, 100};
  input.screens = {screen(Rect::make(0, 0, 1440, 900)), screen(Rect::make(1440, 0, 1920, 1080))};
  input.pointer = Point{3000, 500};
  // Centred on the second display, with the panel's top 120 below the visible top of 1056, so y is
  // 836.
  EXPECT_EQ(RowsPanelMath::panelFrame(input), Rect::make(1440 + 960 - 100, 1056 - 120 - 100, 200, 100));
  // A pointer off every screen counts as on the main screen, the one with the key window;
  // without one, as on the first.
  input.pointer = Point{-50, -50};
  input.mainScreen = input.screens[1];
  EXPECT_EQ(RowsPanelMath::panelFrame(input).midX(), 1440 + 960);
  input.mainScreen = std::nullopt;
  EXPECT_EQ(RowsPanelMath::panelFrame(input).midX(), 720);
  EXPECT_FALSE(RowsPanelMath::screenForPointer({}, std::nullopt, Point{0, 0}));
}

}  // namespace
