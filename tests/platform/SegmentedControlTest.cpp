#include "platform/SegmentedControl.h"

#include "platform/Event.h"
#include "platform/SeparatorBox.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SegmentedControl, FixedWidthsKeepTheirSizeAndTheRestShareWhatIsLeft) {
  SegmentedControl control({"24h", "2d", "7d"}, SegmentTracking::selectOne);
  control.setFrameSize({122, 20});
  EXPECT_EQ(control.segmentRect(0), Rect::make(0, 0, 122.0 / 3, 20));
  control.setWidth(38, 0);
  control.setWidth(38, 1);
  EXPECT_EQ(control.segmentRect(1), Rect::make(38, 0, 38, 20));
  EXPECT_EQ(control.segmentRect(2), Rect::make(76, 0, 46, 20));
  EXPECT_EQ(control.segmentRect(3), Rect{});
  EXPECT_EQ(control.segmentAt({80, 5}), 2);
  EXPECT_EQ(control.segmentAt({500, 5}), -1);
}

TEST(SegmentedControl, ClicksSelectOneSegmentAndRunTheAction) {
  int actions = 0;
  SegmentedControl control({"a", "b"}, SegmentTracking::selectOne, [&] { ++actions; });
  control.setFrameSize({100, 20});
  EXPECT_EQ(control.selectedSegment(), -1);
  control.performClick(1);
  EXPECT_EQ(control.selectedSegment(), 1);
  EXPECT_EQ(actions, 1);
  control.performClick(7);  // no such segment: nothing happens
  EXPECT_EQ(actions, 1);
  control.setSelectedSegment(9);
  EXPECT_EQ(control.selectedSegment(), -1);

  SegmentedControl momentary({"a", "b"}, SegmentTracking::momentary, [&] { ++actions; });
  momentary.performClick(0);
  EXPECT_EQ(momentary.selectedSegment(), -1);
  EXPECT_EQ(actions, 2);
}

class SegmentedControlWindowTest : public testsupport::WorldTest {};

TEST_F(SegmentedControlWindowTest, AMouseDownPicksTheSegmentUnderThePointer) {
  Panel window(Rect::make(300, 300, 200, 60), WindowStyle::borderless);
  window.orderFront();
  auto& control = window.contentView()->addSubview(
      std::make_unique<SegmentedControl>(std::vector<std::string>{"a", "b", "c"}, SegmentTracking::selectOne));
  control.setFrame(Rect::make(20, 10, 90, 20));
  Event down;
  down.type = EventType::leftMouseDown;
  down.locationInWindow = control.convertToWindow(Point{70, 10});
  control.mouseDown(down);
  EXPECT_EQ(control.selectedSegment(), 2);
  // Drawn: the selected segment in the accent colour.
  const auto image = control.renderToImage(1);
  const Pixel selected = image->pixel(75, 10);
  EXPECT_GT(selected.a, 200);
}

TEST(SeparatorBox, DrawsOneLineAlongItsLongerSide) {
  SeparatorBox box(Rect::make(0, 0, 50, 4));
  const auto image = box.renderToImage(1);
  EXPECT_GT(image->pixel(25, 0).a, 0);
  EXPECT_EQ(image->pixel(25, 2).a, 0);
}
