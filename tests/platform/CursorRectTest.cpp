#include "platform/Cursor.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Asks for `cursor` over `rect` of itself (its bounds) whenever the window asks.
class Asking : public View {
 public:
  Asking(const Rect& frame, Rect rect, Cursor cursor) : View(frame), rect_(rect), cursor_(cursor) {}
  void resetCursorRects() override { addCursorRect(rect_, cursor_); }

 private:
  Rect rect_;
  Cursor cursor_;
};

class CursorRectTest : public testsupport::WorldTest {
 protected:
  // A global point (y down) for a point of the panel's content (y up).
  Point global(const Window& window, Point inWindow) {
    const double primary = driver.desktop().displays().front().frame.height();
    const Point onScreen = window.convertPointToScreen(inWindow);
    return Point{onScreen.x, primary - onScreen.y};
  }
};

TEST_F(CursorRectTest, ThePointerTakesTheCursorOfTheFrontRectangleUnderItAndTheArrowElsewhere) {
  Panel panel(Rect::make(100, 300, 300, 200), WindowStyle::borderless);
  View& content = *panel.contentView();
  // A pointing hand over the left half of a 100 x 100 view, y up from the panel's bottom.
  content.addSubview(std::make_unique<Asking>(Rect::make(0, 0, 100, 100), Rect::make(0, 0, 50, 100), Cursor::pointingHand));
  // An I-beam view in front of its lower-left corner.
  content.addSubview(std::make_unique<Asking>(Rect::make(0, 0, 20, 20), Rect::make(0, 0, 20, 20), Cursor::iBeam));
  // A hidden view asks for nothing that counts.
  content.addSubview(std::make_unique<Asking>(Rect::make(200, 0, 100, 100), Rect::make(0, 0, 100, 100), Cursor::pointingHand))
      .setHidden(true);
  // A view asking past its own edge counts only where it shows: its frame ends at x 280.
  content.addSubview(std::make_unique<Asking>(Rect::make(260, 150, 20, 20), Rect::make(0, 0, 100, 20), Cursor::pointingHand));
  panel.orderFront();

  struct Case {
    Point inWindow;
    Cursor expected;
  };
  const Case cases[] = {
      {{25, 80}, Cursor::pointingHand},  // left half, above the I-beam view
      {{10, 10}, Cursor::iBeam},         // the front view wins
      {{75, 80}, Cursor::arrow},         // right half: no rectangle
      {{250, 50}, Cursor::arrow},        // the hidden view
      {{270, 160}, Cursor::pointingHand},
      {{290, 160}, Cursor::arrow},       // the rectangle beyond the view's frame
      {{25, 80}, Cursor::pointingHand},
  };
  for (const Case& test : cases) {
    driver.postMouseMove(global(panel, test.inWindow));
    EXPECT_EQ(driver.cursor(), test.expected) << test.inWindow.x << "," << test.inWindow.y;
  }
  // Leaving the window brings the arrow back.
  driver.postMouseMove(Point{900, 10});
  EXPECT_EQ(driver.cursor(), Cursor::arrow);
}

TEST_F(CursorRectTest, RectanglesAreAskedForAfreshSoTheyFollowTheViewsFrame) {
  Panel panel(Rect::make(100, 300, 300, 200), WindowStyle::borderless);
  View& hand = panel.contentView()->addSubview(
      std::make_unique<Asking>(Rect::make(0, 0, 40, 40), Rect::make(0, 0, 40, 40), Cursor::pointingHand));
  panel.orderFront();
  driver.postMouseMove(global(panel, {20, 20}));
  EXPECT_EQ(driver.cursor(), Cursor::pointingHand);
  hand.setFrameOrigin(Point{100, 100});
  driver.postMouseMove(global(panel, {21, 20}));
  EXPECT_EQ(driver.cursor(), Cursor::arrow);
  driver.postMouseMove(global(panel, {120, 120}));
  EXPECT_EQ(driver.cursor(), Cursor::pointingHand);
  panel.orderOut();
  driver.postMouseMove(global(panel, {121, 120}));
  EXPECT_EQ(driver.cursor(), Cursor::arrow);
}

}  // namespace
