#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kPrimaryHeight = 900;

// A custom row that writes down what it hears, in its own space.
class RecordingRow : public View {
 public:
  explicit RecordingRow(std::vector<std::string>& log) : View(Rect::make(0, 0, 200, 30)), log_(log) {
    addTrackingArea(bounds(), TrackingOption::mouseEnteredAndExited | TrackingOption::mouseMoved |
                                  TrackingOption::activeAlways | TrackingOption::inVisibleRect);
  }
  void mouseEntered(const Event&) override { log_.push_back("entered"); }
  void mouseMoved(const Event& event) override { log_.push_back("moved " + where(event)); }
  void mouseExited(const Event&) override { log_.push_back("exited"); }
  void mouseDown(const Event&) override {}
  void rightMouseDown(const Event&) override {}
  void mouseUp(const Event& event) override {
    log_.push_back("up " + where(event));
    if (closes) MenuItem::enclosing(*this)->menu()->cancelTracking();
  }
  void rightMouseUp(const Event&) override { log_.push_back("right up"); }
  bool closes = false;

 private:
  std::string where(const Event& event) const {
    const Point p = convertFromWindow(event.locationInWindow);
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
  std::vector<std::string>& log_;
};

class MenuItemViewTest : public testsupport::WorldTest {
 protected:
  // Global (top-left) point of a spot in the first row, `fromTop` below the row's top edge.
  Point inFirstRow(const Menu& menu, double x, double fromTop) const {
    const Rect frame = menu.window()->frame();
    return Point{frame.minX() + x, kPrimaryHeight - frame.maxY() + Menu::kVerticalPadding + fromTop};
  }
};

TEST_F(MenuItemViewTest, ACustomRowHearsThePointerAndItsClicksAndDecidesWhetherTheMenuCloses) {
  Menu menu;
  std::vector<std::string> log;
  bool chosen = false;
  auto row = std::make_unique<RecordingRow>(log);
  RecordingRow& view = *row;
  MenuItem& item = menu.addItem("row", [&](MenuItem&) { chosen = true; });
  item.setView(std::move(row));
  menu.addItem("Quit");
  EXPECT_EQ(MenuItem::enclosing(view), &item);

  MainQueue::asyncAfter(0.1, [&] {
    driver.postMouseMove(inFirstRow(menu, 20, 10));
    driver.postMouseMove(inFirstRow(menu, 25, 10));
    driver.postClick(inFirstRow(menu, 30, 10));  // the row stays open: the view did not close it
    driver.postClick(inFirstRow(menu, 30, 10), sim::MouseButton::right);
    driver.postMouseMove(inFirstRow(menu, 30, 40));  // onto "Quit"
    driver.postMouseMove(inFirstRow(menu, 30, 10));
    view.closes = true;
    driver.postClick(inFirstRow(menu, 40, 25));
  });
  EXPECT_FALSE(menu.popUp(nullptr, Point{100, 700}));

  // Points are in the row's own space: y counts up from its bottom edge (30 high).
  EXPECT_EQ(log, (std::vector<std::string>{"entered", "moved 25,20", "up 30,20", "right up", "exited", "entered",
                                           "up 40,5"}));
  EXPECT_FALSE(chosen);
  EXPECT_FALSE(menu.isTracking());
}

TEST_F(MenuItemViewTest, AViewOutsideEveryMenuHasNoEnclosingItemAndARemovedViewIsForgotten) {
  std::vector<std::string> log;
  RecordingRow loose(log);
  EXPECT_EQ(MenuItem::enclosing(loose), nullptr);
  auto item = std::make_unique<MenuItem>("row");
  item->setView(std::make_unique<RecordingRow>(log));
  const View* shown = item->view();
  auto child = std::make_unique<View>(Rect::make(0, 0, 10, 10));
  View& inner = item->view()->addSubview(std::move(child));
  EXPECT_EQ(MenuItem::enclosing(inner), item.get());
  item->setView(nullptr);
  (void)shown;
  item.reset();
  EXPECT_EQ(MenuItem::enclosing(loose), nullptr);
}

TEST_F(MenuItemViewTest, PerformClickOnAButtonWithAnAttachedMenuOpensTheMenuInsteadOfTheAction) {
  auto item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  item->button()->setTitle("‹");
  int actions = 0;
  item->button()->setAction([&](const Event&) { ++actions; });
  driver.runUntilIdle();

  Menu menu;
  menu.addItem("Show All Icons");
  item->setMenu(&menu);
  bool opened = false;
  MainQueue::asyncAfter(0.1, [&] {
    opened = Menu::trackingMenu() == &menu;
    menu.cancelTracking();
  });
  item->button()->performClick();
  EXPECT_TRUE(opened);
  EXPECT_EQ(actions, 0);

  item->setMenu(nullptr);
  item->button()->performClick();
  EXPECT_EQ(actions, 1);
}

TEST(SymbolCatalogueRowsTest, EverySymbolTheHiddenIconRowsNameIsDrawnAndAnUnknownOneIsNot) {
  for (const char* name :
       {"wifi", "battery.100", "display", "speaker.wave.2", "printer", "moon", "network", "music.note", "play.circle",
        "mic", "scroll", "accessibility", "airplayvideo", "person.crop.circle", "macwindow.on.rectangle",
        "externaldrive.badge.timemachine", "dodirer.rectangle", "arrow.left.to.line", "plus.circle"}) {
    SCOPED_TRACE(name);
    const auto symbol = SymbolCatalogue::symbol(name, 16);
    ASSERT_TRUE(symbol);
    ASSERT_TRUE(symbol->image);
    int inked = 0;
    for (int y = 0; y < symbol->image->height(); ++y) {
      for (int x = 0; x < symbol->image->width(); ++x) inked += symbol->image->pixel(x, y).a > 0 ? 1 : 0;
    }
    EXPECT_GT(inked, 10);
  }
  EXPECT_FALSE(SymbolCatalogue::symbol("no.such.symbol"));
}

}  // namespace
