#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/sim/BarLayoutMath.h"
#include "platform/sim/DesktopRenderer.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <set>

using namespace platform;
using sim::BarLayoutMath::Entry;
using sim::BarLayoutMath::Placed;
using sim::ItemSpot;

namespace {

// --- The packing itself ---

sim::BarLayoutMath::Input bar(double leftLimit, std::vector<Entry> entries, bool pile = false) {
  return sim::BarLayoutMath::Input{Rect::make(0, 0, 200, 24), leftLimit, std::move(entries), pile, 99, 20};
}

TEST(BarLayoutMath, PacksRightToLeftBySmallerPositionFirstAndNewerLeftOfEqual) {
  const auto result = sim::BarLayoutMath::layout(bar(0, {{1, 30, 50, 1}, {2, 20, 10, 2}, {3, 40, 10, 3}}));
  EXPECT_FALSE(result.overflowed);
  EXPECT_THAT(result.items, ::testing::ElementsAre(Placed{2, Rect::make(180, 0, 20, 24), ItemSpot::bar},
                                                   Placed{3, Rect::make(140, 0, 40, 24), ItemSpot::bar},
                                                   Placed{1, Rect::make(110, 0, 30, 24), ItemSpot::bar}));
}

TEST(BarLayoutMath, BeforeTheOverflowPileItemsThatDoNotFitGoOffTheLeftEnd) {
  // 200 wide, limit at 100: two items of 40 fit, the next two do not.
  const auto result = sim::BarLayoutMath::layout(bar(100, {{1, 40, 1, 1}, {2, 40, 2, 2}, {3, 40, 3, 3}, {4, 30, 4, 4}}));
  EXPECT_TRUE(result.overflowed);
  EXPECT_THAT(result.items, ::testing::ElementsAre(Placed{1, Rect::make(160, 0, 40, 24), ItemSpot::bar},
                                                   Placed{2, Rect::make(120, 0, 40, 24), ItemSpot::bar},
                                                   Placed{3, Rect::make(-40, 0, 40, 24), ItemSpot::offLeft},
                                                   Placed{4, Rect::make(-70, 0, 30, 24), ItemSpot::offLeft}));
}

TEST(BarLayoutMath, WithTheSystemPileTheArrowTakesRoomAndTheRestGoesIntoThePile) {
  // Two items fit (120...200), but the 20-pt arrow needs room: the second gives way.
  const auto result =
      sim::BarLayoutMath::layout(bar(101, {{1, 40, 1, 1}, {2, 40, 2, 2}, {3, 40, 3, 3}}, /*pile=*/true));
  EXPECT_TRUE(result.overflowed);
  EXPECT_THAT(result.items, ::testing::ElementsAre(Placed{1, Rect::make(160, 0, 40, 24), ItemSpot::bar},
                                                   Placed{99, Rect::make(140, 0, 20, 24), ItemSpot::bar},
                                                   Placed{2, Rect::make(160, 24, 40, 24), ItemSpot::pile},
                                                   Placed{3, Rect::make(120, 24, 40, 24), ItemSpot::pile}));
  // Nothing overflows: no arrow.
  const auto roomy = sim::BarLayoutMath::layout(bar(0, {{1, 40, 1, 1}}, true));
  EXPECT_EQ(roomy.items.size(), 1u);
}

// --- The simulated bar ---

class BarWorldTest : public testsupport::WorldTest {
 protected:
  const sim::BarLayout& layout(std::size_t index = 0) { return *driver.desktop().bar().layoutFor(driver.desktop(), index); }
  std::optional<sim::PlacedItem> placed(std::uint64_t id, std::size_t index = 0) {
    for (const auto& item : layout(index).items) {
      if (item.id == id) return item;
    }
    return std::nullopt;
  }
};

TEST_F(BarWorldTest, EveryDisplayHasABarWindowAndItemWindowsSitOnTheActiveBar) {
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 1, "Side");
  const pid_t app = driver.launchApp("Weather", 2);
  const auto list = WindowServer::windowList(WindowListOption::onScreenOnly);
  std::vector<WindowInfo> bars;
  for (const auto& window : list) {
    if (window.layer == WindowLayer::mainMenu) bars.push_back(window);
  }
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].name, "Dodirer");
  EXPECT_EQ(bars[0].ownerName, "Window Server");
  EXPECT_FALSE(bars[0].bundleIdentifier.has_value());
  // The side display's bottom is level with the main display's (both AppKit y 0), so its
  // top lies 100 pt lower in global space.
  EXPECT_TRUE(std::ranges::any_of(bars, [](auto& w) { return w.bounds == Rect::make(1440, 100, 1280, 24); }));

  const auto items = driver.itemsOf(app);
  ASSERT_EQ(items.size(), 2u);
  const auto* record = driver.desktop().bar().item(items[0]);
  const auto window = WindowServer::window(record->windowNumber);
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->layer, WindowLayer::status);
  EXPECT_EQ(window->bundleIdentifier, "com.example.weather");
  EXPECT_LT(window->bounds.maxX(), 1440);  // on the main display's bar

  driver.setActiveBarDisplay(side);
  EXPECT_GE(WindowServer::window(record->windowNumber)->bounds.minX(), 1440);
  // Layers come front to back, and the desktop pictures are left out on request.
  const auto front = WindowServer::windowList(WindowListOption::onScreenExcludingDesktop);
  EXPECT_TRUE(std::is_sorted(front.begin(), front.end(), [](auto& a, auto& b) { return a.layer > b.layer; }));
  EXPECT_TRUE(std::ranges::none_of(front, [](auto& w) { return w.layer <= WindowLayer::desktopIcon; }));
  EXPECT_TRUE(std::ranges::any_of(WindowServer::windowList(WindowListOption::all),
                                  [](auto& w) { return w.layer == WindowLayer::desktop; }));
}

TEST_F(BarWorldTest, DisplayChangesPostTheScreenParametersNotificationLater) {
  int heard = 0;
  NotificationCenter::shared().addObserver(kDidChangeScreenParametersNotification, [&](const Notification&) { ++heard; });
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 1, "Side");
  EXPECT_EQ(heard, 0);
  driver.runUntilIdle();
  EXPECT_EQ(heard, 1);
  driver.moveDisplay(side, Point{-1280, 0});
  driver.resizeDisplay(side, Size{1920, 1080});
  driver.removeDisplay(side);
  driver.runUntilIdle();
  EXPECT_EQ(heard, 4);
  EXPECT_EQ(Screens::all().size(), 1u);
}

TEST_F(BarWorldTest, NotchedScreensReportTheirInsetAndItemsStayRightOfTheNotch) {
  driver.desktop().displays()[0].frame = Rect::make(0, 0, 1512, 982);
  driver.setNotch(1, 200, 37);
  const Screen screen = Screens::all().front();
  EXPECT_EQ(screen.safeAreaTopInset, 37);
  EXPECT_EQ(screen.notchRightEdge, 856);
  EXPECT_EQ(screen.barHeight, 37);
  driver.launchApp("Crowded", 30);
  for (const auto& item : layout().items) {
    if (item.spot == ItemSpot::bar) {
      EXPECT_GE(item.frame.minX(), 856);
    }
  }
  EXPECT_TRUE(layout().overflowed);
}

TEST_F(BarWorldTest, OverflowDiffersBeforeAndOnMacOS27) {
  driver.setMenusEnd(1000);  // leaves 440 pt for items
  const pid_t app = driver.launchApp("Crowded", 20);
  const auto leftmost = driver.itemsOf(app).back();
  ASSERT_EQ(placed(leftmost)->spot, ItemSpot::offLeft);
  EXPECT_LT(placed(leftmost)->frame.maxX(), 0);
  EXPECT_FALSE(std::ranges::any_of(Workspace::runningApplications(),
                                   [](auto& app) { return app.bundleIdentifier == "com.apple.DodiRerAgent"; }));

  driver.setOSVersion(27);
  EXPECT_EQ(placed(leftmost)->spot, ItemSpot::pile);
  const auto arrow = placed(driver.desktop().bar().arrowId());
  ASSERT_TRUE(arrow.has_value());
  EXPECT_EQ(arrow->spot, ItemSpot::bar);
  EXPECT_GE(arrow->frame.minX(), 1000);
  const auto* arrowRecord = driver.desktop().bar().item(driver.desktop().bar().arrowId());
  EXPECT_EQ(WindowServer::window(arrowRecord->windowNumber)->bundleIdentifier, "com.apple.DodiRerAgent");
  EXPECT_TRUE(std::ranges::any_of(Workspace::runningApplications(),
                                  [](auto& app) { return app.bundleIdentifier == "com.apple.DodiRerAgent"; }));
  // Piled items are off screen until the pile opens below the bar.
  const auto* piled = driver.desktop().bar().item(leftmost);
  EXPECT_FALSE(WindowServer::window(piled->windowNumber)->isOnScreen);
  driver.setOverflowExpanded(true);
  const auto open = WindowServer::window(piled->windowNumber);
  EXPECT_TRUE(open->isOnScreen);
  EXPECT_EQ(open->bounds.minY(), 24);
}

// The system's overflow arrow is drawn on the bar where it stands: its frame holds ink, more
// than the empty bar beside the menus does.
TEST_F(BarWorldTest, TheOverflowArrowIsDrawnWhereItStands) {
  driver.setMenusEnd(1000);
  driver.launchApp("Crowded", 20);
  driver.setOSVersion(27);
  const auto arrow = placed(driver.desktop().bar().arrowId());
  ASSERT_TRUE(arrow.has_value());
  ASSERT_EQ(arrow->spot, ItemSpot::bar);
  const auto distinctColours = [&](const Rect& area) {
    const auto picture = sim::DesktopRenderer::renderArea(driver.desktop(), 0, area, 2, {});
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture->height(); ++y) {
      for (int x = 0; x < picture->width(); ++x) {
        const Pixel p = picture->pixel(x, y);
        colours.insert(static_cast<std::uint32_t>(p.r) << 16 | static_cast<std::uint32_t>(p.g) << 8 | p.b);
      }
    }
    return colours.size();
  };
  const std::size_t empty = distinctColours(Rect::make(arrow->frame.minX() - 60, 0, arrow->frame.width(), 24));
  EXPECT_GT(distinctColours(arrow->frame), empty + 4);
}

TEST_F(BarWorldTest, SpacingWidensEveryItemAndIsClampedAt30) {
  const pid_t app = driver.launchApp("One", 1, {20});
  const auto item = driver.itemsOf(app).front();
  EXPECT_EQ(placed(item)->frame.width(), 36);  // 20 + the default 16
  driver.setStatusItemSpacing(4);
  EXPECT_EQ(placed(item)->frame.width(), 24);
  driver.setStatusItemSpacing(80);
  EXPECT_EQ(placed(item)->frame.width(), 50);
}

// The clock is drawn from the main queue's clock: its picture moves on as each minute begins,
// holds still within a minute, and then matches a bar that started in that minute.
TEST_F(BarWorldTest, TheClockMovesOnAsEachMinuteBegins) {
  constexpr Date kStart = 14 * 3600 + 28 * 60 + 50;  // 14:28:50, ten seconds before 14:29
  sim::Driver::resetWorldForTesting(home(), kStart);
  const auto clockFrame = [&] {
    for (const auto& placed : layout().items) {
      const auto* item = driver.desktop().bar().item(placed.id);
      if (item && item->label.find(':') != std::string::npos) return placed.frame;
    }
    return Rect{};
  };
  const auto clockPicture = [&] {
    const Rect frame = clockFrame();
    const auto picture = sim::DesktopRenderer::renderArea(driver.desktop(), 0, frame, 2, {});
    return picture ? std::vector<std::uint8_t>(picture->data(), picture->data() + picture->bytesPerRow() * picture->height())
                   : std::vector<std::uint8_t>{};
  };
  ASSERT_FALSE(clockFrame().isEmpty());
  const auto at1428 = clockPicture();
  driver.advance(9);  // 14:28:59
  EXPECT_EQ(clockPicture(), at1428);
  driver.advance(2);  // 14:29:01
  const auto at1429 = clockPicture();
  EXPECT_NE(at1429, at1428);
  driver.advance(58);  // 14:29:59
  EXPECT_EQ(clockPicture(), at1429);
  driver.advance(4 * 60 + 2);  // 14:34:01, a jump over several minutes
  const auto at1434 = clockPicture();

  sim::Driver::resetWorldForTesting(home(), 14 * 3600 + 34 * 60);
  EXPECT_EQ(clockPicture(), at1434);
  sim::Driver::resetWorldForTesting(home(), 14 * 3600 + 29 * 60 + 30);
  EXPECT_EQ(clockPicture(), at1429);
}

class OwnStatusItemTest : public BarWorldTest {};

TEST_F(OwnStatusItemTest, AnAutosaveNameTakesItsPreferredPositionAndTheButtonHasAFrameOnScreen) {
  Defaults::standard().set("NSStatusItem Preferred Position Tarnfold.hub", 5.0);
  auto item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  item->setAutosaveName("Tarnfold.hub");
  item->button()->setTitle("Hub");
  // Position 5 sits between the clock (0) and Control Center (10).
  const auto* record = driver.desktop().bar().item(item->barId());
  const auto* clock = &driver.desktop().bar().items().front();
  ASSERT_TRUE(record && item->window());
  EXPECT_EQ(placed(item->barId())->frame.maxX(), placed(clock->id)->frame.minX());
  const auto frame = item->button()->frameOnScreen();
  ASSERT_TRUE(frame.has_value());
  const Rect global = placed(item->barId())->frame;
  EXPECT_EQ(*frame, ScreenSpace::appKitFromGlobal(global, 900));
  const auto window = WindowServer::window(item->window()->windowNumber());
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->layer, WindowLayer::status);
  EXPECT_EQ(window->ownerPid, ProcessInfo::processIdentifier());
  EXPECT_EQ(window->bounds, global);

  item->setVisible(false);
  EXPECT_FALSE(WindowServer::window(item->window()->windowNumber())->isOnScreen);
  item.reset();
  EXPECT_EQ(driver.desktop().bar().item(record->id), nullptr);
}

TEST_F(OwnStatusItemTest, TheRenameQuirkKeepsAKnownNamesSlotWhateverIsWritten) {
  auto first = StatusBar::system().statusItem(StatusItem::kVariableLength);
  first->setAutosaveName("Tarnfold.notes");
  const Rect before = placed(first->barId())->frame;
  first.reset();
  Defaults::standard().set("NSStatusItem Preferred Position Tarnfold.notes", 1.0);

  auto again = StatusBar::system().statusItem(StatusItem::kVariableLength);
  again->setAutosaveName("Tarnfold.notes");
  EXPECT_EQ(placed(again->barId())->frame.minX(), before.minX());
  again.reset();

  driver.setRenameQuirk(false);
  auto honest = StatusBar::system().statusItem(StatusItem::kVariableLength);
  honest->setAutosaveName("Tarnfold.notes");
  EXPECT_GT(placed(honest->barId())->frame.minX(), before.minX());  // now right of Control Center
}

// The system keeps an item's visibility under its autosave name and gives it back to the next
// item of that name, in this run or the next.
TEST_F(OwnStatusItemTest, VisibilityIsKeptUnderTheAutosaveNameAndRestoredWithIt) {
  const std::string key = "NSStatusItem Visible Tarnfold.notes";
  auto first = StatusBar::system().statusItem(StatusItem::kVariableLength);
  first->setAutosaveName("Tarnfold.notes");
  EXPECT_FALSE(Defaults::standard().object(key)) << "naming alone stores nothing";
  first->setVisible(false);
  EXPECT_EQ(Defaults::standard().boolean(key), false);
  first.reset();

  auto again = StatusBar::system().statusItem(StatusItem::kVariableLength);
  again->button()->setTitle("N");
  EXPECT_TRUE(again->isVisible()) << "unnamed, an item shows";
  again->setAutosaveName("Tarnfold.notes");
  EXPECT_FALSE(again->isVisible());
  EXPECT_FALSE(WindowServer::window(again->window()->windowNumber())->isOnScreen) << "off the bar as well";
  again->setVisible(true);
  EXPECT_EQ(Defaults::standard().boolean(key), true);
  EXPECT_TRUE(WindowServer::window(again->window()->windowNumber())->isOnScreen);

  // Another name keeps its own: a hidden item renamed to a name never seen stays hidden.
  again->setVisible(false);
  again->setAutosaveName("Tarnfold.notes-2");
  EXPECT_FALSE(again->isVisible());
  EXPECT_FALSE(Defaults::standard().object("NSStatusItem Visible Tarnfold.notes-2"));
}

TEST_F(OwnStatusItemTest, CommandDragMovesTheItemAndTheSystemWritesItsNewPlace) {
  auto item = StatusBar::system().statusItem(24);
  item->setAutosaveName("Tarnfold.clipboard");
  const pid_t app = driver.launchApp("Weather", 2);
  const auto weather = driver.itemsOf(app);
  ASSERT_LT(placed(weather.front())->frame.minX(), placed(item->barId())->frame.minX());
  // Drop it left of both of Weather's items.
  ASSERT_TRUE(driver.commandDrag(item->barId(), placed(weather.back())->frame.minX() - 5));
  EXPECT_LT(placed(item->barId())->frame.maxX(), placed(weather.back())->frame.maxX());
  const auto stored = Defaults::standard().real("NSStatusItem Preferred Position Tarnfold.clipboard");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, driver.desktop().bar().item(item->barId())->position);
  EXPECT_FALSE(driver.commandDrag(123456789, 10));
}

TEST_F(OwnStatusItemTest, QuittingAnAppTakesItsItemsAndWindowsAway) {
  const pid_t app = driver.launchApp("Weather", 3);
  const auto overlay = driver.addOverlayWindow(Rect::make(0, 0, 50, 50), "com.example.overlay");
  ASSERT_TRUE(WindowServer::window(overlay).has_value());
  driver.quitApp(app);
  EXPECT_TRUE(driver.itemsOf(app).empty());
  EXPECT_TRUE(std::ranges::none_of(WindowServer::windowList(WindowListOption::all),
                                   [&](auto& w) { return w.ownerPid == app; }));
}

TEST_F(OwnStatusItemTest, TheButtonSendsItsActionOnTheMouseUpsItIsSetFor) {
  auto item = StatusBar::system().statusItem(StatusItem::kSquareLength);
  std::vector<EventType> seen;
  item->button()->setAction([&](const Event& event) { seen.push_back(event.type); });
  item->button()->performClick(EventType::rightMouseUp);
  item->button()->performClick(EventType::leftMouseUp);
  item->button()->sendActionOn(eventMask(EventType::leftMouseUp) | eventMask(EventType::rightMouseUp));
  item->button()->performClick(EventType::rightMouseUp);
  EXPECT_EQ(seen, (std::vector<EventType>{EventType::leftMouseUp, EventType::rightMouseUp}));
  EXPECT_EQ(placed(item->barId())->frame.width(), 24);  // square: the bar's thickness
}

}  // namespace
