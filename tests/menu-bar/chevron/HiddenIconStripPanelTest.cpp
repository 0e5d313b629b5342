/*
 * Checks where two floating strips of hidden icons are placed and how long they live. The
 * placement tests call static functions on plain rectangles; the others run in a simulated world
 * where a driver posts pointer events. The strip controller holds a panel, two event monitors and
 * a tooltip and gives them all up on close, while the bar controller keeps its panel as long as
 * keys and frame stay the same and adds no monitors. Frames have y up and posted events y down, so
 * points taken from a frame are flipped by globalOf first.
 */
#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/chevron/HiddenIconStripPanelController.h"
#include "menu-bar/chevron/IconTooltip.h"
#include "menu-bar/pile/ApplePileBarController.h"

#include "platform/EventMonitor.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"
#include "platform/SharedApplication.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr double kPrimaryHeight = 900;

// The log is captured by reference and must outlive the cells; the name is copied, because the
// loop variable refers into the caller's vector.
std::vector<HiddenIconStripView::Cell> cellsNamed(const std::vector<std::string>& names, std::vector<std::string>& log) {
  std::vector<HiddenIconStripView::Cell> cells;
  for (const auto& name : names) cells.push_back({BarRowIcon::symbol("wifi"), name, [&log, name] { log.push_back(name); }});
  return cells;
}

// Flips y around the primary display's height, so y = 700 becomes 200. The constant must match the
// simulated display, or clicks miss their targets.
Point globalOf(Point appKit) { return Point{appKit.x, kPrimaryHeight - appKit.y}; }

// The strip is centred on the anchor and hangs 4 below it, then is clamped to 8 inside the frame.
// An anchor at x = 700 has its centre at 710, so x = 710 - 70 = 640; at x = 1420 the unclamped
// 1360 is cut to 1292, and at x = 2 the unclamped -58 is raised to 8. On the bar, 876 - 4 - 42 =
// 830 is cut to 826.
TEST(HiddenIconStripPanelPlacementTest, UnderTheAnchorKept8PointsInsideTheVisibleFrame) {
  const Rect visible = Rect::make(0, 0, 1440, 876);
  const Size size{140, 42};
  struct Case {
    const char* what;
    Rect anchor;
    Point origin;
  };
  for (const Case& c : std::vector<Case>{
           {"in the middle", Rect::make(700, 600, 20, 24), {640, 600 - 42 - 4}},
           {"near the right edge", Rect::make(1420, 600, 20, 24), {1440 - 140 - 8, 554}},
           {"near the left edge", Rect::make(2, 600, 20, 24), {8, 554}},
           {"below the bottom", Rect::make(700, 20, 20, 24), {640, 8}},
           // A button on the bar sits above the visible frame: the top inset holds.
           {"on the bar", Rect::make(700, 876, 20, 24), {640, 876 - 42 - 8}},
       }) {
    EXPECT_EQ(HiddenIconStripPanelController::anchoredOrigin(size, c.anchor, visible), c.origin) << c.what;
  }
  // Bounds too small for both clamps: the upper one wins.
  EXPECT_EQ(HiddenIconStripPanelController::anchoredOrigin(size, Rect::make(50, 60, 10, 10), Rect::make(0, 0, 100, 40)),
            (Point{100 - 140 - 8, 40 - 42 - 8}));
  // No anchor: centred 8 under the top of the main screen's visible frame; no screen: from zero.
  EXPECT_EQ(HiddenIconStripPanelController::unanchoredOrigin(size, visible), (Point{650, 876 - 42 - 8}));
  // Without a screen both the centre and the top count as 0, giving 0 - 70 and 0 - 42 - 8.
  EXPECT_EQ(HiddenIconStripPanelController::unanchoredOrigin(size, std::nullopt), (Point{-70, -50}));
}

class HiddenIconStripPanelTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    item = StatusBar::system().statusItem(StatusItem::kVariableLength);
    item->button()->setTitle("‹");
    driver.runUntilIdle();
    monitorsBefore = EventMonitor::countForTesting();
  }
  void TearDown() override {
    // The controller goes first, while the button it was shown under and the world still exist;
    // left to their destructors, both members would outlive WorldTest::TearDown.
    controller.reset();
    item.reset();
    WorldTest::TearDown();
  }
  Rect visibleFrame() const { return Screens::all().front().visibleFrame; }
  // A point in the strip (AppKit, panel space) as a global pointer position.
  Point inStrip(Point inPanel) const {
    // The panel is null while the strip is closed, so call this with the strip shown. With the
    // panel at (640, 554), the point (55, 21) becomes (695, 325).
    const Rect frame = controller->panel()->frame();
    return globalOf(Point{frame.minX() + inPanel.x, frame.minY() + inPanel.y});
  }

  std::unique_ptr<StatusItem> item;
  std::unique_ptr<HiddenIconStripPanelController> controller = std::make_unique<HiddenIconStripPanelController>();
  std::vector<std::string> clicks;
  std::size_t monitorsBefore = 0;
};

TEST_F(HiddenIconStripPanelTest, OpensAFrostedPopUpLevelPanelUnderTheButtonWithTwoMonitors) {
  controller->show(cellsNamed({"A", "B", "C", "D"}, clicks), item->button());
  ASSERT_TRUE(controller->isShown());
  Panel& panel = *controller->panel();
  const Rect button = item->button()->convertToScreen(item->button()->bounds());
  const Point origin = HiddenIconStripPanelController::anchoredOrigin(Size{140, 42}, button, visibleFrame());
  EXPECT_EQ(panel.frame(), (Rect{origin, Size{140, 42}}));
  // A button on the bar lies above the visible frame, where the inset of 8 can bind before the gap
  // of 4, hence the smaller of the two.
  EXPECT_EQ(panel.frame().maxY(), std::min(button.minY() - 4, visibleFrame().maxY() - 8));
  EXPECT_EQ(panel.level(), WindowLevel::popUpMenu);
  EXPECT_TRUE(panel.isNonactivating());
  EXPECT_TRUE(panel.hasShadow());
  EXPECT_FALSE(panel.isOpaque());
  EXPECT_FALSE(panel.hidesOnDeactivate());
  EXPECT_TRUE(panel.isVisible());
  auto* background = dynamic_cast<VisualEffectView*>(panel.contentView());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->material(), VisualMaterial::menu);
  EXPECT_EQ(background->state(), VisualEffectState::active);
  EXPECT_EQ(background->layer().cornerRadius, 10);
  ASSERT_TRUE(background->maskImage());
  EXPECT_EQ(background->maskImage()->pictureSide, 21);
  EXPECT_EQ(controller->stripView()->frame(), Rect::make(0, 0, 140, 42));
  EXPECT_EQ(EventMonitor::countForTesting(), monitorsBefore + 2);

  controller->close();
  EXPECT_FALSE(controller->isShown());
  EXPECT_EQ(controller->panel(), nullptr);
  EXPECT_EQ(EventMonitor::countForTesting(), monitorsBefore);
  controller->close();  // harmless
}

TEST_F(HiddenIconStripPanelTest, UnderThePackedCoverTheStripHangsFromTheDrawnChevron) {
  // The drawn rectangle takes the place of the button's own frame as anchor. Its centre is x =
  // 510, so two cells, 80 wide, start at 470 and no side clamp shifts them.
  const Rect drawn = Rect::make(500, visibleFrame().maxY(), 20, 24);
  DodiRerDrawnAnchor::publish({{item->button(), drawn}});
  controller->show(cellsNamed({"A", "B"}, clicks), item->button());
  ASSERT_TRUE(controller->isShown());
  const Rect frame = controller->panel()->frame();
  EXPECT_EQ(frame.origin, HiddenIconStripPanelController::anchoredOrigin(frame.size, drawn, visibleFrame()));
  EXPECT_EQ(frame.midX(), drawn.midX());
  controller->close();
  // The published anchor is held apart from the controller, so closing the strip is not relied on
  // to drop it.
  DodiRerDrawnAnchor::clear();
}

TEST_F(HiddenIconStripPanelTest, ShowingAgainReplacesThePanelAndNoCellsOnlyCloses) {
  controller->show(cellsNamed({"A"}, clicks), item->button());
  controller->show(cellsNamed({"A", "B"}, clicks), item->button());
  // One cell made the strip 50 wide and two make it 80. The monitor count stays at two because the
  // second show takes down the first pair.
  EXPECT_EQ(controller->panel()->frame().width(), 80);
  EXPECT_EQ(EventMonitor::countForTesting(), monitorsBefore + 2);
  controller->show({}, item->button());
  EXPECT_FALSE(controller->isShown());
  EXPECT_EQ(EventMonitor::countForTesting(), monitorsBefore);
}

TEST_F(HiddenIconStripPanelTest, WithoutAnAnchorItOpensCentredAtTheTopOfTheMainScreen) {
  controller->show(cellsNamed({"A", "B"}, clicks), nullptr);
  const Rect visible = visibleFrame();
  EXPECT_EQ(controller->panel()->frame(), Rect::make(visible.midX() - 40, visible.maxY() - 42 - 8, 80, 42));
}

TEST_F(HiddenIconStripPanelTest, ACellClosesThePanelBeforeItsActionRuns) {
  auto cells = cellsNamed({"A", "B"}, clicks);
  // The action asks the controller at the moment it runs, so the logged text tells whether the
  // close came before it.
  cells[1].onClick = [this] { clicks.push_back(controller->isShown() ? "B while shown" : "B after close"); };
  bringOtherAppForward();  // the strip leaves it in front: the first click on a cell acts
  controller->show(std::move(cells), item->button());
  ASSERT_FALSE(platform::SharedApplication::isActive());
  driver.postClick(inStrip({55, 21}));
  EXPECT_EQ(clicks, std::vector<std::string>{"B after close"});
  EXPECT_FALSE(controller->isShown());
  EXPECT_EQ(EventMonitor::countForTesting(), monitorsBefore);
  driver.runUntilIdle();
}

TEST_F(HiddenIconStripPanelTest, AClickInsideBetweenCellsKeepsItOpenAndARightClickOutsideClosesAndIsRecorded) {
  controller->show(cellsNamed({"A", "B"}, clicks), item->button());
  // Cells start at x = 10 and cover y from 6 to 36, so this point and the next miss them yet lie
  // inside the panel. Such clicks must neither close the strip nor mark the guard.
  driver.postClick(inStrip({5, 21}));  // the margin
  driver.postClick(inStrip({40, 39}));  // above the cells
  EXPECT_TRUE(controller->isShown());
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(controller->dismissGuard().record);

  driver.postClick(Point{300, 500}, sim::MouseButton::right);
  EXPECT_FALSE(controller->isShown());
  EXPECT_EQ(EventMonitor::countForTesting(), monitorsBefore);

  // A click on the chevron itself closes the strip and is remembered, so that the same click
  // does not open it again; the memory outlives the close.
  controller->show(cellsNamed({"A", "B"}, clicks), item->button());
  const Rect button = item->button()->convertToScreen(item->button()->bounds());
  driver.postClick(globalOf(Point{button.midX(), button.midY()}));
  EXPECT_FALSE(controller->isShown());
  EXPECT_TRUE(controller->dismissGuard().record);
  controller->close();
  EXPECT_TRUE(controller->dismissGuard().record);
}

TEST_F(HiddenIconStripPanelTest, ATooltipHangsUnderTheStripKeptInsideTheScreenAndGoesWithThePanel) {
  controller->show(cellsNamed({"Wi-Fi", "Clock"}, clicks), nullptr);
  // Put the strip at the very left of the screen so the first cell's tooltip would overhang.
  const Rect visible = visibleFrame();
  controller->panel()->setFrame(Rect::make(visible.minX(), 700, 80, 42));
  // The first cell's centre is x = 25. The tooltip is centred there and then pushed right until it
  // starts 4 inside the screen.
  driver.postMouseMove(inStrip({15, 21}));
  IconTooltip* tooltip = controller->tooltip();
  ASSERT_NE(tooltip, nullptr);
  Panel& tip = tooltip->panel();
  EXPECT_TRUE(tip.isVisible());
  // AppKit's pop-up menu level is 101, so the tooltip floats one level above the strip.
  EXPECT_EQ(tip.level(), 102);
  EXPECT_EQ(tooltip->label().stringValue(), "Wi-Fi");
  EXPECT_EQ(tooltip->label().frame().origin, (Point{7, 3}));
  const Rect label = tooltip->label().frame();
  EXPECT_EQ(tip.frame().size, (Size{label.width() + 14, label.height() + 6}));
  EXPECT_EQ(tip.frame().minX(), visible.minX() + 4);
  EXPECT_EQ(tip.frame().maxY(), 700 - 4);

  // The second cell is far enough in to be centred under its icon.
  driver.postMouseMove(inStrip({45, 21}));
  EXPECT_EQ(tooltip->label().stringValue(), "Clock");
  EXPECT_DOUBLE_EQ(tip.frame().midX(), visible.minX() + 55);
  // Off the cells: down, but kept for the next hover.
  driver.postMouseMove(inStrip({5, 21}));
  EXPECT_FALSE(tip.isVisible());
  EXPECT_EQ(controller->tooltip(), tooltip);

  // Brings the tooltip up again so that close meets a visible one. The tooltip pointer and panel
  // reference taken above must not be used after it.
  driver.postMouseMove(inStrip({15, 21}));
  controller->close();
  EXPECT_EQ(controller->tooltip(), nullptr);
}

// The bar is a plain member and is destroyed after TearDown, so the test that shows it ends by
// closing it and draining the queue while the world is still up.
class ApplePileBarTestWorld : public testsupport::WorldTest {
 protected:
  Screen screen() const { return Screens::all().front(); }
  ApplePileBarController bar;
  std::vector<std::string> clicks;
};

TEST_F(ApplePileBarTestWorld, TheBarSitsUnderTheArrowClampedToTheWholeScreen) {
  const Rect whole = Rect::make(0, 0, 1440, 900);
  // Two cells are 80 wide: x = 700 - 40 = 660 and y = 876 - 4 - 42 = 830. Measured against the
  // visible frame with an 8 point inset, the top would be pushed down to 826.
  EXPECT_EQ(ApplePileBarController::barFrame(2, 700, 876, whole), Rect::make(660, 876 - 4 - 42, 80, 42));
  EXPECT_EQ(ApplePileBarController::barFrame(2, 1430, 876, whole), Rect::make(1440 - 80 - 8, 830, 80, 42));
  EXPECT_EQ(ApplePileBarController::barFrame(2, 3, 876, whole), Rect::make(8, 830, 80, 42));
  // No vertical clamp.
  EXPECT_EQ(ApplePileBarController::barFrame(1, 700, 20, whole).minY(), 20 - 4 - 42);
}

TEST_F(ApplePileBarTestWorld, TheSameKeysAndFrameKeepTheBarAndAChangeRebuildsIt) {
  const std::size_t monitors = EventMonitor::countForTesting();
  bar.show(cellsNamed({"A", "B"}, clicks), {"a", "b"}, 700, 876, screen());
  ASSERT_TRUE(bar.isShown());
  Panel* first = bar.panel();
  EXPECT_EQ(first->level(), 2);
  EXPECT_EQ(first->collectionBehavior(), CollectionBehavior::canJoinAllSpaces | CollectionBehavior::stationary |
                                             CollectionBehavior::ignoresCycle);
  EXPECT_FALSE(first->isReleasedWhenClosed());
  EXPECT_EQ(first->frame(), Rect::make(660, 830, 80, 42));
  EXPECT_EQ(bar.shownFrame(), first->frame());
  EXPECT_EQ(EventMonitor::countForTesting(), monitors);

  // New cells under equal keys and an equal frame leave the panel standing; comparing pointers
  // catches a rebuild that looks the same.
  bar.show(cellsNamed({"A", "B"}, clicks), {"a", "b"}, 700, 876, screen());
  EXPECT_EQ(bar.panel(), first);
  bar.show(cellsNamed({"A", "C"}, clicks), {"a", "c"}, 700, 876, screen());
  EXPECT_NE(bar.panel(), first);
  Panel* second = bar.panel();
  // The keys are unchanged and the arrow has moved by 20, so the frame alone forces the new panel.
  bar.show(cellsNamed({"A", "C"}, clicks), {"a", "c"}, 720, 876, screen());
  EXPECT_NE(bar.panel(), second);

  // A cell acts without closing the bar.
  driver.postClick(globalOf(Point{bar.shownFrame().minX() + 25, bar.shownFrame().minY() + 21}));
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  EXPECT_TRUE(bar.isShown());

  // An empty show acts as a close and also resets the remembered keys and frame, so nothing stale
  // is left to compare with.
  bar.show({}, {}, 700, 876, screen());
  EXPECT_FALSE(bar.isShown());
  EXPECT_TRUE(bar.shownKeys().empty());
  EXPECT_EQ(bar.shownFrame(), Rect{});
  EXPECT_EQ(bar.panel(), nullptr);
  driver.runUntilIdle();
}

}  // namespace
