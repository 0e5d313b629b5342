/*
 * Checks the list of menu bar icons behind the drop-down and the chooser: how it grows when a hide
 * covers icons, how the user removes, restores and renames entries, and how it is filtered, sorted
 * and logged. Most tests put items into the bar cache by hand, set members, covered keys or looks,
 * then call the list memory or a menu action and compare the result in memory with what reached
 * the defaults. Steps that run the clock or read the bar again can replace the hand-made cache, so
 * the cache is filled after them.
 */
#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/Alert.h"
#include "platform/Menu.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/Value.h"
#include "platform/Window.h"
#include "tests/menu-bar/census/AXBarTrees.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <any>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using platform::Rect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using axbar::barOf;

using Manager = DodiRerManagerController;
using BarItem = DodiRerBarItem;

// Stands between the bundle identifier and the icon's own part of a key. It is a string of its own
// because a hex escape takes in every hex digit after it: written straight before "Clock", it
// would swallow the C.
const std::string kSep = "\x01";

// Builds a cache entry without reading a bar. Every item is 22 pt wide, so one at x 100 ends at
// 122; the tests on overlaps and on the report count on that width.
BarItem barItem(std::string key, std::string bundleID, std::string name, double minX,
                std::optional<std::string> identifier = {}, std::optional<std::string> detail = {}) {
  BarItem item;
  item.key = std::move(key);
  item.bundleID = std::move(bundleID);
  // Copied here because the next line moves `name` away; swapping the two would leave the
  // application name unspecified.
  item.appName = name;
  item.displayName = std::move(name);
  item.identifier = std::move(identifier);
  item.detail = std::move(detail);
  // A negative left edge stands for an icon pushed off the screen's left side.
  item.hidden = minX < 0;
  item.frame = Rect::make(minX, 0, 22, 24);
  return item;
}

std::vector<std::string> keysOf(const std::vector<BarItem>& items) {
  std::vector<std::string> keys;
  for (const auto& item : items) keys.push_back(item.key);
  return keys;
}

std::vector<std::string> namesOf(const std::vector<BarItem>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.displayName);
  return names;
}



class ListMemoryTest : public managertest::ManagerWorldTest {
 protected:
  // A menu action finds the icon's key in the sender's represented object. `std::any` keeps the
  // exact type, so a key has to be passed as `std::string`, not as a literal.
  static std::unique_ptr<platform::MenuItem> sender(std::any represented) {
    auto item = std::make_unique<platform::MenuItem>("Item");
    item->setRepresentedObject(std::move(represented));
    return item;
  }
  // No value means that nothing was ever stored under the key, while an empty set means that an
  // empty list was stored. The tests rely on this difference to tell "saved as empty" from "not
  // saved". Order and duplicates are lost in the set.
  static std::optional<std::set<std::string>> storedStrings(const std::string& key) {
    const auto array = defaults().array(key);
    if (!array) return std::nullopt;
    std::set<std::string> strings;
    // An entry of another type turns into a marker text, so it fails the comparison instead of
    // vanishing.
    for (const auto& entry : *array) strings.insert(entry.stringValue().value_or("<not a string>"));
    return strings;
  }
  // Keeps the same difference as `storedStrings`: no value if nothing was saved, an empty map if
  // the last name was cleared.
  static std::optional<std::map<std::string, std::string>> storedNames() {
    const auto dictionary = defaults().dictionary(ListMemory::kNamesKey);
    if (!dictionary) return std::nullopt;
    std::map<std::string, std::string> names;
    for (const auto& [key, value] : *dictionary) names[key] = value.stringValue().value_or("<not a string>");
    return names;
  }
  static std::map<std::string, std::string> look(std::string bundleID, std::string appName,
                                                 std::optional<std::string> detail = {}) {
    std::map<std::string, std::string> look{{"bundleID", std::move(bundleID)}, {"appName", std::move(appName)}};
    // Without a detail the entry is left out altogether instead of being stored empty.
    if (detail) look["detail"] = *detail;
    return look;
  }
  // Gives the manager a raised sweep spacer on the bar; answers its left edge. Runs the clock,
  // so a test fills the cache after.
  double raiseSpacer(Manager& made) {
    // Reuses a spacer that the manager already has, so a test may call this in either situation.
    if (!made.sweepDriver().spacer()) made.sweepDriver().setSpacerForTesting(std::make_unique<DodiRerSweep>());
    made.sweepDriver().spacer()->stateForTesting().item = platform::StatusBar::system().statusItem(40);
    driver.runUntilIdle();
    // The raised state is set by hand; no sweep has run, so the other icons have not been moved by
    // it.
    made.sweepDriver().spacer()->stateForTesting().isUp = true;
    const platform::Window* window = made.sweepDriver().spacer()->item()->window();
    // This check does not end the function, so the return below still has to guard against null.
    EXPECT_NE(window, nullptr);
    return window ? window->frame().minX() : 0;
  }
  // Makes the agent's extras bar hold the system's overflow control at `frame`.
  void placeOverflowControl(Rect frame) {
    driver.desktop().bar().markDirty();
    driver.desktop().bar().sync(driver.desktop());
    sim::AXNode control;
    control.role = "AXButton";
    // The control is recognised by this identifier. Its frame is what takes overlapping icons off
    // the bar in the tests that use it.
    control.identifier = "menu-bar-overflow-indicator";
    control.frame = frame;
    driver.setAXTree(sim::BarWorld::kAgentPid, barOf({control}));
  }
};

// --- What a hide adds, and what the user takes off ---

TEST_F(ListMemoryTest, AHideListsWhatItCoveredButNeverTheOverflowIndicatorTheClockOrTheBatteryOrARemovedKey) {
  // Of the seven covered keys two end up in the list. The others drop out for different reasons:
  // one was removed by the user, two are recognised by the identifier their cached item carries,
  // and two by the key itself.
  Manager& made = makeManager();
  made.barCache().replace({
      barItem("com.example.weather", "com.example.weather", "Weather", 100),
      barItem("com.example.tool", "com.example.tool", "Tool", 130),
      // excluded by the identifier the cache gives the key
      barItem("com.apple.controlcenter" + kSep + "Clock", "com.apple.controlcenter", "Clock", 160,
              "com.apple.menuextra.clock"),
      barItem("x-arrow", "com.apple.dodireragent", "Arrow", 190, "menu-bar-overflow-indicator-expanded"),
  });
  made.listMemory().setRemovedForTesting({"com.example.removed"});
  made.listMemory().setCoveredKeysForTesting({"com.example.weather",         "com.example.removed",
                                              "com.apple.controlcenter" + kSep + "Clock", "x-arrow",
                                              "menu-bar-overflow-indicator", "com.apple.menuextra.battery",
                                              "com.example.tool"});
  made.listMemory().listNewlyCoveredIcons();

  EXPECT_EQ(made.listMemory().members(), (std::set<std::string>{"com.example.tool", "com.example.weather"}));
  // The stored list has to match at once, since it is what a later start would have to go on.
  EXPECT_EQ(storedStrings(ListMemory::kMembersKey), made.listMemory().members());
  EXPECT_EQ(storedStrings(ListMemory::kRemovedKey), (std::set<std::string>{"com.example.removed"}));
  // Both keys share one log line, in key order rather than in the order of the bar.
  EXPECT_EQ(logged("LIST added what a hide covered: com.example.tool, com.example.weather"), 1);
  // The new members' looks are taken from the cache at once.
  EXPECT_EQ(made.listMemory().memberLooks().count("com.example.weather"), 1u);
  EXPECT_EQ(made.listMemory().memberLooks().count("com.example.tool"), 1u);

  // The same hide again adds nothing and says nothing.
  made.listMemory().listNewlyCoveredIcons();
  // Matches the start of the line, so an added line naming other icons would be counted too.
  EXPECT_EQ(logged("LIST added"), 1);
}

TEST_F(ListMemoryTest, ARemovedKeyStaysOffAfterHidesUntilTheUserAddsItBack) {
  Manager& made = makeManager();
  made.listMemory().setMembersForTesting({"com.example.weather"});
  auto weather = sender(std::string("com.example.weather"));
  // Removing does two things: it takes the key out of the members and records it as removed. The
  // second part is what stops the next hide from listing the icon again.
  made.removeAction(*weather);
  EXPECT_THAT(made.listMemory().members(), IsEmpty());
  // An empty list is stored, not a missing one.
  EXPECT_EQ(storedStrings(ListMemory::kMembersKey), std::set<std::string>{});
  EXPECT_EQ(storedStrings(ListMemory::kRemovedKey), (std::set<std::string>{"com.example.weather"}));

  made.listMemory().setCoveredKeysForTesting({"com.example.weather"});
  made.listMemory().listNewlyCoveredIcons();
  EXPECT_THAT(made.listMemory().members(), IsEmpty());

  // Adding by hand is the reverse: the key leaves the removed set as it enters the members, so the
  // two sets do not both hold it.
  made.addAction(*weather);
  EXPECT_EQ(made.listMemory().members(), (std::set<std::string>{"com.example.weather"}));
  EXPECT_THAT(made.listMemory().removed(), IsEmpty());
  EXPECT_EQ(storedStrings(ListMemory::kRemovedKey), std::set<std::string>{});

  // The chooser's tick goes both ways.
  made.listMemory().toggleMember("com.example.weather");
  EXPECT_THAT(made.listMemory().members(), IsEmpty());
  EXPECT_EQ(storedStrings(ListMemory::kRemovedKey), (std::set<std::string>{"com.example.weather"}));
  made.listMemory().toggleMember("com.example.weather");
  EXPECT_EQ(storedStrings(ListMemory::kMembersKey), (std::set<std::string>{"com.example.weather"}));
  EXPECT_EQ(storedStrings(ListMemory::kRemovedKey), std::set<std::string>{});
}

TEST_F(ListMemoryTest, MenuActionsWhoseSenderCarriesNoStringDoNothing) {
  Manager& made = makeManager();
  made.listMemory().setMembersForTesting({"kept"});
  // The `std::any("kept")` entry holds a `const char*`. Its text equals a listed key, so treating
  // it as a string would remove "kept" and the check on the members would fail.
  for (std::any represented : {std::any(), std::any(7), std::any("kept")}) {  // the last is a C string
    auto item = sender(represented);
    made.removeAction(*item);
    made.addAction(*item);
    made.renameAction(*item);
  }
  EXPECT_EQ(made.listMemory().members(), (std::set<std::string>{"kept"}));
  // The members were set through the test hook, which stores nothing, so a value here would mean
  // that one of the actions had saved.
  EXPECT_FALSE(defaults().object(ListMemory::kMembersKey).has_value());
  EXPECT_FALSE(defaults().object(ListMemory::kRemovedKey).has_value());
  EXPECT_THAT(driver.desktop().shownAlerts(), IsEmpty());
}

// --- Renaming ---

TEST_F(ListMemoryTest, TheRenameDialogStartsWithTheShownNameAndCancelChangesNothing) {
  Manager& made = makeManager();
  made.barCache().replace({barItem("com.example.weather", "com.example.weather", "Weather", 100)});
  made.listMemory().setCustomNamesForTesting({{"other", "Other"}});
  // Answers are button positions counted from zero: 1 is "Cancel", the second of "Save" and
  // "Cancel".
  driver.desktop().queueAlertAnswer(1);
  auto item = sender(std::string("com.example.weather"));
  made.renameAction(*item);

  ASSERT_EQ(driver.desktop().shownAlerts().size(), 1u);
  const platform::Alert& alert = driver.desktop().shownAlerts()[0];
  EXPECT_EQ(alert.messageText, "Rename Menu Bar Item");
  EXPECT_EQ(alert.informativeText, "Name shown in the dropdown. Leave blank to reset to the default.");
  EXPECT_THAT(alert.buttons, ElementsAre("Save", "Cancel"));
  const auto* field = dynamic_cast<const platform::TextField*>(alert.accessoryView.get());
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isEditable());
  EXPECT_EQ(field->frame().size, (platform::Size{240, 24}));
  EXPECT_EQ(field->stringValue(), "Weather");
  // The application comes forward before the dialog shows.
  const auto& happened = driver.happenings();
  const auto activated = std::ranges::find(happened, "activate self");
  const auto asked = std::ranges::find(happened, "alert Rename Menu Bar Item");
  // The search gives `end()` for something that did not happen, so the alert is checked first. If
  // the activation were missing, `activated` would be `end()` and the order check below would fail
  // as well.
  ASSERT_NE(asked, happened.end());
  EXPECT_LT(activated, asked);

  EXPECT_EQ(made.listMemory().customNames(), (std::map<std::string, std::string>{{"other", "Other"}}));
  // Nothing was written at all, not even the unchanged name of "other", which exists in memory
  // alone.
  EXPECT_FALSE(storedNames().has_value());
}

TEST_F(ListMemoryTest, SavedNamesAreTrimmedAndABlankOneGivesTheCensusNameBack) {
  const pid_t weather = driver.launchApp("com.example.weather", "Weather");
  // This test needs a readable bar in place of hand-made cache entries, because saving a name
  // reads the bar again and the shown name is then taken from the new reading.
  driver.setAXTree(weather, barOf({axbar::item({}, "Sun", Rect::make(100, 0, 22, 24))}));
  Manager& made = makeManager();
  made.refreshCache();
  const auto censusName = [&made]() -> std::string {
    for (const auto& item : made.barCache().items()) {
      if (item.key == "com.example.weather") return item.displayName;
    }
    return "<not read>";
  };
  // The default name is taken from the first reading instead of being written out, so the test
  // does not depend on how that name is put together.
  const std::string ownName = censusName();
  ASSERT_NE(ownName, "<not read>");
  // A second name that must survive each save and each reset below, which shows that one key is
  // changed and not the whole table.
  made.listMemory().setCustomNamesForTesting({{"other", "Other"}});

  made.listMemory().saveCustomName("com.example.weather", " \t Sky Watch \n");
  EXPECT_EQ(made.listMemory().customNames().at("com.example.weather"), "Sky Watch");
  EXPECT_EQ(storedNames(), (std::map<std::string, std::string>{{"com.example.weather", "Sky Watch"}, {"other", "Other"}}));
  EXPECT_EQ(censusName(), "Sky Watch");  // the bar was read again

  // The blanks go beyond ASCII: the last one also holds an em space and a line separator, which a
  // trim limited to spaces, tabs and line ends would leave behind as a name.
  for (const std::string blank : {"", "   ", "\n\r\n", " \t\u2003\u2028 "}) {
    SCOPED_TRACE(testing::PrintToString(blank));
    // Gives each round a name to clear; without it the later rounds would pass even if a blank did
    // nothing.
    made.listMemory().saveCustomName("com.example.weather", "Sky");
    made.listMemory().saveCustomName("com.example.weather", blank);
    EXPECT_FALSE(made.listMemory().customNames().contains("com.example.weather"));
    EXPECT_EQ(storedNames(), (std::map<std::string, std::string>{{"other", "Other"}}));
    EXPECT_EQ(censusName(), ownName);
  }
}

TEST_F(ListMemoryTest, SavingTheDialogStoresItsTrimmedTextAndABlankStoredNameIsCleared) {
  Manager& made = makeManager();
  made.barCache().replace({barItem("com.example.weather", "com.example.weather", " \n ", 100)});  // an old blank name
  made.listMemory().setCustomNamesForTesting({{"com.example.weather", " \n "}});
  auto weather = sender(std::string("com.example.weather"));
  // No answer is queued here, and the dialog then counts as saved. The field opens with the blank
  // shown name, which trims to nothing and so clears the stored entry.
  made.renameAction(*weather);  // "Save" with the field as it came
  EXPECT_THAT(made.listMemory().customNames(), IsEmpty());
  // An empty map, not a missing one: clearing the last name still writes the table.
  EXPECT_EQ(storedNames(), (std::map<std::string, std::string>{}));

  // A key no item has opens empty and is still the key the name is kept under.
  made.barCache().replace({barItem("com.example.weather", "com.example.weather", "Weather", 100)});
  auto unknown = sender(std::string("com.example.gone"));
  made.renameAction(*unknown);
  ASSERT_EQ(driver.desktop().shownAlerts().size(), 2u);
  const auto* field = dynamic_cast<const platform::TextField*>(driver.desktop().shownAlerts()[1].accessoryView.get());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->stringValue(), "");

  made.barCache().replace({barItem("com.example.weather", "com.example.weather", "Weather", 100)});  // the save re-read the bar
  // Saving without editing counts as choosing the name. The table holds this one entry, so the
  // blank save for the unknown key before it has added nothing.
  made.renameAction(*weather);  // the shown name, saved, becomes the user's own
  EXPECT_EQ(storedNames(), (std::map<std::string, std::string>{{"com.example.weather", "Weather"}}));
}

// --- What can be listed ---

TEST_F(ListMemoryTest, RememberedRowsShowRunningOwnersOnceByIdentity) {
  const pid_t weather = driver.launchApp("com.example.weather", "Weather");
  Manager& made = makeManager();
  made.barCache().replace({barItem("com.example.weather" + kSep + "Sun", "com.example.weather", "Weather", 100, {}, "Sun")});
  // Members are gone through in key order. "a-sun-again" has the bundle and detail of the live
  // item and is dropped. The Rain key comes before "z-rain-again", so its look makes the row and
  // the later twin is dropped. An entry without a look gives nothing to build a row from.
  made.listMemory().setMembersForTesting({"com.example.weather" + kSep + "Sun",
                                          "a-sun-again",  // the live item under an older key
                                          "com.example.weather" + kSep + "Rain",
                                          "z-rain-again",  // the same icon as the row before it
                                          "com.example.gone",  // its owner is not running
                                          "no-look"});
  made.listMemory().setMemberLooksForTesting(
      {{"a-sun-again", look("com.example.weather", "Weather", "Sun")},
       {"com.example.weather" + kSep + "Rain", look("com.example.weather", "Weather Rain", "Rain")},
       {"z-rain-again", look("com.example.weather", "Weather", "Rain")},
       {"com.example.gone", look("com.example.gone", "Gone")}});

  const auto items = made.listMemory().listItems();
  EXPECT_THAT(keysOf(items), ElementsAre("com.example.weather" + kSep + "Sun", "com.example.weather" + kSep + "Rain"));
  ASSERT_EQ(items.size(), 2u);
  // The two Rain looks differ in application name but share bundle and detail, so this name tells
  // which of them made the row.
  EXPECT_EQ(items[1].appName, "Weather Rain");
  EXPECT_EQ(items[1].detail, "Rain");
  // A remembered row has no place on the bar: it is not marked hidden and its frame is empty, so
  // its position must not be used for layout.
  EXPECT_FALSE(items[1].hidden);
  EXPECT_EQ(items[1].frame, Rect{});
  EXPECT_EQ(items[1].rowIcon.kind, BarRowIcon::Kind::app);

  // The owner quits: only the (stale) live reading is left; it runs again: the row is back.
  driver.quitApp(weather);
  // The cache has not been read again, so the change comes from checking at each call whether the
  // owner runs.
  EXPECT_THAT(keysOf(made.listMemory().listItems()), ElementsAre("com.example.weather" + kSep + "Sun"));
  driver.launchApp("com.example.weather", "Weather");
  EXPECT_THAT(keysOf(made.listMemory().listItems()),
              ElementsAre("com.example.weather" + kSep + "Sun", "com.example.weather" + kSep + "Rain"));
}

TEST_F(ListMemoryTest, IconsTheSweepPushedAwayStayListableWhileItHoldsThem) {
  Manager& made = makeManager();
  if (!made.sweepDriver().spacer()) made.sweepDriver().setSpacerForTesting(std::make_unique<DodiRerSweep>());
  made.barCache().replace({barItem("com.example.a", "com.example.a", "A", 300)});
  // The reading kept from before the sweep: "A" at an older place, and "B", which the live reading
  // no longer has.
  made.barCache().setPreSweepForTesting({barItem("com.example.a", "com.example.a", "A", 250),
                                         barItem("com.example.b", "com.example.b", "B", 200)});

  made.sweepDriver().spacer()->stateForTesting().isUp = false;
  // Neither raised nor settling: the kept reading is ignored, and "B" is not offered.
  made.sweepDriver().spacer()->stateForTesting().isSettling = false;
  EXPECT_THAT(keysOf(made.listMemory().listItems()), ElementsAre("com.example.a"));
  // While settling, icons may already be pushed away although the spacer is not yet up, so either
  // flag brings the kept reading in.
  made.sweepDriver().spacer()->stateForTesting().isSettling = true;
  EXPECT_THAT(keysOf(made.listMemory().listItems()), ElementsAre("com.example.a", "com.example.b"));
  made.sweepDriver().spacer()->stateForTesting().isSettling = false;
  made.sweepDriver().spacer()->stateForTesting().isUp = true;
  const auto items = made.listMemory().listItems();
  EXPECT_THAT(keysOf(items), ElementsAre("com.example.a", "com.example.b"));
  EXPECT_EQ(items[0].frame.minX(), 300);  // the live reading wins
}

// --- On the bar, in the drop-down, in the chooser ---

TEST_F(ListMemoryTest, OnTwentySevenTheOverflowControlAndTheRaisedSpacerTakeItemsOffTheBar) {
  Manager& made = makeManager();
  const double spacer = raiseSpacer(made);
  placeOverflowControl(Rect::make(spacer + 100, 0, 30, 24));

  // With the spacer's edge at 0, the control covers 100 to 130. "under-control" spans 110 to 132
  // and overlaps; "touching-control" spans 78 to 100 and does not, since meeting at an edge is no
  // overlap. "at-spacer" starts 0.4 left of the edge and is still accepted, while 30 left is not.
  made.barCache().replace({barItem("left-of-spacer", "com.example.a", "A", spacer - 30),
                           barItem("at-spacer", "com.example.b", "B", spacer - 0.4),
                           barItem("under-control", "com.example.c", "C", spacer + 110),
                           barItem("touching-control", "com.example.d", "D", spacer + 78),  // ends where the control begins
                           barItem("beside-control", "com.example.e", "E", spacer + 140)});
  EXPECT_EQ(made.listMemory().onBarKeys(), (std::set<std::string>{"at-spacer", "beside-control", "touching-control"}));
  // Lowering the spacer brings back the icon to its left; the one under the control stays out, so
  // the two rules work independently.
  made.sweepDriver().spacer()->stateForTesting().isUp = false;
  EXPECT_EQ(made.listMemory().onBarKeys(), (std::set<std::string>{"at-spacer", "beside-control", "left-of-spacer", "touching-control"}));
}

// The parameter is the major macOS version that the simulated system reports.
class ListSystemsTest : public ListMemoryTest, public ::testing::WithParamInterface<int> {};

TEST_P(ListSystemsTest, AVisibleListedIconIsInTheChooserAndInTheDropDownOnlyBelowTwentySeven) {
  const bool mac27 = GetParam() == 27;
  useMacOS(GetParam());
  Manager& made = makeManager();
  made.barCache().replace({
      barItem("visible", "com.example.a", "Visible", 100),
      barItem("covered", "com.example.b", "Covered", 130),
      barItem("stranger", "com.example.c", "Stranger", 160),  // neither listed nor covered
      barItem("pushed", "com.example.d", "Pushed", -40),       // off the bar below 27
      barItem("clock", "com.apple.controlcenter", "Clock", 190, "com.apple.menuextra.clock"),
  });
  // "clock" is listed on purpose: it is on the bar in both cases, yet it must reach neither the
  // drop-down nor the chooser.
  made.listMemory().setMembersForTesting({"visible", "covered", "clock"});
  made.listMemory().setCoveredKeysForTesting({"covered"});

  // The names are in the order of the sorted key set, not by position. "pushed" at x -40 is what
  // differs: with neither spacer nor overflow control, 27 still counts it as on the bar.
  const std::vector<std::string> onBar =
      mac27 ? std::vector<std::string>{"clock", "covered", "pushed", "stranger", "visible"}
            : std::vector<std::string>{"clock", "covered", "stranger", "visible"};
  const auto keys = made.listMemory().onBarKeys();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), onBar);

  if (mac27) {
    // On 27 an icon that can be seen needs no row, so being listed is not enough: "visible" is
    // left out and "covered" stays.
    EXPECT_THAT(keysOf(made.listMemory().curatedItems()), ElementsAre("covered"));
    EXPECT_THAT(keysOf(made.listMemory().addToListItems()), ElementsAre("covered", "visible"));
  } else {
    EXPECT_THAT(keysOf(made.listMemory().curatedItems()), ElementsAre("covered", "visible"));
    // Here "pushed" is offered although it is neither listed nor covered, because it is off the
    // bar. "stranger" is on the bar and is not offered on either system.
    EXPECT_THAT(keysOf(made.listMemory().addToListItems()), ElementsAre("covered", "pushed", "visible"));
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, ListSystemsTest, ::testing::Values(27, 26));

TEST_F(ListMemoryTest, NamesSortIgnoringCaseAndEqualNamesKeepTheirOrder) {
  useMacOS(26);
  Manager& made = makeManager();
  const std::vector<std::string> names = {"beta", "Alpha", "Zed", "alpha", "Beta", "Émile", "emma"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Left edges are 30 pt apart and icons 22 pt wide, so none overlap, and the bar order is the
    // order of `names`. That makes it the order which equal names have to keep.
    made.barCache().itemsForTesting().push_back(barItem("k" + std::to_string(i), "com.example.k" + std::to_string(i), names[i], 10.0 + i * 30));
    made.listMemory().addMemberForTesting("k" + std::to_string(i));
  }
  // Case and accents both count for nothing: "Émile" sorts as "emile", before "emma" because i
  // comes before m. A plain byte comparison would put it after "Zed". "Alpha" and "alpha" are
  // equal and stay in bar order.
  EXPECT_THAT(namesOf(made.listMemory().curatedItems()), ElementsAre("Alpha", "alpha", "beta", "Beta", "Émile", "emma", "Zed"));
  // Compared by key, which shows the order of equal names directly: k1 before k3 and k0 before k4.
  EXPECT_THAT(keysOf(made.listMemory().addToListItems()), ElementsAre("k1", "k3", "k0", "k4", "k5", "k6", "k2"));
}

TEST_F(ListMemoryTest, TheListReportIsWrittenOncePerChange) {
  useMacOS(26);
  Manager& made = makeManager();
  made.barCache().replace({barItem("a", "com.example.a", "Alpha", 10.7), barItem("b", "com.example.b", "Beta", -30.5)});
  // The right edge becomes 10.7 + 21.6 = 32.3, so both ends have a fraction to cut.
  made.barCache().itemsForTesting()[0].frame = Rect::make(10.7, 0, 21.6, 24);
  made.listMemory().setMembersForTesting({"a", "b"});
  made.listMemory().setCoveredKeysForTesting({"b"});

  (void)made.listMemory().curatedItems();
  (void)made.listMemory().curatedItems();
  // Edges are cut toward zero, not rounded down: -30.5 gives -30 and -30.5 + 22 = -8.5 gives -8.
  // The letters differ with the icon's standing: Alpha is on the bar and has b, Beta is covered
  // and has h, and both are returned as rows.
  EXPECT_EQ(logged("LIST chevron none sweep from none: Alpha@10..32[mbr] Beta@-30..-8[mhr]"), 1);
  EXPECT_EQ(logged("LIST "), 1);

  // Frames and members stay the same; the lost h of Beta alone has to be enough for a new report.
  made.listMemory().setCoveredKeysForTesting({});
  (void)made.listMemory().curatedItems();
  EXPECT_EQ(logged("LIST chevron none sweep from none: Alpha@10..32[mbr] Beta@-30..-8[mr]"), 1);
  EXPECT_EQ(logged("LIST "), 2);

  // Nothing to list: the report still ends with the colon and its space.
  made.barCache().replace({});
  (void)made.listMemory().curatedItems();
  // The line end is part of the search text, so an item following the space would make the match
  // fail.
  EXPECT_EQ(logged("LIST chevron none sweep from none: \n"), 1);
}

TEST_F(ListMemoryTest, OnTwentySevenTheReportNamesTheOverflowControlAndTheSpacer) {
  Manager& made = makeManager();
  const double spacer = raiseSpacer(made);
  // On a spacer edge without a fraction, 100.9 tells cutting from rounding: the expected text has
  // 100, a rounded one would have 101.
  placeOverflowControl(Rect::make(spacer + 100.9, 0, 30, 24));
  // Starts at 140, past the control's end at 130.9, so the icon counts as on the bar.
  made.barCache().replace({barItem("a", "com.example.a", "Alpha", spacer + 140)});
  made.listMemory().setMembersForTesting({"a"});

  // The report is written although no row comes back. Alpha is in it without the r that returned
  // rows carry.
  EXPECT_THAT(made.listMemory().curatedItems(), IsEmpty());  // visible and not covered
  // Cuts toward zero like the report, so the expected text holds wherever the simulated bar puts
  // the spacer.
  const auto whole = [](double x) { return std::to_string(static_cast<long long>(x)); };
  EXPECT_EQ(logged("LIST chevron " + whole(spacer + 100.9) + ".." + whole(spacer + 130.9) + " sweep from " +
                   whole(spacer) + ": Alpha@" + whole(spacer + 140) + ".." + whole(spacer + 162) + "[mb]"),
            1);
}

}  // namespace
