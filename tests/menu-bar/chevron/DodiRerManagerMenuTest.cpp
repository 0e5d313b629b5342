// The chevron's drop-down menu, its right-click actions and the opening of a picked icon, on
// the simulated desktop.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/chevron/DodiRerRowView.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/sim/Desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <optional>
#include <utility>

namespace {

using managertest::ManagerWorldTest;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// A menu as lines: titles, "---" for separators, row names, "[strip W×H]" for a strip, and
// " (off)" after disabled items.
std::vector<std::string> lines(const platform::Menu& menu) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const platform::MenuItem& item = *menu.item(i);
    std::string line;
    if (item.isSeparatorItem()) {
      line = "---";
    } else if (const auto* row = dynamic_cast<const DodiRerRowView*>(item.view())) {
      line = row->name();
    } else if (const auto* strip = dynamic_cast<const HiddenIconStripView*>(item.view())) {
      line = "[strip " + std::to_string(static_cast<int>(strip->frame().width())) + "x" +
             std::to_string(static_cast<int>(strip->frame().height())) + "]";
    } else {
      line = item.title();
    }
    if (!item.isEnabled() && !item.isSeparatorItem()) line += " (off)";
    out.push_back(line);
  }
  return out;
}

class MenuTest : public ManagerWorldTest {
 protected:
  Manager& make(HiddenIconsStyle style) {
    Manager& made = makeManager();
    style_ = style;
    made.hooks.hiddenIconsStyle = [this] { return style_; };
    return made;
  }
  std::vector<std::string> menuLines() {
    manager->menuNeedsUpdate(manager->chevronMenu().menu());
    return lines(manager->chevronMenu().menu());
  }
  // Pops the action menu of an item and answers its lines as it tracks.
  std::vector<std::string> actionLines(const std::string& key, const std::string& name, const std::string& bundleID,
                                       bool isSystem) {
    std::vector<std::string> seen;
    manager->chevronMenu().showActions(key, name, bundleID, isSystem);
    EXPECT_EQ(platform::Menu::trackingMenu(), nullptr);  // it opens on the next turn
    platform::MainQueue::asyncAfter(0.1, [&seen] {
      if (platform::Menu* open = platform::Menu::trackingMenu()) {
        seen = lines(*open);
        open->cancelTracking();
      }
    });
    driver.runUntilIdle();
    return seen;
  }

  HiddenIconsStyle style_ = HiddenIconsStyle::list;
};

TEST_F(MenuTest, ContentFollowsTrustVersionStyleAndTightSpacing) {
  const std::vector<std::string> tail = {"Add To List", "Show All Icons", "Settings…", "---", "Quit Quorvel"};
  const auto with = [&tail](std::vector<std::string> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    const char* name;
    bool trusted;
    int version;
    HiddenIconsStyle style;
    bool tight;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> untrusted = {"Accessibility Permission Needed (off)", "Open Accessibility Settings…",
                                              "---", "Quit Quorvel"};
  const std::vector<Case> cases = {
      {"untrusted", false, 27, HiddenIconsStyle::list, false, untrusted},
      {"untrusted below 27", false, 26, HiddenIconsStyle::floatingBar, true, untrusted},
      {"27 list", true, 27, HiddenIconsStyle::list, false,
       with({"Hide Icons Left Of Quorvel", "---", "Nothing Hidden Yet (off)", "---"})},
      {"27 strip in menu, tight", true, 27, HiddenIconsStyle::stripInMenu, true,
       with({"Hide Icons", "---", "Nothing Hidden Yet (off)", "---"})},
      {"27 floating bar: no hidden-icons block", true, 27, HiddenIconsStyle::floatingBar, false,
       with({"Hide Icons Left Of Quorvel", "---"})},
      {"26 list: the hint, and tight spacing does not matter", true, 26, HiddenIconsStyle::list, true,
       with({"Hide Left Of \u2502", "\u2318-drag left of \u2502 (off)", "---", "Nothing Hidden Yet (off)", "---"})},
      {"26 floating bar", true, 26, HiddenIconsStyle::floatingBar, false,
       with({"Hide Left Of \u2502", "\u2318-drag left of \u2502 (off)", "---"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useMacOS(c.version);
    driver.setAccessibilityTrusted(c.trusted);
    driver.grant(sim::Permission::screenRecording);
    defaults().set(HideSettings::kTightSpacingKey, c.tight);
    make(c.style);
    EXPECT_THAT(menuLines(), ElementsAreArray(c.expected));
    manager.reset();
  }
}

TEST_F(MenuTest, TheChooserSaysWhenNothingIsDetectedAndTheItemsAct) {
  Manager& made = make(HiddenIconsStyle::list);
  menuLines();
  platform::Menu& menu = made.chevronMenu().menu();
  platform::MenuItem* chooser = menu.itemWithTitle("Add To List");
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(chooser->hasSubmenu());
  EXPECT_THAT(lines(*chooser->submenu()), ElementsAreArray({"No Menu-Bar Items Detected (off)"}));

  int settings = 0;
  made.hooks.onOpenSettings = [&settings] { ++settings; };
  ASSERT_TRUE(menu.performActionForItem(*menu.indexOfItem(*menu.itemWithTitle("Settings…"))));
  EXPECT_EQ(settings, 1);
  driver.desktop().clearHappenings();
  menu.performActionForItem(menu.numberOfItems() - 1);
  EXPECT_THAT(driver.desktop().happenings(), Contains("terminate"));
}

TEST_F(MenuTest, TheActionMenuOffersRenameListingAndQuitExceptForSystemItems) {
  make(HiddenIconsStyle::list);
  EXPECT_THAT(actionLines("com.apple.menuextra.clock", "Clock", "com.apple.controlcenter", true),
              ElementsAreArray({"Clock (off)", "---", "Rename…", "Add To List"}));
  manager->listMemory().addMemberForTesting("com.example.busy");
  EXPECT_THAT(actionLines("com.example.busy", "Busy", "com.example.busy", false),
              ElementsAreArray({"Busy (off)", "---", "Rename…", "Remove From List", "Quit"}));
}

TEST_F(MenuTest, QuitAppAsksOnlyTheNamedRunningApplicationToQuit) {
  Manager& made = make(HiddenIconsStyle::list);
  const pid_t busy = driver.launchApp("com.example.busy", "Busy");
  driver.runUntilIdle();
  driver.desktop().clearHappenings();

  platform::MenuItem notText("Quit");
  notText.setRepresentedObject(42);
  made.chevronMenu().quitApp(notText);
  platform::MenuItem unknown("Quit");
  unknown.setRepresentedObject(std::string("com.example.absent"));
  made.chevronMenu().quitApp(unknown);
  EXPECT_THAT(driver.desktop().happenings(), Not(Contains(HasSubstr("quit request"))));

  platform::MenuItem named("Quit");
  named.setRepresentedObject(std::string("com.example.busy"));
  made.chevronMenu().quitApp(named);
  EXPECT_THAT(driver.desktop().happenings(), Contains("quit request " + std::to_string(busy)));
  EXPECT_THAT(driver.desktop().happenings(), Not(Contains("terminate")));  // never the program itself
}

class OpenActionTest : public MenuTest {
 protected:
  // One of Busy's items as the census reads it.
  DodiRerBarItem busyItem() {
    driver.launchApp("Busy", 2);
    driver.runUntilIdle();
    manager->refreshCache();
    for (const auto& item : manager->barCache().items()) {
      if (item.appName == "Busy") return item;
    }
    ADD_FAILURE() << "Busy is not in the census";
    return {};
  }
};

TEST_F(OpenActionTest, OnMac27WithTheSweepUpItLowersTheSweepAndPressesAfterFourTenths) {
  make(HiddenIconsStyle::list);
  const auto item = busyItem();
  manager->sweepDriver().setSpacerForTesting(std::make_unique<DodiRerSweep>());
  manager->sweepDriver().spacer()->stateForTesting().isUp = true;
  manager->itemOpening().setPileOpeningForTesting("com.example.other");

  manager->openItem(item.bundleID, item.detail, item.identifier, item.frame.minX(), false);
  EXPECT_FALSE(manager->itemOpening().pileOpening().has_value());
  EXPECT_FALSE(manager->sweepDriver().spacer()->isUp());
  EXPECT_EQ(logged("SWEEP down  reason opening a hidden item"), 1);
  driver.advance(0.39);
  EXPECT_EQ(logged("OPEN "), 0);
  driver.advance(0.01);
  EXPECT_EQ(logged("OPEN " + item.bundleID), 1);
  EXPECT_EQ(logged(" pressed at "), 1);
}

TEST_F(OpenActionTest, OnMac27WithTheSweepDownItPressesAtOnceWithoutRevealing) {
  make(HiddenIconsStyle::list);
  const auto item = busyItem();
  manager->hideReveal().setCollapsedForTesting(true);
  manager->openItem(item.bundleID, item.detail, item.identifier, item.frame.minX(), false);
  EXPECT_EQ(logged(" pressed at "), 1);
  EXPECT_TRUE(manager->collapsed());
}

TEST_F(OpenActionTest, BelowMac27ItRevealsFirstThenPressesAtOnce) {
  useMacOS(26);
  make(HiddenIconsStyle::list);
  const auto item = busyItem();
  manager->hideReveal().setCollapsedForTesting(true);
  manager->openItem(item.bundleID, item.detail, item.identifier, item.frame.minX(), false);
  EXPECT_FALSE(manager->collapsed());
  EXPECT_EQ(logged(" pressed at "), 1);
}

TEST_F(OpenActionTest, AnItemThatCannotBeFoundIsGivenUpAndNothingIsPressed) {
  make(HiddenIconsStyle::list);
  manager->openItem("com.example.gone", std::string("Gone"), std::nullopt, 400, false);
  driver.advance(5);
  EXPECT_EQ(logged(" pressed at "), 0);
  EXPECT_TRUE(manager->itemOpening().roomTriedForItem());
}

}  // namespace

namespace {

// Below 27 every listed item shows, so listing Busy's items is enough to fill the menu.
class ListedMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    useMacOS(26);
  }
  // Launches Busy with `count` items and lists `listed` of them.
  void listBusy(int count, int listed) {
    driver.launchApp("Busy", count);
    driver.runUntilIdle();
    manager->refreshCache();
    for (const auto& item : manager->barCache().items()) {
      if (item.appName == "Busy" && listed-- > 0) manager->listMemory().addMemberForTesting(item.key);
    }
  }
};

TEST_F(ListedMenuTest, TheStripInTheMenuIsThirtyPointsACellPlusTwentyAndFiftySevenHigh) {
  for (const auto& [count, expected] : {std::pair{1, "[strip 50x57]"}, std::pair{5, "[strip 170x57]"}}) {
    make(HiddenIconsStyle::stripInMenu);
    listBusy(5, count);
    EXPECT_THAT(menuLines(), Contains(expected));
    EXPECT_THAT(menuLines(), Not(Contains("Nothing Hidden Yet (off)")));
    manager.reset();
  }
}

TEST_F(ListedMenuTest, ListRowsNameTheItemsAndTheFloatingBarLeavesThemOut) {
  make(HiddenIconsStyle::list);
  listBusy(2, 2);
  auto shown = menuLines();
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& line) { return line.starts_with("Busy"); }), 2);
  platform::MenuItem* row = manager->chevronMenu().menu().item(3);
  ASSERT_NE(row, nullptr);
  const auto* view = dynamic_cast<const DodiRerRowView*>(row->view());
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->checked().has_value());  // a plain row, no check column
  // The keyboard's highlight reaches the custom row through the menu's delegate.
  manager->chevronMenu().menu().highlight(manager->chevronMenu().menu().item(3));
  EXPECT_TRUE(view->keyHighlighted());
  manager->chevronMenu().menu().highlight(manager->chevronMenu().menu().item(4));
  EXPECT_FALSE(view->keyHighlighted());

  style_ = HiddenIconsStyle::floatingBar;
  EXPECT_THAT(menuLines(), ElementsAreArray({"Hide Left Of \u2502", "\u2318-drag left of \u2502 (off)", "---", "Add To List",
                                             "Show All Icons", "Settings…", "---", "Quit Quorvel"}));
  // The hide item's glyph stands for the separator on the bar and is set in bold; the hint's is not.
  EXPECT_EQ(manager->chevronMenu().menu().item(0)->boldText(), "\u2502");
  EXPECT_TRUE(manager->chevronMenu().menu().item(1)->boldText().empty());
}

TEST_F(ListedMenuTest, ATickInTheChooserListsTheIconAndKeepsTheMenuOpen) {
  make(HiddenIconsStyle::list);
  const auto parked = crowdTheBar();
  ASSERT_TRUE(parked);
  const DodiRerBarItem offered = *parked;

  // The menu fills itself as it opens; the tick comes while it tracks.
  std::optional<bool> checkedBefore;
  bool stillOpen = false;
  platform::MainQueue::asyncAfter(0.1, [&] {
    platform::Menu* chooser = manager->chevronMenu().menu().itemWithTitle("Add To List")->submenu();
    for (std::size_t i = 0; chooser && i < chooser->numberOfItems(); ++i) {
      auto* row = dynamic_cast<DodiRerRowView*>(chooser->item(i)->view());
      if (!row || row->name() != offered.displayName) continue;
      checkedBefore = row->checked();
      platform::Event up;
      up.type = platform::EventType::leftMouseUp;
      row->mouseUp(up);
      break;
    }
    stillOpen = platform::Menu::trackingMenu() == &manager->chevronMenu().menu();
    manager->chevronMenu().menu().cancelTracking();
  });
  manager->chevronMenu().menu().popUp(nullptr, platform::Point{300, 700});
  EXPECT_EQ(checkedBefore, std::optional<bool>(false));
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(manager->listMemory().members().contains(offered.key));
  EXPECT_THAT(menuLines(), Contains(offered.displayName));
}

}  // namespace
