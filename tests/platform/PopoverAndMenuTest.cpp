#include "platform/Alert.h"
#include "platform/Menu.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/Timer.h"
#include "platform/View.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class PopoverAndMenuTest : public testsupport::WorldTest {};

class Content : public ViewController {
 protected:
  std::unique_ptr<View> loadView() override { return std::make_unique<View>(Rect::make(0, 0, 200, 80)); }
};

struct Closes : PopoverDelegate {
  int closed = 0;
  void popoverDidClose(Popover&) override { ++closed; }
};

TEST_F(PopoverAndMenuTest, APopoverShowsBelowItsRectWithTheArrowPointingUp) {
  Content content;
  Popover popover;
  popover.setContentViewController(&content);
  // A 20 x 24 rectangle at the top of the screen, in AppKit space.
  popover.show(Rect::make(700, 876, 20, 24), RectEdge::minY);
  ASSERT_TRUE(popover.isShown());
  EXPECT_EQ(popover.contentSize(), (Size{200, 80}));
  EXPECT_EQ(popover.window()->frame(), Rect::make(610, 876 - 80 - Popover::kArrowHeight, 200, 80 + Popover::kArrowHeight));
  EXPECT_EQ(popover.window()->level(), WindowLevel::popUpMenu);
  EXPECT_EQ(content.view().window(), popover.window());
  // Near the right edge it stays on the screen.
  popover.show(Rect::make(1430, 876, 10, 24), RectEdge::minY);
  EXPECT_EQ(popover.window()->frame().maxX(), 1440 - Popover::kScreenMargin);
}

// The screen is 1440 x 900 with a 24 pt bar: its visible frame is (0, 0, 1440, 876). The
// window is 200 x 93 on a vertical edge (80 and the 13 pt arrow) and 213 x 80 on a horizontal one.
TEST_F(PopoverAndMenuTest, APopoverIsKeptInsideItsScreensVisibleFrame) {
  struct Case {
    const char* why;
    Rect anchor;
    RectEdge edge;
    Rect frame;
  };
  const double a = Popover::kArrowHeight;
  const double m = Popover::kScreenMargin;
  const Case cases[] = {
      {"at the pointer on the bar's left end: slid down under the bar and in from the left", Rect::make(3, 895, 1, 1),
       RectEdge::minY, Rect::make(m, 876 - 80 - a, 200, 80 + a)},
      {"no room below: on the opposite edge, above", Rect::make(700, 40, 20, 20), RectEdge::minY,
       Rect::make(610, 60, 200, 80 + a)},
      {"no room above: below instead", Rect::make(700, 850, 20, 10), RectEdge::maxY,
       Rect::make(610, 850 - 80 - a, 200, 80 + a)},
      {"no room on the left: on the right", Rect::make(5, 400, 10, 10), RectEdge::minX,
       Rect::make(15, 365, 200 + a, 80)},
      {"room on the preferred edge: as asked", Rect::make(700, 400, 20, 20), RectEdge::minX,
       Rect::make(700 - 200 - a, 370, 200 + a, 80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Content content;
    Popover popover;
    popover.setContentViewController(&content);
    popover.show(c.anchor, c.edge);
    EXPECT_EQ(popover.window()->frame(), c.frame);
  }
}

TEST_F(PopoverAndMenuTest, APopoverStaysUpWhenTheProgramStopsBeingActive) {
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  SharedApplication::activateIgnoringOtherApps();
  Content content;
  Popover popover;
  popover.setContentViewController(&content);
  popover.show(Rect::make(700, 876, 20, 24), RectEdge::minY);
  ASSERT_TRUE(popover.isShown());
  driver.activateApp(other);
  EXPECT_TRUE(popover.isShown());
  EXPECT_TRUE(popover.window()->isVisible()) << "its window is no panel that hides on deactivate";
}

TEST_F(PopoverAndMenuTest, DidCloseComesOnTheNextTurnWhenAnimatingAndAtOnceOtherwise) {
  Content content;
  Popover popover;
  Closes closes;
  popover.setContentViewController(&content);
  popover.setDelegate(&closes);
  popover.show(Rect::make(700, 876, 20, 24), RectEdge::minY);
  popover.close();
  EXPECT_FALSE(popover.isShown());
  EXPECT_FALSE(popover.window()->isVisible());
  EXPECT_EQ(closes.closed, 0);
  driver.runUntilIdle();
  EXPECT_EQ(closes.closed, 1);

  popover.setAnimates(false);
  popover.show(Rect::make(700, 876, 20, 24), RectEdge::minY);
  popover.close();
  EXPECT_EQ(closes.closed, 2);
  popover.close();  // closing a closed popover says nothing
  driver.runUntilIdle();
  EXPECT_EQ(closes.closed, 2);
}

TEST_F(PopoverAndMenuTest, ASemitransientPopoverClosesOnAClickElsewhereInTheProgramOnly) {
  Content content;
  Popover popover;
  popover.setContentViewController(&content);
  popover.setBehavior(PopoverBehavior::semitransient);
  Panel other(Rect::make(0, 0, 300, 300), WindowStyle::borderless);
  other.orderFront();
  popover.show(Rect::make(700, 876, 20, 24), RectEdge::minY);
  driver.postClick(Point{710, 50});  // inside the popover
  EXPECT_TRUE(popover.isShown());
  driver.postClick(Point{1200, 500});  // the bare desktop: not ours
  EXPECT_TRUE(popover.isShown());
  driver.postClick(Point{100, 800});  // another window of the program
  EXPECT_FALSE(popover.isShown());
}

TEST_F(PopoverAndMenuTest, ATransientPopoverClosesOnAnyClickOutsideItInOtherApplicationsToo) {
  Content content;
  Popover popover;
  popover.setContentViewController(&content);
  popover.setBehavior(PopoverBehavior::transient);
  const pid_t editor = driver.launchApp("com.example.editor", "Editor");
  driver.addAppWindow(editor, Rect::make(100, 400, 300, 200));
  struct Case {
    const char* where;
    Point at;
    sim::MouseButton button = sim::MouseButton::left;
  };
  for (const Case& c : {Case{"the menu bar", Point{1000, 10}}, Case{"another application's window", Point{200, 500}},
                        Case{"the bare desktop", Point{1200, 500}},
                        Case{"the bare desktop, right button", Point{1200, 500}, sim::MouseButton::right}}) {
    popover.show(Rect::make(700, 876, 20, 24), RectEdge::minY);
    driver.postClick(Point{710, 50});  // inside the popover
    EXPECT_TRUE(popover.isShown()) << c.where;
    driver.postClick(c.at, c.button);
    EXPECT_FALSE(popover.isShown()) << c.where;
  }
  // Closed, it no longer watches: a later click elsewhere is nobody's business here.
  driver.postClick(Point{1200, 500});
  EXPECT_FALSE(popover.isShown());
}

TEST_F(PopoverAndMenuTest, ATrackingMenuRunsTheLoopInEventTrackingModeAndActsAfterClosing) {
  Menu menu("Actions");
  std::vector<std::string> log;
  menu.addItem("First", [&](MenuItem&) { log.push_back(Menu::trackingMenu() ? "acted while tracking" : "first"); });
  menu.addItem(MenuItem::separator());
  menu.addItem("Second", [&](MenuItem&) { log.push_back("second"); }).setEnabled(false);
  auto defaultTimer = Timer::scheduled(0.1, false, [&](Timer&) { log.push_back("default timer"); });
  auto trackingTimer = Timer::scheduled(0.1, false, RunLoopMode::eventTracking, [&](Timer&) { log.push_back("tracking timer"); });
  MainQueue::asyncAfter(0.5, [&] {
    ASSERT_EQ(Menu::trackingMenu(), &menu);
    ASSERT_NE(menu.window(), nullptr);
    // The menu's top-left sits at the point; "First" is its first row.
    const Rect frame = menu.window()->frame();
    driver.postClick(Point{frame.minX() + 20, 900 - frame.maxY() + Menu::kVerticalPadding + 5});
  });
  EXPECT_TRUE(menu.popUp(nullptr, Point{300, 700}));
  EXPECT_EQ(log, (std::vector<std::string>{"tracking timer", "first"}));
  EXPECT_EQ(menu.window(), nullptr);
  driver.runUntilIdle();
  EXPECT_EQ(log.back(), "default timer");
}

TEST_F(PopoverAndMenuTest, BoldTextIsMeasuredInBoldWhereverItStandsInTheTitle) {
  MenuItem plain("Hide \u2502 left of \u2502");
  MenuItem bold("Hide \u2502 left of \u2502");
  bold.setBoldText("\u2502");
  std::vector<std::string> runs;
  bold.forEachTitleRun([&runs](const std::string& run, const Font& font) {
    runs.push_back(run + (font.weight == FontWeight::bold ? "*" : ""));
  });
  EXPECT_EQ(runs, (std::vector<std::string>{"Hide ", "\u2502*", " left of ", "\u2502*"}));
  // Box-drawing glyphs keep their advance in bold; letters widen, and the menu's width follows.
  MenuItem boldWord("Hide \u2502 left of \u2502");
  boldWord.setBoldText("Hide");
  EXPECT_GT(boldWord.titleWidth(), plain.titleWidth());
}

TEST_F(PopoverAndMenuTest, StoppingTheLoopWhileAMenuTracksClosesItAndStillStopsTheLoop) {
  Menu menu("Actions");
  bool acted = false;
  menu.addItem("First", [&](MenuItem&) { acted = true; });
  RunLoop& loop = RunLoop::main();
  bool popped = true;
  MainQueue::async([&] { popped = menu.popUp(nullptr, Point{300, 700}); });
  MainQueue::asyncAfter(0.5, [&] { loop.stop(); });  // the program quits with the menu open
  const double start = loop.uptime();
  EXPECT_TRUE(loop.runUntil(start + 60, RunLoopMode::defaultMode));
  EXPECT_LT(loop.uptime() - start, 2);
  EXPECT_FALSE(popped);
  EXPECT_FALSE(acted);
  EXPECT_EQ(Menu::trackingMenu(), nullptr);
  EXPECT_EQ(menu.window(), nullptr);
}

TEST_F(PopoverAndMenuTest, KeysMoveOverSeparatorsAndDisabledItemsAndEscapeOrAClickOutsideCancels) {
  Menu menu;
  std::string chose;
  struct Watch : MenuDelegate {
    int updates = 0;
    std::vector<std::string> highlighted;
    void menuNeedsUpdate(Menu&) override { ++updates; }
    void willHighlight(Menu&, MenuItem* item) override { highlighted.push_back(item ? item->title() : "-"); }
  } watch;
  menu.setDelegate(&watch);
  menu.addItem("One", [&](MenuItem&) { chose = "One"; });
  menu.addItem(MenuItem::separator());
  menu.addItem("Off", [&](MenuItem&) { chose = "Off"; }).setEnabled(false);
  menu.addItem("Two", [&](MenuItem&) { chose = "Two"; });
  MainQueue::asyncAfter(0.1, [&] {
    driver.postKey(KeyCode::downArrow);
    driver.postKey(KeyCode::downArrow);
    driver.postKey(KeyCode::downArrow);  // nothing further down
    driver.postKey(KeyCode::returnKey, "\r");
  });
  EXPECT_TRUE(menu.popUp(nullptr, Point{300, 700}));
  EXPECT_EQ(chose, "Two");
  EXPECT_EQ(watch.updates, 1);
  EXPECT_EQ(watch.highlighted, (std::vector<std::string>{"One", "Two"}));

  chose.clear();
  MainQueue::asyncAfter(0.1, [&] { driver.postKey(KeyCode::escape, "\x1b"); });
  EXPECT_FALSE(menu.popUp(nullptr, Point{300, 700}));
  MainQueue::asyncAfter(0.1, [&] { driver.postClick(Point{1300, 800}); });
  EXPECT_FALSE(menu.popUp(nullptr, Point{300, 700}));
  MainQueue::asyncAfter(0.1, [&] { menu.cancelTracking(); });
  EXPECT_FALSE(menu.popUp(nullptr, Point{300, 700}));
  EXPECT_TRUE(chose.empty());
}

TEST_F(PopoverAndMenuTest, SubmenusKeyEquivalentsAndRepresentedObjects) {
  Menu menu;
  std::string chose;
  auto sub = std::make_unique<Menu>("More");
  sub->addItem("Deep", [&](MenuItem& item) { chose = std::any_cast<std::string>(item.representedObject()); })
      .setRepresentedObject(std::string("deep-value"));
  MenuItem& holder = menu.addItem("More");
  holder.setSubmenu(std::move(sub));
  menu.addItem("Quit", [&](MenuItem&) { chose = "quit"; }, "q");
  MainQueue::asyncAfter(0.1, [&] {
    driver.postKey(KeyCode::downArrow);
    driver.postKey(KeyCode::rightArrow);  // opens "More" with its first item lit
    driver.postKey(KeyCode::returnKey, "\r");
  });
  EXPECT_TRUE(menu.popUp(nullptr, Point{300, 700}));
  EXPECT_EQ(chose, "deep-value");

  Event quit;
  quit.type = EventType::keyDown;
  quit.characters = "q";
  quit.charactersIgnoringModifiers = "q";
  EXPECT_FALSE(menu.performKeyEquivalent(quit));
  quit.modifierFlags = ModifierFlag::command;
  EXPECT_TRUE(menu.performKeyEquivalent(quit));
  EXPECT_EQ(chose, "quit");
}

TEST_F(PopoverAndMenuTest, SheetsAnswerOnALaterTurnWithTheQueuedButtonAndKeepTheAccessory) {
  Window window(Rect::make(0, 0, 300, 200), WindowStyle::titled);
  Alert alert;
  alert.messageText = "Remove the account?";
  alert.buttons = {"Remove", "Cancel"};
  alert.accessoryView = std::make_shared<View>(Rect::make(0, 0, 200, 20));
  driver.desktop().queueAlertAnswer(1);
  std::optional<int> answer;
  alert.beginSheetModal(window, [&](int chosen) { answer = chosen; });
  EXPECT_FALSE(answer);
  driver.runUntilIdle();
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(driver.desktop().shownAlerts().size(), 1u);
  EXPECT_EQ(driver.desktop().shownAlerts()[0].accessoryView, alert.accessoryView);
}

}  // namespace
