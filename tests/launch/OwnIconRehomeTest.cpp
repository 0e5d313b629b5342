// The re-home of our own icons on the simulated bar: the watch, the check that finds piled,
// cut-off and misordered icons, and the runs that move them back one at a time.

#include "tests/launch/AppDelegateFixture.h"

#include "app/StatusItemPositions.h"
#include "launch/diagnostics/DiagnosticRequests.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/own-icons/OwnIconLayoutMemory.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/screens/ScreenChanges.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/Clock.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/sim/BarWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using platform::Rect;

constexpr const char* kDiagnosticsLog = "/Library/Logs/Quorvel-diag/cover.log";

class OwnIconRehomeTest : public AppDelegateTest {
 protected:
  // Quorvel on macOS 27 (a notched display, trusted, diagnostics and the usage icon on), well past
  // the launch window and any screen change, the sweep down.
  AppDelegate& settledOn27() {
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    driver.setAccessibilityTrusted(true);
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    set("settings.usageTrackerEnabled", true);
    // An installation whose first arrangement is behind it.
    set("Tarnfold.firstArrangePending", false);
    launch();
    driver.runUntilIdle();
    if (delegate->dodiRerManager() && delegate->dodiRerManager()->sweepDriver().spacer()) {
      delegate->dodiRerManager()->sweepDriver().spacer()->down("test");
    }
    delegate->rehome().setLaunchedAtForTesting(platform::Clock::now() - 200);
    // New applications' icons would ask for a first arrangement; these tests watch the re-home.
    delegate->firstArrange().setArrangesThisRunForTesting(2);
    delegate->screenChanges().setLastRealChangeForTesting(platform::kDistantPast);
    return *delegate;
  }
  std::string log() const { return readFile(home() + kDiagnosticsLog); }
  int logged(const std::string& fragment) const { return occurrences(log(), fragment); }

  platform::StatusItem* own(const std::string& id) {
    for (const auto& item : delegate->ownStatusItemsForRehome()) {
      if (item.id == id) return item.item;
    }
    return nullptr;
  }
  std::vector<OwnIconRehomePlan::Icon> icons() { return delegate->rehomeIcons(delegate->ownStatusItemsForRehome()); }
  std::optional<OwnIconRehomePlan::Icon> icon(const std::string& id) {
    for (const auto& found : icons()) {
      if (found.id == id) return found;
    }
    return std::nullopt;
  }
  std::uint64_t barId(const std::string& id) { return own(id)->barId(); }
  // Every Accessibility message any process answered so far.
  std::size_t axMessages() {
    std::size_t total = 0;
    for (const auto& process : driver.desktop().processes()) total += driver.desktop().ax().messages(process.pid);
    total += driver.desktop().ax().messages(sim::BarWorld::kAgentPid);
    return total;
  }
  // A crowded bar and the usage icon dropped into the system's overflow.
  void usageInThePile() {
    driver.launchApp("Crowd", 40);
    driver.runUntilIdle();
    // Leftmost of all, the first item the system moves into its overflow.
    platform::StatusItem* usage = own("Tarnfold.usage");
    defaults().set(StatusItemPositions::preferredPositionKey(usage->autosaveName()), platform::Value(3000.0));
    usage->setVisible(false);
    usage->setVisible(true);
    driver.runUntilIdle();
  }
  // Two checks 2 s apart, as the confirmation asks.
  void checkTwice(bool readChevron = true) {
    delegate->rehomeStackedOwnIcons(readChevron);
    driver.advance(2.0);
  }
};

TEST_F(OwnIconRehomeTest, TheWatchAndTheRequestFileWatchAreMadeOnceOn27) {
  AppDelegate& app = settledOn27();
  const auto timer = app.diagnosticRequests().watchTimer();
  ASSERT_NE(timer, nullptr) << "diagnostics are on";
  app.startRehomeWatch();
  app.startRehomeWatch();
  EXPECT_EQ(app.diagnosticRequests().watchTimer(), timer);
  EXPECT_EQ(timer->interval(), 2.0);

  // A released delegate leaves no request-file watch ticking behind it.
  delegate.reset();
  EXPECT_FALSE(timer->isValid());
}

TEST_F(OwnIconRehomeTest, WithoutDiagnosticsThereIsNoRequestFileWatchAndBefore27NoWatchAtAll) {
  driver.setOSVersion(27);
  AppDelegate& app = launch();
  driver.runUntilIdle();
  EXPECT_EQ(app.diagnosticRequests().watchTimer(), nullptr);

  delegate.reset();
  resetProcessState();
  driver.setOSVersion(15);
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  AppDelegate& old = launch();
  old.startRehomeWatch();
  EXPECT_EQ(old.diagnosticRequests().watchTimer(), nullptr);
}

TEST_F(OwnIconRehomeTest, AnIdleWatchPassSendsNoAccessibilityMessage) {
  AppDelegate& app = settledOn27();
  driver.launchApp("Weather", 2);
  driver.runUntilIdle();
  // Within the launch window nothing is learned; our icons stand together and in order.
  app.rehome().setLaunchedAtForTesting(platform::Clock::now());
  set("Tarnfold.fullLayout", platform::ValueArray{"app:com.example.weather", "Tarnfold.notes", "Tarnfold.usage"});
  const std::size_t before = axMessages();
  app.rehomeStackedOwnIcons(false);
  EXPECT_EQ(axMessages(), before);
  EXPECT_TRUE(app.rehome().stackSeen().empty());
  EXPECT_FALSE(app.rehome().running());
}

TEST_F(OwnIconRehomeTest, NothingIsReadWithin15SecondsOfAScreenChange) {
  AppDelegate& app = settledOn27();
  usageInThePile();
  app.rehome().setStackSeenForTesting({"stale"});
  app.screenChanges().setLastRealChangeForTesting(platform::Clock::now() - 14);
  app.rehomeStackedOwnIcons(true);
  EXPECT_TRUE(app.rehome().stackSeen().empty());
  EXPECT_EQ(logged("REHOME watch: piled"), 0);

  app.screenChanges().setLastRealChangeForTesting(platform::Clock::now() - 15);
  app.rehomeStackedOwnIcons(true);
  EXPECT_EQ(app.rehome().stackSeen(), (std::set<std::string>{"Tarnfold.usage"}));
  EXPECT_EQ(logged(R"(REHOME watch: piled ["Tarnfold.usage"] cut off [] sweep down icons )"), 1) << log();
}

TEST_F(OwnIconRehomeTest, APiledIconIsMovedBackAfterTheSecondSighting) {
  AppDelegate& app = settledOn27();
  const double usageBefore = icon("Tarnfold.usage")->minX;
  usageInThePile();
  ASSERT_NE(icon("Tarnfold.usage")->minX, usageBefore);

  // The first sighting only waits for a second one.
  app.rehomeStackedOwnIcons(true);
  EXPECT_FALSE(app.rehome().running());
  EXPECT_EQ(logged("REHOME start run"), 0);
  driver.advance(1.99);
  EXPECT_EQ(logged("REHOME start run"), 0);
  driver.advance(0.01);
  EXPECT_EQ(logged(R"(REHOME start run 1: stacked ["Tarnfold.usage"] showing [")"), 1) << log();
  EXPECT_EQ(logged("REHOME Tarnfold.usage renamed Tarnfold.usage.1"), 1);
  driver.advance(30);

  EXPECT_EQ(logged("REHOME finished: done"), 1) << log();
  EXPECT_FALSE(app.rehome().running());
  EXPECT_EQ(app.rehome().runs(), 1);
  EXPECT_EQ(own("Tarnfold.usage")->autosaveName(), "Tarnfold.usage.1");
  const auto usage = icon("Tarnfold.usage");
  ASSERT_TRUE(usage);
  // Beside our other icons: its right edge meets the left edge of the icon right of it.
  std::vector<OwnIconRehomePlan::Icon> others = icons();
  std::erase_if(others, [&](const auto& other) { return other.id == "Tarnfold.usage" || other.minX < usage->minX; });
  ASSERT_FALSE(others.empty());
  const double rightNeighbour =
      std::min_element(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.minX < b.minX; })->minX;
  EXPECT_LE(std::abs(usage->maxX - rightNeighbour), 4) << log();
  EXPECT_THAT(log(), HasSubstr("REHOME Tarnfold.usage placement "));
}

TEST_F(OwnIconRehomeTest, AnIconBelowTheBarIsPiledOnlyWhileThePileIsOpen) {
  AppDelegate& app = settledOn27();
  // Closed pile: an icon caught below the bar mid-move is not piled.
  platform::Window* notes = own("Tarnfold.notes")->window();
  const Rect frame = notes->frame();
  notes->setFrame(frame.offsetBy(0, -41));
  app.rehomeStackedOwnIcons(false);
  EXPECT_TRUE(app.rehome().stackSeen().empty()) << log();
  notes->setFrame(frame);

  // Open pile: the usage icon shows in its row, far left of the bar's own area.
  usageInThePile();
  ASSERT_TRUE(app.dodiRerManager()->sweepDriver().openApplePileIfClosed());
  driver.runUntilIdle();
  ASSERT_LE(own("Tarnfold.usage")->window()->frame().maxY(), frame.minY());
  app.rehomeStackedOwnIcons(false);
  EXPECT_EQ(app.rehome().stackSeen(), (std::set<std::string>{"Tarnfold.usage"})) << log();
}

TEST_F(OwnIconRehomeTest, AChangedTargetSetOnTheSecondLookStartsNoRun) {
  AppDelegate& app = settledOn27();
  usageInThePile();
  app.rehome().setStackSeenForTesting({"Tarnfold.notes"});
  app.rehomeStackedOwnIcons(true);
  EXPECT_FALSE(app.rehome().running());
  EXPECT_EQ(app.rehome().stackSeen(), (std::set<std::string>{"Tarnfold.usage"}));
}

TEST_F(OwnIconRehomeTest, ChecksStopAfterTheSixthRunOrRefusal) {
  AppDelegate& app = settledOn27();
  usageInThePile();
  app.rehome().setRunsForTesting(6);
  checkTwice();
  EXPECT_EQ(logged("REHOME watch: piled"), 0);
  EXPECT_FALSE(app.rehome().running());

  app.rehome().setRunsForTesting(5);
  checkTwice();
  EXPECT_EQ(logged("REHOME start run 6:"), 1);
}

TEST_F(OwnIconRehomeTest, NoRunWhileTheSweepIsUpAndAnIconIsPiled) {
  AppDelegate& app = settledOn27();
  usageInThePile();
  ASSERT_NE(app.dodiRerManager()->sweepDriver().spacer(), nullptr);
  app.dodiRerManager()->sweepDriver().spacer()->stateForTesting().isUp = true;
  checkTwice();
  EXPECT_EQ(logged(R"(REHOME watch: piled ["Tarnfold.usage"] cut off [] sweep up icons)"), 1);
  EXPECT_TRUE(app.rehome().stackSeen().empty());
  EXPECT_FALSE(app.rehome().running());
}

TEST_F(OwnIconRehomeTest, EveryIconPiledIsRefusedAndCounted) {
  AppDelegate& app = settledOn27();
  driver.launchApp("Crowd", 40);
  driver.runUntilIdle();
  // Each seated left of all the crowd, where the system moves them into its overflow.
  double place = 3000;
  for (const auto& item : app.ownStatusItemsForRehome()) {
    defaults().set(StatusItemPositions::preferredPositionKey(item.item->autosaveName()), platform::Value(place));
    place += 40;
    item.item->setVisible(false);
    item.item->setVisible(true);
  }
  driver.runUntilIdle();
  checkTwice();
  EXPECT_EQ(logged("REHOME refused: every icon of ours is in Apple's pile ([\""), 1) << log();
  EXPECT_EQ(app.rehome().runs(), 1);
  EXPECT_FALSE(app.rehome().running());
}

TEST_F(OwnIconRehomeTest, OurIconsOnOtherBarsAreNotReadAndSaidOnce) {
  AppDelegate& app = settledOn27();
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.advance(0);
  app.screenChanges().setLastRealChangeForTesting(platform::kDistantPast);

  // One of our windows on the side display's bar, the rest on the main one.
  platform::Window* notes = own("Tarnfold.notes")->window();
  const Rect mainFrame = notes->frame();
  notes->setFrame(Rect::make(2000, mainFrame.minY() - 100, mainFrame.width(), mainFrame.height()));
  app.rehome().setStackSeenForTesting({"stale"});
  app.layoutMemory().setOrderSeenForTesting({"Tarnfold.notes"});
  app.rehomeStackedOwnIcons(false);
  app.rehomeStackedOwnIcons(false);
  EXPECT_EQ(logged("REHOME watch: our icons are on 2 bars at once (moving between screens) - nothing read"), 1);
  EXPECT_TRUE(app.rehome().stackSeen().empty());
  EXPECT_TRUE(app.layoutMemory().orderSeen().empty());

  // All of them on the side bar.
  driver.setActiveBarDisplay(side);
  driver.runUntilIdle();
  app.rehomeStackedOwnIcons(false);
  app.rehomeStackedOwnIcons(false);
  EXPECT_EQ(logged("REHOME watch: our icons are on screen 1's bar, not the main one - nothing read"), 1);

  // Back home: both lines are armed again.
  driver.setActiveBarDisplay(std::nullopt);
  driver.runUntilIdle();
  app.rehomeStackedOwnIcons(false);
  EXPECT_FALSE(app.rehome().splitLogged());
  EXPECT_FALSE(app.rehome().awayLogged());
  driver.setActiveBarDisplay(side);
  driver.runUntilIdle();
  app.rehomeStackedOwnIcons(false);
  EXPECT_EQ(logged("REHOME watch: our icons are on screen 1's bar, not the main one - nothing read"), 2);
}

TEST_F(OwnIconRehomeTest, AnIconWithoutAWindowIsRefusedAndGetsItsOldNameBack) {
  AppDelegate& app = settledOn27();
  usageInThePile();
  checkTwice();
  ASSERT_TRUE(app.rehome().running());
  platform::StatusItem* usage = own("Tarnfold.usage");
  ASSERT_EQ(usage->autosaveName(), "Tarnfold.usage.1");
  // Before its landing check it stops reporting a width.
  usage->setLength(0);
  driver.advance(0.35);

  EXPECT_EQ(logged("REHOME Tarnfold.usage placement "), 1);
  EXPECT_EQ(logged(" landed NONE IN PILE target "), 1);
  EXPECT_EQ(logged("REHOME Tarnfold.usage back to its name before this run Tarnfold.usage"), 1);
  EXPECT_EQ(logged("REHOME finished: Tarnfold.usage refused: the icon reported no slot"), 1);
  EXPECT_EQ(usage->autosaveName(), "Tarnfold.usage");
  EXPECT_EQ(defaults().integer("Quorvel Status Item Generation Tarnfold.usage").value_or(-1), 0);
  EXPECT_TRUE(usage->isVisible());
  EXPECT_FALSE(app.rehome().running());
}

TEST_F(OwnIconRehomeTest, AScreenChangeMidRunEndsItAtTheNextLandingCheck) {
  AppDelegate& app = settledOn27();
  usageInThePile();
  checkTwice();
  ASSERT_TRUE(app.rehome().running());
  app.rehome().setAbandonedForTesting(true);  // as the screen-change handler marks it
  driver.advance(0.35);
  EXPECT_EQ(logged("REHOME finished: screens changed mid-run"), 1);
  EXPECT_FALSE(app.rehome().running());
  EXPECT_FALSE(app.rehome().abandoned());
  EXPECT_EQ(logged("REHOME Tarnfold.usage placement "), 0);
  EXPECT_EQ(own("Tarnfold.usage")->autosaveName(), "Tarnfold.usage.1") << "keeps its new name";
}

TEST_F(OwnIconRehomeTest, TheEndOfARunTellsTheManagerAndAFirstArrangeForgetsTheMemories) {
  AppDelegate& app = settledOn27();
  DodiRerManagerController& manager = *app.dodiRerManager();
  set("Tarnfold.ownIconOrder", platform::ValueArray{"Tarnfold.notes"});
  set("Tarnfold.fullLayout", platform::ValueArray{"Tarnfold.notes"});
  set("Tarnfold.rehomeKeptCutOff", platform::ValueArray{"Tarnfold.notes"});

  defaults().remove("Tarnfold.firstArrangePending");
  manager.hideReveal().retries().setFallbackRetriesForTesting(3);
  app.rehome().setRunningForTesting(true);
  app.rehome().finished("done");
  EXPECT_EQ(manager.hideReveal().retries().fallbackRetries(), 0);
  EXPECT_TRUE(defaults().array("Tarnfold.ownIconOrder")) << "an ordinary run forgets nothing";
  EXPECT_FALSE(defaults().object("Tarnfold.firstArrangePending"));

  app.rehome().setRunningForTesting(true);
  app.rehome().setFirstTargetForTesting(1200);
  app.firstArrange().setArrangeUnderHideForTesting(true);
  app.rehome().finished("done");
  EXPECT_FALSE(app.rehome().firstTarget());
  EXPECT_FALSE(app.firstArrange().arrangeUnderHide());
  EXPECT_EQ(defaults().boolean("Tarnfold.firstArrangePending"), false);
  EXPECT_FALSE(defaults().object("Tarnfold.ownIconOrder"));
  EXPECT_FALSE(defaults().object("Tarnfold.fullLayout"));
  EXPECT_FALSE(defaults().object("Tarnfold.rehomeKeptCutOff"));
  EXPECT_EQ(logged("REHOME finished: done"), 2);
}

TEST_F(OwnIconRehomeTest, StartPlacementsOutOfTheBandUseTheSeed) {
  AppDelegate& app = settledOn27();
  for (const double stored : {0.5, 2500.0}) {
    set("NSStatusItem Preferred Position " + StatusItemPositions::liveName("Tarnfold.notes"), stored);
    app.rehome().setRunningForTesting(true);
    app.rehome().next({{"Tarnfold.notes", own("Tarnfold.notes")}}, {"Tarnfold.usage"});
    const std::string name = own("Tarnfold.notes")->autosaveName();
    EXPECT_EQ(defaults().real("NSStatusItem Preferred Position " + name), 400) << stored;
    driver.advance(30);
    EXPECT_FALSE(app.rehome().running());
  }
}

TEST_F(OwnIconRehomeTest, ACutOffIsMovedUnlessTheUserKeepsIt) {
  AppDelegate& app = settledOn27();
  const pid_t weatherApp = driver.launchApp("Weather", 1);
  driver.runUntilIdle();
  // Notes dropped left of Weather's icon, apart from the rest of ours.
  const auto weather = driver.itemsOf(weatherApp);
  ASSERT_FALSE(weather.empty());
  const double weatherMinX = [&] {
    for (const auto& layout : driver.desktop().bar().layouts(driver.desktop())) {
      for (const auto& placed : layout.items) {
        if (placed.id == weather.front()) return placed.frame.minX();
      }
    }
    return 0.0;
  }();
  ASSERT_TRUE(driver.commandDrag(barId("Tarnfold.notes"), weatherMinX - 5));
  driver.runUntilIdle();

  // 60 s after a screen change it is not trusted: moved back.
  app.screenChanges().setLastRealChangeForTesting(platform::Clock::now() - 60);
  app.rehomeStackedOwnIcons(false);
  EXPECT_EQ(logged(R"(cut off ["Tarnfold.notes"] sweep down)"), 1) << log();
  EXPECT_EQ(app.rehome().stackSeen(), (std::set<std::string>{"Tarnfold.notes"}));

  // After the user revealed the hidden icons it is his: kept, nothing to move.
  app.dodiRerManager()->hideReveal().setUserRevealedAt(platform::Clock::now());
  app.rehomeStackedOwnIcons(false);
  EXPECT_EQ(logged(R"(REHOME kept his layout: someone else's icon sits between ["Tarnfold.notes"] and the rest of ours)"),
            1);
  EXPECT_EQ(defaults().array("Tarnfold.rehomeKeptCutOff"), (platform::ValueArray{"Tarnfold.notes"}));
  EXPECT_FALSE(app.rehome().running());

  // Kept across later checks, even untrusted ones, without a second line.
  app.dodiRerManager()->hideReveal().setUserRevealedAt(platform::kDistantPast);
  checkTwice(false);
  EXPECT_FALSE(app.rehome().running());
  EXPECT_EQ(logged("REHOME kept his layout"), 1);
}

TEST_F(OwnIconRehomeTest, AnOwnItemHiddenAndShownIsSeatedByItsPreferredPositionUnderItsLiveName) {
  set("NSStatusItem Preferred Position Tarnfold.notes", 100.0);
  auto item = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  item->setAutosaveName("Tarnfold.notes");
  driver.launchApp("Weather", 2);  // left of it
  driver.runUntilIdle();
  const double before = item->window()->frame().minX();

  item->setVisible(false);
  set("NSStatusItem Preferred Position Tarnfold.notes", 500.0);
  item->setVisible(true);
  const double seated = item->window()->frame().minX();
  EXPECT_LT(seated, before) << "now left of Weather's icons";

  // A fresh name is seated by its own position once shown...
  item->setVisible(false);
  item->setAutosaveName("Tarnfold.notes.1");
  set("NSStatusItem Preferred Position Tarnfold.notes.1", 50.0);
  item->setVisible(true);
  EXPECT_GT(item->window()->frame().minX(), seated) << "right of Weather's icons again";

  // ...while a name the system saw keeps its slot (the rename quirk), whatever is written.
  set("NSStatusItem Preferred Position Tarnfold.notes", 5.0);
  item->setVisible(false);
  item->setAutosaveName("Tarnfold.notes");
  item->setVisible(true);
  EXPECT_EQ(item->window()->frame().minX(), seated);
}

}  // namespace
}  // namespace testsupport
