#include "app/DodiRerDrawnAnchor.h"

#include "app/WindowCoordinator.h"
#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardPanel.h"
#include "clipboard/ClipboardPanelController.h"
#include "launchers/AppsPanelController.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "notes/NotesController.h"
#include "platform/Color.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "search/QuickSearchController.h"
#include "tests/support/TestWorld.h"
#include "usage/UsageTrackerController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace platform;

namespace {

// The built-in display is 1440 × 900 at the origin; a second one stands to its right.
const Rect kSecondDisplay = Rect::make(1440, 0, 1920, 1080);

class DodiRerDrawnAnchorTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    second = driver.addDisplay(kSecondDisplay, 1, "Second");
    item = StatusBar::system().statusItem(StatusItem::kVariableLength);
    item->button()->setTitle("C");
    other = StatusBar::system().statusItem(StatusItem::kVariableLength);
    other->button()->setTitle("N");
    clears = 0;
    DodiRerDrawnAnchor::setClearBroadcastHook([this] { ++clears; });
  }
  void TearDown() override {
    // The anchors outlive any one test; their windows must go before the world does.
    DodiRerDrawnAnchor::clear();
    DodiRerDrawnAnchor::setClearBroadcastHook({});
    item.reset();
    other.reset();
    WorldTest::TearDown();
  }

  StatusButton* button() const { return item->button(); }
  Rect buttonFrame() const { return *button()->frameOnScreen(); }
  void publishDrawn(const Rect& rect) { DodiRerDrawnAnchor::publish({{button(), rect}}); }

  // The event being handled: a mouse or key event at a screen point, in no window of ours.
  void currentEvent(EventType type, Point onScreen) {
    Event event;
    event.type = type;
    event.locationInWindow = onScreen;
    driver.setCurrentEvent(event);
  }

  std::uint32_t second = 0;
  std::unique_ptr<StatusItem> item;
  std::unique_ptr<StatusItem> other;
  int clears = 0;
};

// Where the packed cover draws the button: further left on the primary bar.
const Rect kDrawn = Rect::make(600, 876, 22, 24);
// The same size, centred on a click at x 2000 and touching the second display's top.
const Rect kMovedToSecond = Rect::make(2000 - 11, 1080 - 24, 22, 24);

TEST_F(DodiRerDrawnAnchorTest, NoButtonGivesNothing) {
  publishDrawn(kDrawn);
  currentEvent(EventType::leftMouseUp, Point{2000, 1070});
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(nullptr), std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::screen(nullptr), std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::drawnRect(nullptr), std::nullopt);
}

TEST_F(DodiRerDrawnAnchorTest, ACoveredButtonOpensWhereItIsDrawnUnlessALeftOrRightClickCameFromAnotherDisplay) {
  publishDrawn(kDrawn);
  struct Case {
    const char* why;
    std::optional<EventType> type;  // none: no current event (a hot key's timer, say)
    Point at;
    Rect expected;
    std::uint32_t display;
  };
  const Case cases[] = {
      {"no event: a hot key", std::nullopt, {}, kDrawn, 1},
      {"a click on the drawn icon's display", EventType::leftMouseUp, {611, 890}, kDrawn, 1},
      {"a key typed while the pointer rests on the other display", EventType::keyDown, {2000, 1070}, kDrawn, 1},
      {"a key release there too", EventType::keyUp, {2000, 1070}, kDrawn, 1},
      {"a left mouse-down on the other display", EventType::leftMouseDown, {2000, 1070}, kMovedToSecond, 2},
      {"a left mouse-up there", EventType::leftMouseUp, {2000, 1070}, kMovedToSecond, 2},
      {"a right mouse-down there", EventType::rightMouseDown, {2000, 1070}, kMovedToSecond, 2},
      {"a right mouse-up there", EventType::rightMouseUp, {2000, 1070}, kMovedToSecond, 2},
      {"a middle-button click is no opening click", EventType::otherMouseUp, {2000, 1070}, kDrawn, 1},
      {"a pointer move is no click", EventType::mouseMoved, {2000, 1070}, kDrawn, 1},
      {"a click off every display", EventType::leftMouseUp, {9000, 9000}, kDrawn, 1},
      {"a click low on the other display still goes to its top", EventType::leftMouseUp, {2000, 5}, kMovedToSecond, 2},
  };
  for (const Case& c : cases) {
    if (c.type) {
      currentEvent(*c.type, c.at);
    } else {
      driver.setCurrentEvent(std::nullopt);
    }
    EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), c.expected) << c.why;
    const auto screen = DodiRerDrawnAnchor::screen(button());
    ASSERT_TRUE(screen) << c.why;
    EXPECT_EQ(screen->number, c.display == 2 ? second : 1u) << c.why;
  }
  // The drawn rectangle itself is never moved.
  EXPECT_EQ(DodiRerDrawnAnchor::drawnRect(button()), kDrawn);
}

TEST_F(DodiRerDrawnAnchorTest, AClickInOneOfOurWindowsIsReadInThatWindowsSpace) {
  publishDrawn(kDrawn);
  Panel onSecond(Rect::make(1500, 500, 200, 200), WindowStyle::borderless);
  onSecond.orderFront();
  Event event;
  event.type = EventType::leftMouseDown;
  event.windowNumber = static_cast<int>(onSecond.windowNumber());
  event.locationInWindow = Point{10, 20};
  driver.setCurrentEvent(event);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), Rect::make(1510 - 11, 1080 - 24, 22, 24));
  // The same location without a window is a point near the primary display's corner.
  event.windowNumber = 0;
  driver.setCurrentEvent(event);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), kDrawn);
}

TEST_F(DodiRerDrawnAnchorTest, AnUncoveredButtonOpensAtItselfUnlessClickedFromAnotherDisplay) {
  const Rect frame = buttonFrame();
  // Clicked on its own display, in its own window: the caller hangs the panel at the button.
  Event own;
  own.type = EventType::leftMouseUp;
  own.windowNumber = static_cast<int>(button()->window()->windowNumber());
  own.locationInWindow = Point{4, 4};
  driver.setCurrentEvent(own);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), std::nullopt);
  ASSERT_TRUE(DodiRerDrawnAnchor::screen(button()));
  EXPECT_EQ(DodiRerDrawnAnchor::screen(button())->number, 1u);
  // A hot key gives the same.
  driver.setCurrentEvent(std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), std::nullopt);
  // A click on the other display's bar: the button's size, centred under the click there.
  currentEvent(EventType::rightMouseDown, Point{3000, 1075});
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()),
            Rect::make(3000 - frame.width() / 2, 1080 - frame.height(), frame.width(), frame.height()));
  EXPECT_EQ(DodiRerDrawnAnchor::screen(button())->number, second);
  // A view in no window has nothing to open under.
  View loose(Rect::make(0, 0, 20, 20));
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(&loose), std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::screen(&loose), std::nullopt);
}

TEST_F(DodiRerDrawnAnchorTest, ButtonsAreKeptApartByIdentity) {
  publishDrawn(kDrawn);
  driver.setCurrentEvent(std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), kDrawn);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(other->button()), std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::placement(button()).openRect, kDrawn);
  EXPECT_EQ(DodiRerDrawnAnchor::placement(button()).screen->number, 1u);
}

TEST_F(DodiRerDrawnAnchorTest, AnUncoveredPopoverHangsFromTheButtonAndMakesNoWindow) {
  Event own;
  own.type = EventType::leftMouseUp;
  own.windowNumber = static_cast<int>(button()->window()->windowNumber());
  own.locationInWindow = Point{4, 4};
  driver.setCurrentEvent(own);
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*button());
  EXPECT_EQ(anchor.view, button());
  EXPECT_EQ(anchor.rect, button()->bounds());
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 0u);
}

TEST_F(DodiRerDrawnAnchorTest, ACoveredPopoverHangsFromAnInvisibleClickThroughWindowOverTheDrawnIcon) {
  publishDrawn(kDrawn);
  driver.setCurrentEvent(std::nullopt);
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*button());
  Window* window = DodiRerDrawnAnchor::anchorWindowForTesting(button());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(anchor.view, window->contentView());
  EXPECT_EQ(anchor.rect, Rect::make(0, 0, 22, 24));
  EXPECT_EQ(window->frame(), kDrawn);
  EXPECT_EQ(window->styleMask(), WindowStyle::borderless);
  EXPECT_EQ(window->level(), 25);
  EXPECT_EQ(window->collectionBehavior(), 81u);
  EXPECT_TRUE(window->ignoresMouseEvents());
  EXPECT_FALSE(window->isOpaque());
  EXPECT_FALSE(window->hasShadow());
  EXPECT_EQ(window->backgroundColor(), DynamicColor(Color::clear()));
  EXPECT_TRUE(window->isVisible());
  // Shown even while another application is in front.
  driver.activateApp(driver.launchApp("com.example.Editor", "Editor"));
  window->orderOut();
  DodiRerDrawnAnchor::popoverAnchor(*button());
  EXPECT_TRUE(window->isVisible());
  // A popover shown from it points at the drawn icon.
  Popover popover;
  popover.setContentSize({200, 100});
  popover.show(anchor.rect, *anchor.view, RectEdge::minY);
  EXPECT_EQ(popover.positioningRect(), kDrawn);
  popover.close();
  // A second showing reuses the window.
  DodiRerDrawnAnchor::popoverAnchor(*button());
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowForTesting(button()), window);
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 1u);
}

TEST_F(DodiRerDrawnAnchorTest, PublishingMovesAnchorWindowsOfButtonsStillDrawnAndTakesTheOthersDown) {
  const Rect otherDrawn = Rect::make(630, 876, 30, 24);
  DodiRerDrawnAnchor::publish({{button(), kDrawn}, {other->button(), otherDrawn}});
  driver.setCurrentEvent(std::nullopt);
  DodiRerDrawnAnchor::popoverAnchor(*button());
  Window* mine = DodiRerDrawnAnchor::anchorWindowForTesting(button());
  ASSERT_NE(mine, nullptr);
  // Publishing makes no window for a button that has none.
  const Rect moved = Rect::make(640, 876, 22, 24);
  DodiRerDrawnAnchor::publish({{button(), moved}, {other->button(), otherDrawn}});
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 1u);
  EXPECT_EQ(mine->frame(), moved);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), moved);
  // A map without the button takes its window down.
  DodiRerDrawnAnchor::publish({{other->button(), otherDrawn}});
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowForTesting(button()), nullptr);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), std::nullopt);
  EXPECT_EQ(clears, 0);  // publishing never withdraws the broadcast
}

TEST_F(DodiRerDrawnAnchorTest, AnEmptyPublishLeavesNothingDrawnAndALaterCoveredPopoverMakesANewWindow) {
  publishDrawn(kDrawn);
  driver.setCurrentEvent(std::nullopt);
  DodiRerDrawnAnchor::popoverAnchor(*button());
  DodiRerDrawnAnchor::publish({});
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 0u);
  EXPECT_EQ(DodiRerDrawnAnchor::drawnRect(button()), std::nullopt);
  for (Window* window : Window::all()) {
    EXPECT_FALSE(window->level() == 25 && window->ignoresMouseEvents() && window->isVisible());
  }
  publishDrawn(kDrawn);
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*button());
  Window* fresh = DodiRerDrawnAnchor::anchorWindowForTesting(button());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(anchor.view, fresh->contentView());
  EXPECT_TRUE(fresh->isVisible());
  EXPECT_EQ(fresh->frame(), kDrawn);
}

TEST_F(DodiRerDrawnAnchorTest, AnUncoveredButtonClickedFromAnotherDisplayKeepsItsWindowUntilTheNextPublish) {
  currentEvent(EventType::leftMouseUp, Point{2000, 1070});
  const Rect frame = buttonFrame();
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*button());
  Window* window = DodiRerDrawnAnchor::anchorWindowForTesting(button());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(anchor.view, window->contentView());
  EXPECT_EQ(window->frame(), Rect::make(2000 - frame.width() / 2, 1080 - frame.height(), frame.width(), frame.height()));
  EXPECT_EQ(window->screen()->number, second);
  DodiRerDrawnAnchor::publish({});
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 0u);
}

TEST_F(DodiRerDrawnAnchorTest, ClearingForgetsEverythingAndWithdrawsTheBroadcastEachTime) {
  DodiRerDrawnAnchor::publish({{button(), kDrawn}, {other->button(), Rect::make(630, 876, 30, 24)}});
  driver.setCurrentEvent(std::nullopt);
  DodiRerDrawnAnchor::popoverAnchor(*button());
  DodiRerDrawnAnchor::popoverAnchor(*other->button());
  Window* window = DodiRerDrawnAnchor::anchorWindowForTesting(button());
  ASSERT_NE(window, nullptr);
  DodiRerDrawnAnchor::clear();
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 0u);
  EXPECT_EQ(DodiRerDrawnAnchor::drawnRect(button()), std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::drawnRect(other->button()), std::nullopt);
  EXPECT_EQ(DodiRerDrawnAnchor::openRect(button()), std::nullopt);
  // Nothing is left on screen.
  for (Window* left : Window::all()) {
    EXPECT_FALSE(left->level() == 25 && left->ignoresMouseEvents() && left->isVisible());
  }
  // Clearing an empty state still withdraws: the broadcast has its own memory.
  DodiRerDrawnAnchor::clear();
  EXPECT_EQ(clears, 2);
}

// The popovers of the mail, notes and usage items, opened by a real click on their button.
TEST_F(DodiRerDrawnAnchorTest, ThePopoversOpenUnderTheDrawnIconWhileCoveredAndUnderTheButtonOtherwise) {
  item.reset();
  other.reset();
  mail::GmailNotifier notifier;
  WindowCoordinator coordinator;
  struct Case {
    const char* name;
    std::function<std::pair<StatusItem*, Popover*>()> make;
  };
  std::unique_ptr<mail::GmailController> gmail;
  std::unique_ptr<NotesController> notes;
  std::unique_ptr<usage::UsageTrackerController> usage;
  const Case cases[] = {
      {"mail",
       [&] {
         gmail = std::make_unique<mail::GmailController>(notifier, coordinator);
         return std::pair{gmail->statusItem(), &gmail->popover()};
       }},
      {"notes",
       [&] {
         notes = std::make_unique<NotesController>();
         return std::pair{notes->statusItem(), &notes->popover()};
       }},
      {"usage",
       [&] {
         usage = std::make_unique<usage::UsageTrackerController>();
         return std::pair{usage->statusItem(), &usage->popover()};
       }},
  };
  for (const Case& c : cases) {
    const auto [statusItem, popover] = c.make();
    StatusButton* own = statusItem->button();
    const Rect frame = *own->frameOnScreen();
    const Point onButton{frame.midX(), 900 - frame.midY()};
    driver.postClick(onButton);
    ASSERT_TRUE(popover->isShown()) << c.name;
    EXPECT_EQ(popover->positioningRect(), frame) << c.name;
    driver.postClick(onButton);  // a second click closes it
    EXPECT_FALSE(popover->isShown()) << c.name;

    DodiRerDrawnAnchor::publish({{own, kDrawn}});
    driver.postClick(onButton);
    ASSERT_TRUE(popover->isShown()) << c.name;
    EXPECT_EQ(popover->positioningRect(), kDrawn) << c.name;
    popover->close();
    DodiRerDrawnAnchor::clear();
  }
}

// The launcher, clipboard and quick-search panels keep what the anchors told them at opening.
TEST_F(DodiRerDrawnAnchorTest, TheOtherPanelsAskTheAnchorsWhenTheyOpen) {
  publishDrawn(kDrawn);
  currentEvent(EventType::leftMouseUp, Point{2000, 1070});
  AppsPanelController apps;
  apps.open(button());
  QuickSearchController search;
  search.openPanel(button());
  ClipboardController clipboard;
  clipboard.openPanel(*button());
  const DodiRerDrawnAnchor::Placement* kept[] = {&apps.lastPlacement(), &search.lastPlacement()};
  for (const auto* placement : kept) {
    EXPECT_EQ(placement->openRect, kMovedToSecond);
    ASSERT_TRUE(placement->screen);
    EXPECT_EQ(placement->screen->number, second);
  }
  // The clipboard panel hangs centred under the drawn icon on the second display, held 8 points
  // under that display's bar.
  ASSERT_TRUE(clipboard.panel().shown);
  const Rect frame = clipboard.panel().panel().frame();
  EXPECT_DOUBLE_EQ(frame.midX(), kMovedToSecond.midX());
  EXPECT_DOUBLE_EQ(frame.maxY(), kSecondDisplay.height() - 24 - 8);
  // Opened without a button (a hot key): nothing to hang from.
  search.openPanel(nullptr);
  EXPECT_EQ(search.lastPlacement().openRect, std::nullopt);
  EXPECT_FALSE(search.lastPlacement().screen);
}

}  // namespace
