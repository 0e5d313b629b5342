#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Window.h"
#include "platform/ProcessInfo.h"
#include "tests/support/TestWorld.h"

#include <memory>

using namespace platform;

namespace {

// Paints only its left half, as a popover's bubble leaves its window's margin clear.
class HalfPainted : public View {
 public:
  using View::View;
  void mouseDown(const Event&) override { ++downs; }
  int downs = 0;

 protected:
  void draw(Canvas& canvas) override {
    canvas.fillRect(Rect::make(0, 0, frame().width() / 2, frame().height()), Color::rgb(200, 60, 60));
  }
};

// The program is in front, as it is while a user works in its windows.
class SeeThroughClickTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.activateApp(ProcessInfo::processIdentifier());
  }
};

// A click on a clear part of a window that is not opaque reaches the window below it; a click
// on its painted part stays with it. An opaque window takes clicks everywhere.
TEST_F(SeeThroughClickTest, ClearPartsOfAWindowLetClicksThroughToTheWindowBelow) {
  const double primary = driver.desktop().displays().front().frame.height();
  Panel below(Rect::make(0, primary - 200, 400, 200), WindowStyle::borderless);
  int pressed = 0;
  Button& button = below.contentView()->addSubview(std::make_unique<Button>("Below", [&] { ++pressed; }));
  button.setFrame(Rect::make(0, 0, 400, 200));
  below.orderFront();

  Window above(Rect::make(100, primary - 150, 200, 100), WindowStyle::borderless);
  above.setOpaque(false);
  above.setBackgroundColor(DynamicColor(Color::clear()));
  above.setHasShadow(false);
  above.setLevel(WindowLevel::floating);
  auto* painted = &above.setContentView(std::make_unique<HalfPainted>(Rect::make(0, 0, 200, 100)));
  auto* half = static_cast<HalfPainted*>(painted);
  above.orderFrontRegardless();

  driver.postClick({250, 100});  // over the clear right half
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(half->downs, 0);
  driver.postClick({150, 100});  // over the painted left half
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(half->downs, 1);

  above.setOpaque(true);
  driver.postClick({250, 100});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(half->downs, 2);
}

}  // namespace
