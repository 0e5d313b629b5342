/*
 * Posts clicks at views in titled windows, non-activating panels, a popover and a table, and
 * checks which first clicks act and which only bring the window forward. What decides is the
 * view's acceptsFirstMouse, which counts while the window is not key or the program is inactive.
 * The tests set up that state, post a click at a point flipped into the driver's coordinates, then
 * read press counters or, for the table, the selected row. A first click changes the state, so a
 * second one at the same spot is an ordinary click, and the order of clicks matters.
 */
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Popover.h"
#include "platform/ProcessInfo.h"
#include "platform/ScrollView.h"
#include "platform/SharedApplication.h"
#include "platform/TableView.h"
#include "platform/View.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace platform;

namespace {

constexpr double kScreenHeight = 900;

// Gives the middle of a view as a point for postClick. Screen rectangles have y growing upwards
// and posted points have y growing downwards, hence the subtraction: a view spanning y 320 to 344
// on screen has its middle at 332 and is clicked at 900 - 332 = 568.
Point clickPointOf(const View& view) {
  const Rect onScreen = view.convertToScreen(view.bounds());
  return Point{onScreen.midX(), kScreenHeight - onScreen.midY()};
}

// A view that counts the presses it is sent; whether it takes the first one is set.
class PressCounter : public View {
 public:
  PressCounter(const Rect& frame, bool acceptsFirst) : View(frame), acceptsFirst_(acceptsFirst) {}
  bool acceptsFirstMouse(const Event&) const override { return acceptsFirst_; }
  void mouseDown(const Event&) override { ++downs; }
  void mouseUp(const Event&) override { ++ups; }
  int downs = 0;
  int ups = 0;

 private:
  bool acceptsFirst_;
};

// A window with a plain push button and a view that accepts the first mouse.
struct ClickWindow {
  // The button's handler captures this, so the object has to stay where it was built. The content
  // view owns the three subviews; the pointers kept here are valid as long as the window holds
  // them.
  explicit ClickWindow(const Rect& frame, unsigned style = WindowStyle::titled) : window(frame, style) {
    View& content = *window.contentView();
    button = &content.addSubview(std::make_unique<Button>("Go", [this] { ++pressed; }));
    button->setFrame(Rect::make(20, 20, 80, 24));
    accepting = &content.addSubview(std::make_unique<PressCounter>(Rect::make(120, 20, 80, 24), true));
    refusing = &content.addSubview(std::make_unique<PressCounter>(Rect::make(220, 20, 80, 24), false));
  }
  Window window;
  Button* button = nullptr;
  PressCounter* accepting = nullptr;
  PressCounter* refusing = nullptr;
  int pressed = 0;
};

class FirstClickTest : public testsupport::WorldTest {
 protected:
  pid_t own() const { return ProcessInfo::processIdentifier(); }
  pid_t other() { return driver.launchApp("com.example.other", "Other"); }
};

TEST_F(FirstClickTest, AFirstClickOnTheInactiveProgramsWindowActsOnlyWhereTheViewAcceptsIt) {
  ClickWindow shown(Rect::make(100, 300, 320, 80));
  shown.window.makeKeyAndOrderFront();
  driver.activateApp(other());
  // Checks the premise: were the program still active, the next click would be an ordinary one and
  // prove nothing.
  ASSERT_FALSE(SharedApplication::isActive());

  driver.postClick(clickPointOf(*shown.button));
  EXPECT_EQ(shown.pressed, 0) << "a plain button waits for its own click";
  EXPECT_TRUE(SharedApplication::isActive()) << "the click still brings the program forward";
  EXPECT_TRUE(shown.window.isKeyWindow());
  driver.postClick(clickPointOf(*shown.button));
  EXPECT_EQ(shown.pressed, 1) << "the second click acts";

  // The previous click made the program active, so the other application is brought forward again
  // to make the next click a first click once more.
  driver.activateApp(other());
  driver.postClick(clickPointOf(*shown.refusing));
  EXPECT_EQ(shown.refusing->downs + shown.refusing->ups, 0) << "neither the press nor its release reaches it";
  driver.activateApp(other());
  driver.postClick(clickPointOf(*shown.accepting));
  EXPECT_EQ(shown.accepting->downs, 1) << "a view that accepts the first mouse acts at once";
  EXPECT_EQ(shown.accepting->ups, 1);
  EXPECT_TRUE(SharedApplication::isActive());
}

TEST_F(FirstClickTest, AFirstClickOnAWindowThatIsNotKeyMakesItKeyAndASecondClickActs) {
  driver.activateApp(own());
  // The frames span y 300 to 380 and 500 to 580, so neither window covers the other's views and
  // both can be clicked whatever their stacking.
  ClickWindow behind(Rect::make(100, 300, 320, 80));
  ClickWindow front(Rect::make(100, 500, 320, 80));
  behind.window.makeKeyAndOrderFront();
  front.window.makeKeyAndOrderFront();
  ASSERT_FALSE(behind.window.isKeyWindow());

  driver.postClick(clickPointOf(*behind.button));
  EXPECT_EQ(behind.pressed, 0);
  EXPECT_TRUE(behind.window.isKeyWindow());
  // Gives a window's index in the desktop's window list, matched by window number. The list runs
  // front to back, so a smaller index means nearer the front.
  const auto place = [&](const Window& window) {
    const auto& list = driver.desktop().windows();
    return std::ranges::find_if(list, [&](const auto& entry) { return entry.number == window.windowNumber(); }) - list.begin();
  };
  EXPECT_LT(place(behind.window), place(front.window)) << "and brought in front";
  driver.postClick(clickPointOf(*behind.button));
  EXPECT_EQ(behind.pressed, 1);

  // The clicks above made the other window key, so this is again a first click for the front
  // window. It makes that window key, which is why the refusing view takes the click that follows.
  driver.postClick(clickPointOf(*front.accepting));
  EXPECT_EQ(front.accepting->downs, 1) << "accepted as it makes the window key";
  EXPECT_TRUE(front.window.isKeyWindow());
  driver.postClick(clickPointOf(*front.refusing));
  EXPECT_EQ(front.refusing->downs, 1) << "the key window's views all take clicks";
}

// Windows that never activate the program and are not made key by a click take every click as
// the system's do: the bar's windows, menus and never-key panels. A non-activating panel that
// can become key takes its first click only where the view accepts it, until it is key.
TEST_F(FirstClickTest, ANonActivatingPanelAsksOnlyWhileItIsNotKey) {
  driver.activateApp(other());
  // The second click always adds one press, so the totals after two clicks are 2, 2 and 1 for the
  // three cases.
  struct Case {
    const char* what;
    bool canBecomeKey;
    bool madeKey;
    int pressesAfterFirstClick;
  };
  const Case cases[] = {
      {"never key", false, false, 1},
      {"key already", true, true, 1},
      {"not key yet", true, false, 0},
  };
  for (const Case& c : cases) {
    // Overrides canBecomeKey so that each case decides whether a click may make its panel key.
    class KeyPanel : public Panel {
     public:
      KeyPanel(const Rect& frame, bool key) : Panel(frame, WindowStyle::nonactivatingPanel), key_(key) {}
      bool canBecomeKey() const override { return key_; }

     private:
      bool key_;
    };
    auto panel = std::make_unique<KeyPanel>(Rect::make(100, 300, 320, 80), c.canBecomeKey);
    int pressed = 0;
    auto& button = panel->contentView()->addSubview(std::make_unique<Button>("Go", [&] { ++pressed; }));
    button.setFrame(Rect::make(20, 20, 80, 24));
    panel->orderFrontRegardless();
    // Made key directly, with the other application still in front: the panel can be key while the
    // program is inactive.
    if (c.madeKey) panel->makeKey();
    driver.postClick(clickPointOf(button));
    EXPECT_EQ(pressed, c.pressesAfterFirstClick) << c.what;
    EXPECT_FALSE(SharedApplication::isActive()) << c.what << ": a non-activating panel leaves the program behind";
    driver.postClick(clickPointOf(button));
    EXPECT_EQ(pressed, c.pressesAfterFirstClick + 1) << c.what;
    panel->orderOut();
  }
}

// A popover shown while another application is in front is not key: a plain button in it only
// brings it forward, a view that accepts the first mouse acts at once, and neither click
// activates the program.
TEST_F(FirstClickTest, APopoverShownWhileAnotherApplicationIsInFrontAsksItsViews) {
  // The subview pointers are null until loadView has run, so the test may use them only after the
  // popover has been shown.
  class Content : public ViewController {
   public:
    std::unique_ptr<View> loadView() override {
      auto view = std::make_unique<View>(Rect::make(0, 0, 320, 80));
      button = &view->addSubview(std::make_unique<Button>("Go", [this] { ++pressed; }));
      button->setFrame(Rect::make(20, 20, 80, 24));
      accepting = &view->addSubview(std::make_unique<PressCounter>(Rect::make(120, 20, 80, 24), true));
      return view;
    }
    Button* button = nullptr;
    PressCounter* accepting = nullptr;
    int pressed = 0;
  };
  driver.activateApp(other());
  // Declared before the popover, which is given a plain pointer to it, so that it is destroyed
  // after the popover.
  Content content;
  Popover popover;
  // The test clicks right after showing the popover and shows it again right after closing it,
  // with no wait for an animation.
  popover.setAnimates(false);
  popover.setContentViewController(&content);
  popover.show(Rect::make(600, 870, 24, 24), RectEdge::minY);
  ASSERT_FALSE(popover.window()->isKeyWindow());

  driver.postClick(clickPointOf(*content.accepting));
  EXPECT_EQ(content.accepting->ups, 1) << "the first click acts";
  popover.close();  // shown again, it is not key again
  popover.show(Rect::make(600, 870, 24, 24), RectEdge::minY);
  ASSERT_FALSE(popover.window()->isKeyWindow());
  driver.postClick(clickPointOf(*content.button));
  EXPECT_EQ(content.pressed, 0) << "a plain button waits for its own click";
  driver.postClick(clickPointOf(*content.button));
  EXPECT_EQ(content.pressed, 1);
  EXPECT_FALSE(SharedApplication::isActive()) << "a popover's window never activates the program";
}

// A table takes its cells' clicks, so it answers a first click as the cell under the pointer does.
TEST_F(FirstClickTest, ATableTakesTheFirstClickWhereItsCellAcceptsIt) {
  class Rows : public TableViewDelegate {
   public:
    // The flag is passed on to each cell view, which makes the cell's answer to acceptsFirstMouse
    // the one thing that differs between the two rounds.
    explicit Rows(bool accepting) : accepting_(accepting) {}
    int numberOfRows(TableView&) override { return 3; }
    std::unique_ptr<View> viewForRow(TableView&, int) override {
      return std::make_unique<PressCounter>(Rect::make(0, 0, 10, 10), accepting_);
    }

   private:
    bool accepting_;
  };
  for (const bool accepting : {true, false}) {
    // Declared before the window so that the delegate outlives the table that points to it.
    Rows rows(accepting);
    Window window(Rect::make(100, 300, 200, 100), WindowStyle::titled);
    auto scroll = std::make_unique<ScrollView>(Rect::make(0, 0, 200, 100));
    // The reference stays good after the scroll view is moved into the window, since the move
    // hands over ownership and leaves the objects in place.
    auto& table = scroll->setDocumentView(std::make_unique<TableView>());
    window.contentView()->addSubview(std::move(scroll));
    table.setDelegate(&rows);
    table.reloadData();
    // Ordered in without being made key, so the click below is a first click on both counts:
    // inactive program and window not key.
    window.orderFront();
    driver.activateApp(other());
    const Rect row = table.convertToScreen(table.rectOfRow(1));
    driver.postClick(Point{row.midX(), kScreenHeight - row.midY()});
    // Row 1 is the middle one of three, and -1 means that no row is selected. The window becomes
    // key in both rounds, so a refused click is lost to the table but not to the window.
    EXPECT_EQ(table.selectedRow(), accepting ? 1 : -1) << accepting;
    EXPECT_TRUE(window.isKeyWindow()) << accepting;
  }
}

}  // namespace
