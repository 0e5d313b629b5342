// Which of our status items stand by themselves, when the hub forms, and where it lands.

#include "tests/launch/AppDelegateFixture.h"

#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "clipboard/ClipboardController.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/switches/StatusItemSlots.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "notes/NotesController.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/sim/Driver.h"
#include "usage/UsageTrackerController.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {
namespace {

using ::testing::ElementsAre;

class StatusItemPlacementTest : public AppDelegateTest {
 protected:
  AppDelegate& launchSettled(int macOS = 15) {
    driver.setOSVersion(macOS);
    AppDelegate& app = launch();
    driver.advance(5);  // the launch's placement, with its notch looks, has run its course
    return app;
  }
  // Writes the setting and re-applies the placement as the settings window's switch does.
  void moveIntoHub(const std::string& inHubKey, bool inHub) {
    set(inHubKey, inHub);
    delegate->refreshHub();
  }
  static std::string positionKey(const std::string& base) {
    return StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(base));
  }
  bool foldersShowing() const { return delegate->foldersItem() && delegate->foldersItem()->isVisible(); }
  bool hubShowing() const { return delegate->dodiRerHub() && delegate->dodiRerHub()->statusItem->isVisible(); }

  // When (seconds from now, to 10 ms) the hub went out of sight and came back over `seconds`.
  // Looks fall half-way between steps, so a change due on a step boundary is not misread.
  struct Blinks {
    std::vector<double> hidden;
    std::vector<double> shown;
  };
  Blinks watchHub(double seconds) {
    Blinks blinks;
    bool was = hubShowing();
    driver.advance(0.005);
    for (int step = 0; step * 0.01 < seconds; ++step) {
      const bool now = hubShowing();
      if (now != was) (now ? blinks.shown : blinks.hidden).push_back(step / 100.0);
      was = now;
      driver.advance(0.01);
    }
    return blinks;
  }
};

TEST_F(StatusItemPlacementTest, IntoTheHubAtOnceAndBackAfterTheSecondPhaseInItsOldPlace) {
  AppDelegate& app = launchSettled();
  ASSERT_TRUE(foldersShowing());
  EXPECT_EQ(app.dodiRerHub(), nullptr);
  const double place = *defaults().real(positionKey("Tarnfold.folders"));

  moveIntoHub("settings.foldersInHub", true);
  EXPECT_FALSE(foldersShowing()) << "an item leaving the bar goes at once";
  EXPECT_EQ(app.slots().savedOffsets().at("Tarnfold.folders"), place);
  driver.advance(0.19);
  EXPECT_EQ(app.dodiRerHub(), nullptr) << "the hub waits for the second phase";
  driver.advance(0.02);
  ASSERT_NE(app.dodiRerHub(), nullptr);
  EXPECT_TRUE(hubShowing());
  EXPECT_FALSE(foldersShowing());

  // The system forgot the place while the item was away: it is put back on the way in.
  defaults().remove(positionKey("Tarnfold.folders"));
  moveIntoHub("settings.foldersInHub", false);
  EXPECT_FALSE(hubShowing()) << "a hub without entries goes at once";
  EXPECT_FALSE(foldersShowing());
  driver.advance(0.19);
  EXPECT_FALSE(foldersShowing());
  driver.advance(0.02);
  EXPECT_TRUE(foldersShowing());
  EXPECT_EQ(defaults().real(positionKey("Tarnfold.folders")), place);
  // The hub stays made, out of sight, its place kept.
  ASSERT_NE(app.dodiRerHub(), nullptr);
  EXPECT_FALSE(hubShowing());
  EXPECT_TRUE(app.slots().savedOffsets().contains("Tarnfold.hub"));
  EXPECT_EQ(app.dodiRerStrip(), nullptr) << "the placement never makes a strip item";
}

TEST_F(StatusItemPlacementTest, NoHubIsMadeWithoutEntries) {
  AppDelegate& app = launchSettled();
  app.applyDodiRerPlacement();
  driver.advance(1);
  EXPECT_EQ(app.dodiRerHub(), nullptr);
  EXPECT_TRUE(foldersShowing());
  EXPECT_TRUE(app.notesController()->statusItem()->isVisible());
}

// Each feature leaves the bar for the hub under its own setting; a feature switched off is
// not on the bar either, and usage needs a tracker that wants its item.
TEST_F(StatusItemPlacementTest, EachFeatureFollowsItsOwnInHubSetting) {
  const struct {
    const char* key;
    std::function<const platform::StatusItem*(AppDelegate&)> item;
  } cases[] = {
      {"settings.foldersInHub", [](AppDelegate& app) { return app.foldersItem(); }},
      {"settings.appsInHub", [](AppDelegate& app) { return app.appsItem(); }},
      {"settings.clipboardInHub", [](AppDelegate& app) { return app.clipboardController()->statusItem(); }},
      {"settings.notesInHub", [](AppDelegate& app) { return app.notesController()->statusItem(); }},
      {"settings.gmailInHub", [](AppDelegate& app) { return app.gmailController()->statusItem(); }},
      {"settings.usageInHub", [](AppDelegate& app) { return app.usageTracker()->statusItem(); }},
  };
  AppDelegate& app = launchSettled();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const platform::StatusItem* item = c.item(app);
    ASSERT_NE(item, nullptr);
    moveIntoHub(c.key, true);
    driver.advance(0.2);
    EXPECT_FALSE(item->isVisible());
    EXPECT_TRUE(hubShowing());
    moveIntoHub(c.key, false);
    driver.advance(0.2);
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(hubShowing());
  }
}

TEST_F(StatusItemPlacementTest, TheHiddenKeyOfTheHubIsRemovedOnlyWhenTheHubIsFirstMade) {
  const std::string visibleKey = "NSStatusItem Visible " + StatusItemPositions::liveName("Tarnfold.hub");
  set(visibleKey, false);
  AppDelegate& app = launchSettled();
  EXPECT_TRUE(defaults().object(visibleKey)) << "no hub wanted, nothing touched";

  moveIntoHub("settings.notesInHub", true);
  driver.advance(0.2);
  ASSERT_NE(app.dodiRerHub(), nullptr);
  // The stale "hidden" went before the hub was named, so the hub shows, and the system keeps
  // that under its name.
  EXPECT_EQ(defaults().boolean(visibleKey), true);
  EXPECT_TRUE(hubShowing());

  set(visibleKey, false);
  moveIntoHub("settings.clipboardInHub", true);
  driver.advance(1);
  EXPECT_TRUE(defaults().object(visibleKey)) << "later placements leave the key alone";
}

// Folders is shown, then moved into the hub before that showing's second phase: the older
// placement must not bring it back.
TEST_F(StatusItemPlacementTest, AnOlderSecondPhaseDoesNotShowWhatANewerPlacementHid) {
  set("settings.foldersInHub", true);
  launchSettled();
  ASSERT_FALSE(foldersShowing());

  moveIntoHub("settings.foldersInHub", false);
  driver.advance(0.1);
  moveIntoHub("settings.foldersInHub", true);
  driver.advance(0.15);
  EXPECT_FALSE(foldersShowing());
  driver.advance(1);
  EXPECT_FALSE(foldersShowing());
  EXPECT_TRUE(hubShowing());
}

TEST_F(StatusItemPlacementTest, TheHubClickTogglesItsRowsThroughTheDismissGuard) {
  set("settings.notesInHub", true);
  AppDelegate& app = launchSettled();
  ASSERT_TRUE(hubShowing());
  platform::StatusButton* button = app.dodiRerHub()->statusItem->button();
  button->performClick(platform::EventType::rightMouseUp);
  ASSERT_TRUE(app.panels().rowsPanel().shown);
  EXPECT_EQ(app.panels().rowsPanel().anchorButton.get(), button);
  button->performClick();
  EXPECT_FALSE(app.panels().rowsPanel().shown);

  // Real clicks: the one that dismisses the open panel from outside must not open it again.
  const platform::Rect frame = *button->frameOnScreen();
  const double displayHeight = platform::Screens::all().front().frame.height();
  const platform::Point click{frame.midX(), displayHeight - frame.midY()};
  driver.postClick(click, sim::MouseButton::left);
  ASSERT_TRUE(app.panels().rowsPanel().shown);
  driver.postClick(click, sim::MouseButton::left);
  EXPECT_FALSE(app.panels().rowsPanel().shown);
  driver.postClick(click, sim::MouseButton::left);
  EXPECT_TRUE(app.panels().rowsPanel().shown);
}

class HubNotchTest : public StatusItemPlacementTest {
 protected:
  // The hub wanted and kept leftmost, with another application's 40 items right of it: the
  // row no longer fits right of the notch, and the system puts the hub off the bar's left end.
  AppDelegate& launchWithHubFarLeft(bool notched) {
    if (notched) driver.setNotch(1, 180, 33);
    set("settings.notesInHub", true);
    defaults().set(positionKey("Tarnfold.hub"), platform::Value(1900.0));
    driver.launchApp("Crowd", 40);
    return launchSettled();
  }
  double hubMinX() const {
    const auto frame = delegate->dodiRerHub()->statusItem->button()->frameOnScreen();
    return frame ? frame->minX() : -1;
  }
};

TEST_F(HubNotchTest, AHubLeftOfTheNotchIsReseatedAtMostFourTimes) {
  AppDelegate& app = launchWithHubFarLeft(true);
  ASSERT_TRUE(hubShowing());
  const auto screen = platform::Screens::main();
  ASSERT_TRUE(screen && screen->notchRightEdge);
  ASSERT_LT(hubMinX(), *screen->notchRightEdge);

  app.applyDodiRerPlacement();
  driver.advance(0.2);  // the second phase
  const Blinks blinks = watchHub(5);
  EXPECT_THAT(blinks.hidden, ElementsAre(0.8, 1.6, 2.4, 3.2));
  EXPECT_THAT(blinks.shown, ElementsAre(1.1, 1.9, 2.7, 3.5));
  EXPECT_TRUE(hubShowing()) << "after the fourth look it stays where the system put it";
}

TEST_F(HubNotchTest, OnlyTheLatestPlacementLooksAtTheNotch) {
  AppDelegate& app = launchWithHubFarLeft(true);
  app.applyDodiRerPlacement();
  driver.advance(0.5);
  app.applyDodiRerPlacement();
  driver.advance(0.2);  // the newer second phase, 0.7 s after the first placement
  const Blinks blinks = watchHub(1.2);
  EXPECT_THAT(blinks.hidden, ElementsAre(0.8)) << "the older check, due at 0.5 s here, stays quiet";
}

TEST_F(HubNotchTest, WithoutANotchOrRightOfItTheHubIsLeftAlone) {
  AppDelegate& app = launchWithHubFarLeft(false);
  app.applyDodiRerPlacement();
  driver.advance(0.2);
  EXPECT_THAT(watchHub(5).hidden, ::testing::IsEmpty());
}

TEST_F(HubNotchTest, AHubRightOfTheNotchIsLeftAlone) {
  driver.setNotch(1, 180, 33);
  set("settings.notesInHub", true);
  AppDelegate& app = launchSettled();
  const auto screen = platform::Screens::main();
  ASSERT_TRUE(screen && screen->notchRightEdge);
  ASSERT_GE(hubMinX(), *screen->notchRightEdge);
  app.applyDodiRerPlacement();
  driver.advance(0.2);
  EXPECT_THAT(watchHub(5).hidden, ::testing::IsEmpty());
}

class HubPlacementStatusTest : public StatusItemPlacementTest {
 protected:
  void dragTo(platform::StatusItem& item, double globalX) {
    ASSERT_TRUE(driver.commandDrag(item.barId(), globalX));
    driver.runUntilIdle();
  }
};

TEST_F(HubPlacementStatusTest, UnreadableWithoutAManagerOrOn27) {
  EXPECT_EQ(make().hubPlacementStatus(), HubPlacementStatus::unreadable());
  delegate.reset();
  EXPECT_EQ(launchSettled(27).hubPlacementStatus(), HubPlacementStatus::unreadable());
}

TEST_F(HubPlacementStatusTest, ClearThenBlockedByTheIconsLeftOfTheSeparator) {
  AppDelegate& app = launchSettled();
  EXPECT_EQ(app.hubPlacementStatus(), HubPlacementStatus::clear());
  EXPECT_EQ(hubPlacementStatusText(app.hubPlacementStatus()),
            "All Quorvel icons sit right of the │ - “Hide” will tuck other apps’ icons.");

  const double separatorMinX = app.dodiRerManager()->separatorItem->button()->frameOnScreen()->minX();
  dragTo(*app.notesController()->statusItem(), separatorMinX - 60);
  dragTo(*app.clipboardController()->statusItem(), separatorMinX - 120);
  EXPECT_EQ(app.hubPlacementStatus(), HubPlacementStatus::blocked({"Clipboard", "Notes"}));

  EXPECT_EQ(hubPlacementStatusText(app.hubPlacementStatus()),
            "Clipboard and Notes are left of the │ - ⌘-drag them right so “Hide” works.");
}

TEST_F(HubPlacementStatusTest, UnreadableWhenNoOwnButtonCanBeRead) {
  AppDelegate& app = launchSettled();
  for (const auto& own : app.ownStatusItemsForRehome()) {
    if (own.id != "DodiRerManager.control") platform::StatusBar::system().removeStatusItem(*own.item);
  }
  platform::StatusBar::system().removeStatusItem(*app.dodiRerManager()->controlItem);
  driver.runUntilIdle();
  ASSERT_TRUE(app.ownedButtonFrames().empty());
  EXPECT_EQ(app.hubPlacementStatus(), HubPlacementStatus::unreadable());
}

}  // namespace
}  // namespace testsupport
