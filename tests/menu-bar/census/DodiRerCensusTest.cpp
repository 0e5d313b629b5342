/*
 * Drives the menu bar census through a real manager over a simulated desktop. A test launches
 * applications with made-up accessibility trees and delays, takes a census on or off the main
 * thread, and then reads what it left in the bar cache, the pile memory, the host list and the
 * diagnostics log. Time is virtual and moves when the driver is told to, except in the last test,
 * which measures real threads. Slow and given-up hosts are kept in static BarCensus state shared
 * by all managers, so the fixture resets it before a test and again on a change of system.
 */
#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarCensus.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerItemNames.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/pile/PileMemory.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/Workspace.h"
#include "tests/menu-bar/census/AXBarTrees.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

using platform::Rect;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using axbar::barOf;
using axbar::item;

using Manager = DodiRerManagerController;

// Joins the parts of an expected key. It stays a string of its own because a hex escape swallows
// the hex digits that follow: written straight before "Focus", the F would become part of the
// escape.
const std::string kSep = "\x01";
// As a host delay this means no answer at all, so a walk that asks the host ends by its timeout.
constexpr double kNever = std::numeric_limits<double>::infinity();



// An application with no extras bar: it answers one message, with nothing.
sim::AXNode noBar() {
  sim::AXNode app;
  app.role = "AXApplication";
  return app;
}

Rect at(double x, double y = 0, double width = 22, double height = 24) { return Rect::make(x, y, width, height); }

// Starts each test as a trusted process on system 27; a test that needs something else changes it
// before its first census.
class DodiRerCensusTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DodiRerDiag::resetForTesting();
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    driver.setAccessibilityTrusted(true);
    useSystem(27);
  }

  // Resets the static state after the version is set. A manager made earlier lives on, and some
  // tests use that to take a census on both systems with the same one.
  void useSystem(int major) {
    driver.setOSVersion(major);
    Manager::resetForTesting();
  }

  // The returned pid is the handle for later changes: tests use it to slow the host down, swap its
  // tree or count the messages it got.
  pid_t host(const std::string& bundleID, const std::string& name, const sim::AXNode& tree) {
    const pid_t pid = driver.launchApp(bundleID, name);
    driver.setAXTree(pid, tree);
    return pid;
  }

  // The entries of the test's own applications; on 27 the simulated agent adds the system's.
  static std::vector<const DodiRerBarItem*> ownEntries(const Manager& manager) {
    // The pointers lead into the manager's cache, so use them before the next census changes it.
    std::vector<const DodiRerBarItem*> out;
    for (const auto& entry : manager.barCache().items()) {
      if (entry.bundleID.starts_with("com.example.")) out.push_back(&entry);
    }
    return out;
  }
  // Keeps the cache's order, so comparing with a list checks the order of the entries as well as
  // their keys.
  static std::vector<std::string> keys(const Manager& manager) {
    std::vector<std::string> out;
    for (const auto* entry : ownEntries(manager)) out.push_back(entry->key);
    return out;
  }
  // The hosts the next census asks, among `among`.
  static std::vector<pid_t> hostPids(const Manager& manager, const std::set<pid_t>& among) {
    // The result follows the walk's order, not that of the set, and leaves out hosts the simulated
    // system adds by itself.
    std::vector<pid_t> out;
    for (const auto& entry : manager.census().walkHosts()) {
      if (among.contains(entry.pid)) out.push_back(entry.pid);
    }
    return out;
  }

  std::string log() const { return readFile(platform::Paths::diagnosticsFolder() + "/cover.log"); }
  // The log is read again from its start on every call, so counts are running totals over the
  // test: a line expected once more goes from 1 to 2.
  int count(const std::string& text) const {
    const std::string all = log();
    int n = 0;
    for (auto found = all.find(text); found != std::string::npos; found = all.find(text, found + 1)) ++n;
    return n;
  }
};

// --- One census over a bar with every kind of reading ---

class DodiRerCensusScenarioTest : public DodiRerCensusTest, public ::testing::WithParamInterface<int> {};

// On 27 the list holds eight own entries, on 26 seven, the difference being the item that has just
// a show-menu action.
TEST_P(DodiRerCensusScenarioTest, ListsKeysHiddenItemsAndThePileFactsAsTheSystemReadsThem) {
  const bool mac27 = GetParam() == 27;
  useSystem(GetParam());
  host(
      "com.example.weather", "Weather",
      barOf({item({}, "Sun", at(100)), item({}, "Rain", at(130)), item({}, "Sun", at(100)),  // the same item read twice
             item({}, "Sun", at(160))}));  // another item with the same base key, further right
  host("com.example.tool", "Tool", barOf({item("tool.main", "Main", at(200)), item({}, {}, at(230))}));
  host("com.example.menus", "Menus", barOf({item({}, "Menu", at(300), {"AXShowMenu"})}));
  // Tries the limits one by one. Widths of 0.5 and 81 are dropped while 80 stays. The item at -30
  // ends at -30 + 22 = -8, wholly off the screen, yet it is listed and marked hidden. The last one
  // has no action that would open it.
  host("com.example.edges", "Edges",
       barOf({item({}, "Thin", at(400, 0, 0.5)), item({}, "Low81", at(430, 81)), item({}, "Low", at(460, 80)),
              item({}, "Off", at(-30)), item({}, "Inert", at(490), {"AXShowDefaultUI"})}));
  // The overflow indicator must give no entry. On 26 an ordinary application carries it, and since
  // its bundle would pass the com.example. filter, a wrongly listed indicator would show up in the
  // keys.
  const auto arrowBar = barOf({item("menu-bar-overflow-indicator", {}, at(520))});
  if (mac27) {
    sim::Desktop& desktop = driver.desktop();
    desktop.bar().sync(desktop);  // the agent runs from 27 on
    driver.setAXTree(sim::BarWorld::kAgentPid, arrowBar);
  } else {
    host("com.example.agentlike", "Agent-like", arrowBar);
  }

  Manager manager;
  manager.refreshCache();

  // An identifier serves as the key by itself; otherwise the detail follows the bundle, and a
  // repeated key gets a number. The #4 counts from zero over what was kept: Sun 0, Rain 1, the
  // second Sun 2, tool.main 3, then this one. The repeated reading of Sun at 100 takes no place.
  std::vector<std::string> expected = {"com.example.weather" + kSep + "Sun", "com.example.weather" + kSep + "Rain",
                                       "com.example.weather" + kSep + "Sun" + kSep + "#2", "tool.main",
                                       // no identifier, no detail: its place among the kept readings
                                       "com.example.tool" + kSep + "#4"};
  if (mac27) expected.push_back("com.example.menus");  // "AXShowMenu" alone opens it only on 27
  expected.push_back("com.example.edges" + kSep + "Low");
  expected.push_back("com.example.edges" + kSep + "Off");
  EXPECT_EQ(keys(manager), expected);

  const auto own = ownEntries(manager);
  // Has to stop the test on a mismatch, because the lines below index from the end and would run
  // outside a shorter list.
  ASSERT_EQ(own.size(), expected.size());
  EXPECT_TRUE(own.back()->hidden);
  EXPECT_FALSE(own[own.size() - 2]->hidden);
  EXPECT_EQ(own.back()->appName, "Edges");
  EXPECT_EQ(own.back()->frame, at(-30));
  EXPECT_NE(manager.barCache().stamp(), platform::kDistantPast);

  if (mac27) {
    ASSERT_TRUE(manager.pileMemory().lastWalk().has_value());
    EXPECT_EQ(*manager.pileMemory().lastWalk(), (pile::PileWalk{true, true, {}}));
  } else {
    EXPECT_FALSE(manager.pileMemory().lastWalk().has_value());  // the pile is told only on 27
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, DodiRerCensusScenarioTest, ::testing::Values(27, 26));

TEST_F(DodiRerCensusTest, WithoutTrustTheCacheEmptiesAndNothingIsAsked) {
  const pid_t weather = host("com.example.weather", "Weather", barOf({item({}, "Sun", at(100))}));
  Manager manager;
  manager.refreshCache();
  ASSERT_EQ(keys(manager).size(), 1u);

  driver.setAccessibilityTrusted(false);
  // Counted after trust is withdrawn and compared at the very end, so it covers both the census on
  // the main thread and the one off it.
  const std::size_t asked = driver.desktop().ax().messages(weather);
  manager.refreshCache();
  EXPECT_TRUE(manager.barCache().items().empty());

  // The cache is already empty here. A blank entry is put in so that the last emptiness check
  // proves the off-main path clears it too.
  manager.barCache().itemsForTesting().push_back({});
  // An optional tells a callback that never came from one that came with an empty list.
  std::optional<std::vector<census::SlowHost>> slow;
  manager.census().refreshCacheOffMain([&](auto hosts) { slow = std::move(hosts); });
  driver.runUntilIdle();
  ASSERT_TRUE(slow.has_value());
  EXPECT_TRUE(slow->empty());
  EXPECT_TRUE(manager.barCache().items().empty());
  EXPECT_EQ(driver.desktop().ax().messages(weather), asked);
}

// --- Slow hosts and the walk line ---

TEST_F(DodiRerCensusTest, ASlowEmptyHostIsSkippedFromThenOnWhileControlCenterIsKept) {
  const pid_t slow = host("com.example.slow", "Slow", noBar());
  const pid_t center = host("com.apple.controlcenter", "Control Center", noBar());
  // A host without a bar answers a single message, so a delay of 0.25 s is its whole time and
  // appears as 250 ms in the log.
  driver.setAXHostDelay(slow, 0.25);
  driver.setAXHostDelay(center, 0.25);
  const std::string skipped = "AX host com.example.slow pid " + std::to_string(slow) +
                              " answered in 250 ms with no items - skipped from now on";
  const std::string kept = "AX host com.apple.controlcenter pid " + std::to_string(center) +
                           " answered in 250 ms with no items - kept (it owns bar items)";

  Manager manager;
  manager.refreshCache();
  EXPECT_EQ(count(skipped), 1);
  EXPECT_EQ(count(kept), 1);
  EXPECT_THAT(hostPids(manager, {slow, center}), ElementsAre(center));

  // The skipped host is not asked again, so its line stays at one. Control Center is asked and
  // timed anew, which writes its line a second time.
  manager.refreshCache();
  EXPECT_EQ(count(skipped), 1);
  EXPECT_EQ(count(kept), 2);
  EXPECT_TRUE(BarCensus::slowEmptyPIDs().contains(slow));

  // Before 27 nobody is classified or left out.
  useSystem(26);
  manager.refreshCache();
  EXPECT_EQ(count(kept), 2);
  EXPECT_TRUE(BarCensus::slowEmptyPIDs().empty());
  EXPECT_THAT(hostPids(manager, {slow, center}), ElementsAre(slow, center));
}

TEST_F(DodiRerCensusTest, TheWalkLineIsWrittenFrom150MsOnTheVirtualClock) {
  useSystem(26);  // no agent: one process asked
  const pid_t late = host("com.example.late", "Late", noBar());
  Manager manager;

  // 120 ms must leave no line, and this has to be checked first because the log keeps everything.
  // The 150 ms that follow sit exactly on the limit, which shows that it is inclusive.
  driver.setAXHostDelay(late, 0.12);
  manager.refreshCache();
  EXPECT_THAT(log(), Not(HasSubstr("AX WALK")));

  driver.setAXHostDelay(late, 0.15);
  manager.refreshCache();
  EXPECT_THAT(log(), HasSubstr("AX WALK 150 ms on the main thread over 1 processes asked at once, 0 items; "
                               "slowest com.example.late 150 ms"));

  driver.advance(1);
  // The empty callback shows that a walk nobody waits for still runs and writes its line.
  manager.census().refreshCacheOffMain({});
  driver.runUntilIdle();
  EXPECT_THAT(log(), HasSubstr("AX WALK 150 ms off the main thread over 1 processes"));
}

// --- Walks off the main thread ---

TEST_F(DodiRerCensusTest, AnOffMainWalkOvertakenByANewerCensusIsDropped) {
  const pid_t weather = host("com.example.weather", "Weather", barOf({item({}, "Sun", at(100))}));
  Manager manager;

  std::optional<std::vector<census::SlowHost>> answer;
  manager.census().refreshCacheOffMain([&](auto hosts) { answer = std::move(hosts); });
  manager.refreshCache();  // assembles before the off-main walk comes back
  // If the overtaken walk were applied, it could show as a second key or as a new stamp, so both
  // are compared.
  const platform::Date stamp = manager.barCache().stamp();
  driver.setAXTree(weather, barOf({item({}, "Sun", at(100)), item({}, "Rain", at(130))}));
  driver.runUntilIdle();

  // The result is dropped but the callback still comes, so a caller waiting for it is not left
  // hanging.
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->empty());
  EXPECT_EQ(keys(manager).size(), 1u);
  EXPECT_EQ(manager.barCache().stamp(), stamp);

  // One that nothing overtook is applied.
  driver.advance(1);
  // Cleared so that the first walk's answer cannot pass for the second one's.
  answer.reset();
  manager.census().refreshCacheOffMain([&](auto hosts) { answer = std::move(hosts); });
  EXPECT_FALSE(answer.has_value());
  driver.runUntilIdle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(keys(manager).size(), 2u);
}

TEST_F(DodiRerCensusTest, AHostIsGivenUpAfterThreeWalksAndWaitedForAgainOnceItAnswers) {
  const pid_t hang = host("com.example.hang", "Hang", barOf({item({}, "Sun", at(100))}));
  Manager manager;
  manager.refreshCache();  // it owns items now
  driver.advance(1);
  driver.setAXHostDelay(hang, kNever);

  const std::string again =
      "AX WALK com.example.hang did not answer in time (it owns bar items) - reading again in 0.3 s";
  const std::string givenUp =
      "AX WALK com.example.hang did not answer in time (it owns bar items) - planning with "
      "what answered; not read again until it answers";
  int done = 0;
  // The plan waits while a host that owns items may still answer. Within 2.2 s two walks fail and
  // each announces another; the third fails in the next 1.5 s, the host is given up, and the
  // callback runs once.
  manager.census().walkForPlan([&] { ++done; });
  driver.advance(2.2);  // two timed-out walks and their pauses
  EXPECT_EQ(count(again), 2);
  EXPECT_EQ(count(givenUp), 0);
  EXPECT_EQ(done, 0);
  driver.advance(1.5);
  EXPECT_EQ(count(givenUp), 1);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(BarCensus::hostsGivenUp().contains(hang));
  // The plan goes ahead without the silent host, but the pile is told which bundle could not be
  // read, so its items are not mistaken for gone.
  ASSERT_TRUE(manager.pileMemory().lastWalk().has_value());
  EXPECT_EQ(manager.pileMemory().lastWalk()->unreadBundles, std::set<std::string>{"com.example.hang"});

  // Given up: one walk and no waiting.
  manager.census().walkForPlan([&] { ++done; });
  driver.advance(1.5);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(count(again), 2);

  // It answers once, and is waited for again.
  driver.setAXHostDelay(hang, std::nullopt);
  // Any census that gets an answer takes the host off the given-up list, not just a plan walk. The
  // next silence is then announced again, bringing the total from 2 to 3.
  manager.refreshCache();
  EXPECT_FALSE(BarCensus::hostsGivenUp().contains(hang));
  driver.advance(1);
  driver.setAXHostDelay(hang, kNever);
  manager.census().walkForPlan([&] { ++done; });
  driver.advance(1.2);  // its first walk
  EXPECT_EQ(count(again), 3);
}

TEST_F(DodiRerCensusTest, APendingPlanWalkStopsWithTheManager) {
  const pid_t hang = host("com.example.hang", "Hang", barOf({item({}, "Sun", at(100))}));
  // Held by pointer so that the manager can be destroyed in the middle of the pause, with the next
  // walk already due.
  auto manager = std::make_unique<Manager>();
  manager->refreshCache();
  driver.advance(1);
  driver.setAXHostDelay(hang, kNever);
  int done = 0;
  manager->census().walkForPlan([&] { ++done; });
  driver.advance(1.1);  // the first walk is back; the pause runs
  manager.reset();
  const std::size_t asked = driver.desktop().ax().messages(hang);
  // In the test above all three walks are over within 3.7 s, so 5 s is long enough for a surviving
  // timer to show itself by another message or by the callback.
  driver.advance(5);
  EXPECT_EQ(driver.desktop().ax().messages(hang), asked);
  EXPECT_EQ(done, 0);
}

// --- Prewarm and staleness ---

TEST_F(DodiRerCensusTest, ThePrewarmLeavesSlowEmptyProcessesOutOfTheFirstCensusOn27Only) {
  const pid_t slow = host("com.example.slow", "Slow", noBar());
  const pid_t center = host("com.apple.controlcenter", "Control Center", noBar());
  const pid_t quick = host("com.example.quick", "Quick", noBar());
  driver.setAXHostDelay(slow, 0.2);
  driver.setAXHostDelay(center, 0.3);

  Manager manager;
  Manager::prewarmHostClassification();
  EXPECT_TRUE(BarCensus::slowEmptyPIDs().empty());  // merged on the main queue later
  driver.runUntilIdle();
  // Being empty is not enough, as the quick host shows, and neither is being slow: Control Center
  // takes longer than the skipped host and is still asked.
  EXPECT_THAT(BarCensus::slowEmptyPIDs(), ElementsAre(slow));
  EXPECT_THAT(hostPids(manager, {slow, center, quick}), ElementsAre(center, quick));

  useSystem(26);
  Manager::prewarmHostClassification();
  driver.runUntilIdle();
  EXPECT_TRUE(BarCensus::slowEmptyPIDs().empty());
}

TEST_F(DodiRerCensusTest, AStaleCacheIsRefreshedAndAFreshOneLeftAlone) {
  const pid_t weather = host("com.example.weather", "Weather", barOf({item({}, "Sun", at(100))}));
  Manager manager;
  EXPECT_EQ(manager.barCache().stamp(), platform::kDistantPast);
  driver.advance(2);  // the manager's own start-up reading at 0.5 s
  // Turns just the stamp back, past the start-up reading, so the cache counts as stale whatever it
  // holds.
  manager.barCache().stampRead(platform::kDistantPast);
  manager.refreshCacheIfStale(5);
  EXPECT_EQ(keys(manager).size(), 1u);
  EXPECT_EQ(manager.barCache().stamp(), platform::Clock::now());

  // Rain is there from now on, so the number of keys tells whether the cache was read again: at
  // exactly 5 s it still shows one, at 5.01 s two.
  driver.setAXTree(weather, barOf({item({}, "Sun", at(100)), item({}, "Rain", at(130))}));
  driver.advance(5);
  manager.refreshCacheIfStale(5);
  EXPECT_EQ(keys(manager).size(), 1u);  // exactly 5 s old is not stale
  driver.advance(0.01);
  manager.refreshCacheIfStale(5);
  EXPECT_EQ(keys(manager).size(), 2u);
}

TEST_F(DodiRerCensusTest, RememberedLooksAreReadAtCreationAndWrongShapesReadAsNone) {
  const platform::ValueDictionary look{{"bundleID", "com.example.weather"}, {"appName", "Weather"}};
  // Must be stored before the manager is made, since the looks are read at its creation. The
  // second half makes a fresh manager for the same reason.
  platform::Defaults::standard().set(ListMemory::kLooksKey, platform::ValueDictionary{{"sun", look}});
  Manager manager;
  // Spelled out instead of compared with the constant, so a changed key fails here and does not
  // silently leave stored looks unread.
  EXPECT_EQ(manager.listMemory().looksKey(), "dodirer.dropdown.seen");
  EXPECT_EQ(manager.listMemory().memberLooks(),
            (ListMemory::MemberLooks{{"sun", {{"bundleID", "com.example.weather"}, {"appName", "Weather"}}}}));

  // One entry of the wrong shape discards the whole dictionary, including the sound "sun" entry
  // next to it.
  platform::Defaults::standard().set(ListMemory::kLooksKey, platform::ValueDictionary{{"sun", look}, {"bad", "text"}});
  EXPECT_TRUE(Manager().listMemory().memberLooks().empty());
}

// --- Owners without a bundle identifier, and the agent's shortcut items ---

TEST_F(DodiRerCensusTest, OwnersWithoutABundleIdentifierAreAskedUnderTheirExecutableOn27Only) {
  const pid_t tool = host("com.example.tool", "Tool", barOf({item({}, "Tool", at(100))}));
  const pid_t nameless = host("com.example.nameless", "Nameless", barOf({item({}, "Thing", at(130))}));
  // With a path the owner is named after its last part, giving exe:tool; with none, its pid takes
  // that place.
  driver.makeBareProcess(tool, "/usr/local/bin/tool");
  driver.makeBareProcess(nameless, std::nullopt);

  const auto owners = [](const Manager& manager) {
    std::vector<std::string> out;
    for (const auto& entry : manager.barCache().items()) {
      if (entry.bundleID.starts_with("exe:")) out.push_back(entry.bundleID + " " + entry.key);
    }
    return out;
  };
  Manager manager;
  manager.refreshCache();
  const std::string pidKey = "exe:pid" + std::to_string(nameless);
  // Owner and key are the same text because each process has a single item; the details "Tool" and
  // "Thing" do not enter the key.
  EXPECT_THAT(owners(manager), ElementsAre("exe:tool exe:tool", pidKey + " " + pidKey));

  useSystem(26);
  const std::size_t asked = driver.desktop().ax().messages(tool);
  manager.refreshCache();
  EXPECT_TRUE(owners(manager).empty());
  // Before 27 such a process is not even sent a message, rather than asked and then filtered out.
  EXPECT_EQ(driver.desktop().ax().messages(tool), asked);
}

// Compares contents, since equal icons need not be the same object. A null image equals just
// another null, so a missing icon does not pass for a real one.
bool samePixels(const platform::ImageRef& a, const platform::ImageRef& b) {
  if (!a || !b) return a == b;
  if (a->width() != b->width() || a->height() != b->height()) return false;
  return std::equal(a->data(), a->data() + a->bytesPerRow() * a->height(), b->data());
}

TEST_F(DodiRerCensusTest, TheAgentsShortcutItemsCarryTheShortcutsIcon) {
  sim::Desktop& desktop = driver.desktop();
  desktop.bar().sync(desktop);
  // The word stands in capitals and must still be recognized; "Focus" is the counterpart that
  // keeps the agent's icon.
  driver.setAXTree(sim::BarWorld::kAgentPid, barOf({item({}, "Run SHORTCUTS", at(300)), item({}, "Focus", at(330))}));
  const auto agent = platform::Workspace::application(sim::BarWorld::kAgentPid);
  ASSERT_TRUE(agent.has_value());
  // The expected icons go through the same scaling helper, so the pixels can be compared directly.
  const auto agentIcon = DodiRerItemNames::iconSized16(agent->icon);
  const std::string shortcuts = "/Applications/Shortcuts.app";
  const auto shortcutsIcon = DodiRerItemNames::iconSized16(platform::Workspace::iconForFile(shortcuts));
  // Uses EXPECT and ADD_FAILURE because the ASSERT macros work only in functions that return void.
  const auto iconOf = [](const Manager& manager, const std::string& detail) {
    for (const auto& entry : manager.barCache().items()) {
      if (entry.detail == detail) {
        EXPECT_EQ(entry.bundleID, "com.apple.DodiRerAgent");
        return entry.rowIcon.image;
      }
    }
    ADD_FAILURE() << "no entry " << detail;
    return platform::ImageRef();
  };

  Manager manager;
  driver.setApplicationLocation("com.apple.shortcuts", shortcuts);
  manager.refreshCache();
  EXPECT_TRUE(samePixels(iconOf(manager, "Run SHORTCUTS"), shortcutsIcon));
  EXPECT_EQ(iconOf(manager, "Run SHORTCUTS")->size(), (platform::Size{16, 16}));
  EXPECT_TRUE(samePixels(iconOf(manager, "Focus"), agentIcon));

  // The same manager must now fall back, so the icon is chosen again at each census and not
  // carried over from the one before.
  driver.setApplicationLocation("com.apple.shortcuts", std::nullopt);  // not installed: the agent's own
  manager.refreshCache();
  EXPECT_TRUE(samePixels(iconOf(manager, "Run SHORTCUTS"), agentIcon));
}

// --- The walk on real threads ---

TEST_F(DodiRerCensusTest, SlowHostsAnswerTogetherInAboutTheSlowestOnesTime) {
  std::vector<pid_t> pids;
  for (int i = 0; i < 6; ++i) {
    const pid_t pid = host("com.example.slow" + std::to_string(i), "Slow", barOf({item({}, "Sun", at(100 + 30 * i))}));
    driver.setAXHostDelay(pid, 0.01);
    pids.push_back(pid);
  }
  pids.push_back(0);  // an empty slot

  // The virtual clock cannot show whether hosts are waited for side by side, so this stretch uses
  // real time and switches back before the checks.
  platform::RunLoop::main().useRealTime();
  const auto started = std::chrono::steady_clock::now();
  const AXHostWalk found = BarCensus::walk(pids, true);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  platform::RunLoop::main().useVirtualTime();

  double slowest = 0;
  double sum = 0;
  // Stops before the last slot, which belongs to pid 0 and is checked by itself.
  for (std::size_t i = 0; i + 1 < pids.size(); ++i) {
    const auto slot = found.slot(i);
    EXPECT_EQ(slot.items.size(), 1u) << i;
    EXPECT_FALSE(slot.timedOut);
    slowest = std::max(slowest, slot.ms);
    sum += slot.ms;
  }
  // Pid 0 is not asked but keeps its place, so slot i still belongs to pids[i].
  EXPECT_EQ(found.slot(pids.size() - 1), AXHostWalk::Slot{});
  EXPECT_GE(slowest, 40);  // several messages of 10 ms each
  // Should six hosts take 50 ms each, the sum is 300 and the walk must finish in under 150. Asked
  // one after another they would need about 300, while together they need little more than 50,
  // which leaves room for a busy machine.
  EXPECT_LT(seconds * 1000, sum / 2);
}

}  // namespace
