#include "app/AnchorDismissGuard.h"

#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>

using namespace platform;

namespace {

class AnchorDismissGuardTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    item = std::make_unique<Panel>(Rect::make(900, 876, 24, 24), WindowStyle::borderless);
    item->setLevel(WindowLevel::statusBar);
    item->orderFront();
  }
  void TearDown() override {
    item.reset();
    WorldTest::TearDown();
  }
  // A mouse event at an AppKit screen point, outside any window.
  void currentClick(Point onScreen, double at, EventType type = EventType::leftMouseUp) {
    Event event;
    event.type = type;
    event.locationInWindow = onScreen;
    event.timestamp = at;
    driver.setCurrentEvent(event);
  }
  View& button() { return *item->contentView(); }

  std::unique_ptr<Panel> item;
};

TEST_F(AnchorDismissGuardTest, TheDismissingClickIsSwallowedForThreeQuartersOfASecond) {
  struct Case {
    double after;
    bool swallowed;
  };
  for (const Case c : {Case{0, true}, Case{0.74, true}, Case{0.75, false}, Case{2, false}, Case{-0.01, false}}) {
    AnchorDismissGuard guard;
    guard.recordDismiss(&button(), std::nullopt, Point{910, 890}, 1000);
    ASSERT_TRUE(guard.record);
    EXPECT_EQ(guard.record->zone, Rect::make(900, 876, 24, 24));
    currentClick(Point{910, 890}, 1000 + c.after);
    EXPECT_EQ(guard.shouldSwallowOpen(), c.swallowed) << "after " << c.after;
    // The record is used up either way.
    EXPECT_FALSE(guard.record);
    EXPECT_FALSE(guard.shouldSwallowOpen());
  }
}

TEST_F(AnchorDismissGuardTest, TheZoneTakesItsLeftAndBothHorizontalEdgesButNotItsRightEdge) {
  struct Case {
    Point at;
    bool swallowed;
  };
  for (const Case c : {Case{{900, 888}, true}, Case{{924, 888}, false}, Case{{923.9, 888}, true},
                       Case{{910, 900}, true}, Case{{910, 876}, true}, Case{{910, 875.9}, false}}) {
    AnchorDismissGuard guard;
    guard.recordDismiss(&button(), std::nullopt, Point{910, 890}, 1000);
    currentClick(c.at, 1000.1);
    EXPECT_EQ(guard.shouldSwallowOpen(), c.swallowed) << c.at.x << "," << c.at.y;
  }
}

TEST_F(AnchorDismissGuardTest, AClickAwayFromTheAnchorOrWithoutAWindowLeavesNoRecord) {
  AnchorDismissGuard guard;
  guard.recordDismiss(&button(), std::nullopt, Point{300, 400}, 1000);
  EXPECT_FALSE(guard.record);
  guard.recordDismiss(&button(), std::nullopt, Point{910, 890}, 1000);
  guard.recordDismiss(nullptr, std::nullopt, Point{910, 890}, 1000);
  EXPECT_FALSE(guard.record);
  View loose(Rect::make(0, 0, 20, 20));
  guard.recordDismiss(&loose, std::nullopt, Point{910, 890}, 1000);
  EXPECT_FALSE(guard.record);
  // The owner's anchor rectangle stands for the button when it gave one.
  guard.recordDismiss(&button(), Rect::make(400, 876, 30, 24), Point{410, 899}, 1000);
  ASSERT_TRUE(guard.record);
  EXPECT_EQ(guard.record->zone, Rect::make(400, 876, 30, 24));
}

TEST_F(AnchorDismissGuardTest, ADismissOnAnotherDisplaysBarRecordsTheAnchorsWidthCentredOnTheClick) {
  driver.addDisplay(Rect::make(1440, 0, 1920, 1080), 1);
  AnchorDismissGuard guard;
  guard.recordDismiss(&button(), std::nullopt, Point{2000, 1070}, 1000);
  ASSERT_TRUE(guard.record);
  EXPECT_EQ(guard.record->zone, Rect::make(1988, 1056, 24, 24));
  currentClick(Point{2000, 1070}, 1000.2);
  EXPECT_TRUE(guard.shouldSwallowOpen());
}

TEST_F(AnchorDismissGuardTest, AKeyPressOrNoEventNeverSwallows) {
  AnchorDismissGuard guard;
  guard.recordDismiss(&button(), std::nullopt, Point{910, 890}, 1000);
  currentClick(Point{910, 890}, 1000.1, EventType::keyDown);
  EXPECT_FALSE(guard.shouldSwallowOpen());
  guard.recordDismiss(&button(), std::nullopt, Point{910, 890}, 1000);
  driver.setCurrentEvent(std::nullopt);
  EXPECT_FALSE(guard.shouldSwallowOpen());
  // A click in a window is read in that window's space.
  guard.recordDismiss(&button(), std::nullopt, Point{910, 890}, 1000);
  Event inItem;
  inItem.type = EventType::leftMouseDown;
  inItem.windowNumber = static_cast<int>(item->windowNumber());
  inItem.locationInWindow = Point{10, 14};
  inItem.timestamp = 1000.3;
  driver.setCurrentEvent(inItem);
  EXPECT_TRUE(guard.shouldSwallowOpen());
}

}  // namespace
