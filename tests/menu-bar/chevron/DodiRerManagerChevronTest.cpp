// The chevron's click, the rows panel it opens and our own icons in the system's overflow, on
// the simulated desktop.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/chevron/HiddenIconStripPanelController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/SymbolCatalogue.h"
#include "platform/sim/Desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using managertest::ManagerWorldTest;
using platform::Point;
using platform::Rect;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class ChevronTest : public ManagerWorldTest {
 protected:
  Manager& makeStyled(HiddenIconsStyle style) {
    Manager& made = makeManager();
    style_ = style;
    made.hooks.hiddenIconsStyle = [this] { return style_; };
    made.applyControlInteraction();
    driver.runUntilIdle();
    return made;
  }

  // Clicks the chevron as the user would, in global points.
  void clickChevron(sim::MouseButton button = sim::MouseButton::left) {
    const auto frame = manager->controlItem->button()->frameOnScreen();
    ASSERT_TRUE(frame.has_value());
    const double primaryHeight = platform::Screens::all().front().frame.height();
    const Rect global = platform::ScreenSpace::globalFromAppKit(*frame, primaryHeight);
    driver.postClick(Point{global.midX(), global.midY()}, button);
  }

  bool panelShown() const { return manager->chevronMenu().rowsPanel() && manager->chevronMenu().rowsPanel()->shown; }

  std::vector<std::string> rowIds() { return ids(manager->chevronMenu().chevronRows()); }
  static std::vector<std::string> ids(const std::vector<RowsPanelRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
  }

  // Puts the named own buttons over the system's overflow arrow and the others far left of it.
  void ownButtonsOnArrow(const std::vector<std::string>& onArrow) {
    const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
    ASSERT_TRUE(arrow.has_value());
    manager->hooks.coverOwnIconButtons = [this, arrow = *arrow, onArrow] {
      auto buttons = ownButtons(*manager);
      double x = 300;
      for (auto& button : buttons) {
        if (relabel_ && button.label == relabel_->first) button.label = relabel_->second;
        const bool stacked = std::ranges::find(onArrow, button.label) != onArrow.end() ||
                             (relabel_ && button.label == relabel_->second &&
                              std::ranges::find(onArrow, relabel_->first) != onArrow.end());
        button.frame = stacked ? arrow : Rect::make(x, 0, 24, 24);
        x += 30;
      }
      return buttons;
    };
  }

  HiddenIconsStyle style_ = HiddenIconsStyle::list;
  // A label our own button shows under another name for a while: (from, to).
  std::optional<std::pair<std::string, std::string>> relabel_;
};

TEST_F(ChevronTest, TheStyleDecidesWhetherTheChevronCarriesTheMenuOrSendsItsClick) {
  struct Case {
    HiddenIconsStyle style;
    bool carriesMenu;
  };
  for (const Case& c : {Case{HiddenIconsStyle::list, false}, Case{HiddenIconsStyle::floatingBar, false},
                        Case{HiddenIconsStyle::stripInMenu, true}}) {
    SCOPED_TRACE(static_cast<int>(c.style));
    Manager& made = makeStyled(c.style);
    platform::StatusButton& button = *made.controlItem->button();
    EXPECT_EQ(made.controlItem->menu() != nullptr, c.carriesMenu);
    EXPECT_EQ(button.hasAction(), !c.carriesMenu);
    if (!c.carriesMenu) {
      EXPECT_NE(button.sendActionMask() & platform::eventMask(platform::EventType::rightMouseUp), 0u);
    }
    manager.reset();
  }
}

TEST_F(ChevronTest, ListStyleOpensTheRowsPanelAndASecondClickClosesItWithoutReading) {
  makeStyled(HiddenIconsStyle::list);
  clickChevron();
  // Every running owner is new to the first click: it reads the overflow first, then shows.
  EXPECT_EQ(logged("PILE started since the last read: "), 1);
  EXPECT_TRUE(manager->pileReading().running());
  EXPECT_FALSE(panelShown());
  driver.runUntilIdle();
  EXPECT_FALSE(manager->pileReading().running());
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(logged("control button"), 1);

  clickChevron();
  driver.runUntilIdle();
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(logged("control button"), 2);
  EXPECT_EQ(logged("PILE started since the last read: "), 1);
  EXPECT_FALSE(manager->pileReading().running());
}

TEST_F(ChevronTest, OnMac27ALaunchedAppIsReadFirstAndAClickDuringARunningReadShowsAtOnce) {
  makeStyled(HiddenIconsStyle::list);
  clickChevron();
  driver.runUntilIdle();
  manager->chevronMenu().rowsPanel()->close(false);

  driver.launchApp("com.example.late", "Late");
  driver.runUntilIdle();
  clickChevron();
  EXPECT_EQ(logged("PILE started since the last read: com.example.late"), 1);
  EXPECT_FALSE(panelShown());
  driver.runUntilIdle();
  EXPECT_TRUE(panelShown());
  manager->chevronMenu().rowsPanel()->close(false);

  // A read that is still running is not started again: the list shows at once.
  driver.launchApp("com.example.later", "Later");
  driver.runUntilIdle();
  manager->pileReading().setRunningForTesting(true);
  clickChevron();
  EXPECT_EQ(logged("PILE started since the last read: com.example.later"), 1);
  EXPECT_TRUE(panelShown());
}

TEST_F(ChevronTest, BelowMac27TheClickShowsTheListWithoutAnyRead) {
  useMacOS(26);
  makeStyled(HiddenIconsStyle::list);
  clickChevron();
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(logged("PILE started"), 0);
  EXPECT_TRUE(manager->pileReading().ownersEmpty());
}

TEST_F(ChevronTest, TheRowsPanelKeepsTogglesOpenAndRunsEveryOtherRowAfterClosing) {
  Manager& made = makeStyled(HiddenIconsStyle::list);
  RowsPanelController& panel = made.chevronMenu().makeRowsPanel();
  EXPECT_EQ(&panel, &made.chevronMenu().makeRowsPanel());  // made once
  ASSERT_TRUE(panel.staysOpenOnSelect);
  EXPECT_TRUE(panel.staysOpenOnSelect(RowsPanelRow{"chevron.toggle.com.example.busy", "Busy"}));
  for (const char* id : {"chevron.open.com.example.busy", "chevron.showall", "chevron.settings", "rows.quit"}) {
    EXPECT_FALSE(panel.staysOpenOnSelect(RowsPanelRow{id, ""})) << id;
  }
  EXPECT_TRUE(made.chevronMenu().chevronChildren(RowsPanelRow{RowProviders::kChevronAddToListMenu, "Add To List"}).has_value());
  EXPECT_FALSE(made.chevronMenu().chevronChildren(RowsPanelRow{"chevron.showall", "Show All Icons"}).has_value());

  int settingsOpened = 0;
  made.hooks.onOpenSettings = [&] { ++settingsOpened; };
  made.chevronMenu().dispatchChevronRow(RowsPanelRow{"chevron.settings", "Settings…"});
  EXPECT_EQ(settingsOpened, 1);

  // Rows whose item or own icon is gone, and ids nobody knows, do nothing.
  driver.desktop().clearHappenings();
  for (const char* id : {"chevron.open.com.example.gone", "chevron.open.own:Gone", "chevron.nothing", "rows.placeholder"}) {
    made.chevronMenu().dispatchChevronRow(RowsPanelRow{id, ""});
  }
  EXPECT_TRUE(driver.desktop().happenings().empty());
  EXPECT_EQ(logged("OPEN "), 0);

  made.chevronMenu().dispatchChevronRow(RowsPanelRow::quit());
  EXPECT_THAT(driver.desktop().happenings(), Contains("terminate"));
}

TEST_F(ChevronTest, WithoutTrustTheRowsOfferOnlyThePermission) {
  Manager& made = makeStyled(HiddenIconsStyle::list);
  driver.setAccessibilityTrusted(false);
  EXPECT_THAT(rowIds(), ElementsAre("rows.placeholder", "chevron.openax", "rows.separator", "rows.quit"));
  (void)made;
}

TEST_F(ChevronTest, TheHideRowFollowsTheVersionAndWhetherThePackedCoverIsUsable) {
  const auto hideTitle = [this] { return manager->chevronMenu().chevronRows().front().title; };
  makeStyled(HiddenIconsStyle::list);
  EXPECT_EQ(hideTitle(), "Hide Icons Left Of Quorvel");  // notched, tight spacing off
  driver.grant(sim::Permission::screenRecording);
  defaults().set(HideSettings::kTightSpacingKey, true);
  EXPECT_EQ(hideTitle(), "Hide Icons");
  EXPECT_EQ(manager->chevronMenu().chevronRows().front().subtitle, "Also tightens the spacing");
  driver.deny(sim::Permission::screenRecording);
  EXPECT_EQ(hideTitle(), "Hide Icons Left Of Quorvel");
  manager.reset();

  useMacOS(26);
  makeStyled(HiddenIconsStyle::list);
  EXPECT_EQ(hideTitle(), "Hide Left Of \u2502");
  EXPECT_THAT(rowIds(), Contains("rows.placeholder"));
}

TEST_F(ChevronTest, OwnIconsInTheOverflowAreListedExceptTheChevronWhichStillGetsACell) {
  makeStyled(HiddenIconsStyle::list);
  driver.launchApp("Crowd", 80);
  driver.runUntilIdle();

  ownButtonsOnArrow({"Quorvel"});
  EXPECT_THAT(manager->chevronMenu().ownIconsInApplePile(), ElementsAre("o0"));
  EXPECT_THAT(rowIds(), Contains("chevron.open.own:Quorvel"));
  // An icon whose symbol the system lacks shows none; a known one shows as a template.
  platform::SymbolCatalogue::hideForTesting(ApplePileBar::ownIconLook("Quorvel").symbol);
  EXPECT_FALSE(manager->chevronMenu().chevronIcon(RowsPanelRow{"chevron.open.own:Quorvel", "Quorvel"}).has_value());
  relabel_ = {"Quorvel", "Folders"};
  EXPECT_THAT(rowIds(), Contains("chevron.open.own:Folders"));
  auto icon = manager->chevronMenu().chevronIcon(RowsPanelRow{"chevron.open.own:Folders", "Folders"});
  ASSERT_TRUE(icon.has_value());
  EXPECT_TRUE(icon->isTemplate);
  EXPECT_EQ(icon->symbolName, "folder");
  relabel_.reset();

  ownButtonsOnArrow({"the \u2039 control"});
  EXPECT_THAT(manager->chevronMenu().ownIconsInApplePile(), ElementsAre("o1"));
  EXPECT_THAT(rowIds(), Not(Contains(HasSubstr("own:"))));
  const auto cells = manager->chevronMenu().ownPileCells();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].first, "own:Hidden Icons");
  EXPECT_EQ(cells[0].second.name, "Hidden Icons");
  cells[0].second.onClick();
  EXPECT_EQ(logged("PILEBAR opened our own Hidden Icons"), 1);

  // Every own icon on the arrow at once is not believed.
  ownButtonsOnArrow({"Quorvel", "the \u2039 control"});
  EXPECT_TRUE(manager->chevronMenu().ownIconsInApplePile().empty());
  EXPECT_TRUE(manager->chevronMenu().ownPileCells().empty());
}

TEST_F(ChevronTest, PickingAnOwnIconInTheOverflowClicksItsButton) {
  makeStyled(HiddenIconsStyle::list);
  driver.launchApp("Crowd", 80);
  driver.runUntilIdle();
  ownButtonsOnArrow({"Quorvel"});
  int clicks = 0;
  const auto buttons = ownButtons(*manager);
  buttons.front().button->setAction([&](const platform::Event&) { ++clicks; });
  manager->chevronMenu().dispatchChevronRow(RowsPanelRow{"chevron.open.own:Quorvel", "Quorvel"});
  EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

// The strip styles, below 27 so that clicks show at once and listed items always show.
class StripClickTest : public ChevronTest {
 protected:
  void SetUp() override {
    ChevronTest::SetUp();
    useMacOS(26);
  }
  void listBusy(int count) {
    driver.launchApp("Busy", count);
    driver.runUntilIdle();
    manager->refreshCache();
    for (const auto& item : manager->barCache().items()) {
      if (item.appName == "Busy") manager->listMemory().addMemberForTesting(item.key);
    }
  }
  bool stripShown() const { return manager->chevronMenu().stripPanel() && manager->chevronMenu().stripPanel()->isShown(); }
  // Clicks the chevron and answers the first line of the menu that tracks meanwhile (none when
  // no menu opened), closing that menu.
  std::optional<std::string> clickSeeingMenu(sim::MouseButton button) {
    std::optional<std::string> firstLine;
    const auto look = platform::MainQueue::asyncAfter(0.1, [&firstLine] {
      if (platform::Menu* open = platform::Menu::trackingMenu()) {
        firstLine = open->numberOfItems() > 0 ? open->item(0)->title() : "";
        open->cancelTracking();
      }
    });
    clickChevron(button);
    look->cancel();
    return firstLine;
  }
};

TEST_F(StripClickTest, AnEmptyStripShowsTheMenuAndLeavesNoneAttached) {
  makeStyled(HiddenIconsStyle::floatingBar);
  EXPECT_EQ(clickSeeingMenu(sim::MouseButton::left), "Hide Left Of \u2502");
  EXPECT_FALSE(stripShown());
  EXPECT_EQ(manager->controlItem->menu(), nullptr);
}

TEST_F(StripClickTest, TheMenuHangsFromTheBarUnderTheChevronWhichIsDrawnHighlighted) {
  makeStyled(HiddenIconsStyle::floatingBar);
  std::optional<Rect> menuFrame;
  bool highlighted = false;
  platform::MainQueue::asyncAfter(0.1, [&] {
    platform::Menu* open = platform::Menu::trackingMenu();
    if (!open || !open->window()) return;
    menuFrame = open->window()->frame();
    const sim::SimStatusItem* record = sim::Desktop::shared().bar().item(manager->controlItem->barId());
    highlighted = record && record->buttonHighlighted;
    open->cancelTracking();
  });
  clickChevron();
  driver.runUntilIdle();
  ASSERT_TRUE(menuFrame);
  const Rect chevron = *manager->controlItem->button()->frameOnScreen();
  const Rect screen = platform::Screens::all().front().frame;
  EXPECT_EQ(menuFrame->maxY(), chevron.minY()) << "its top is the bar's bottom";
  EXPECT_EQ(menuFrame->minX(), std::min(chevron.minX(), screen.maxX() - menuFrame->width()));
  EXPECT_TRUE(highlighted);
  const sim::SimStatusItem* record = sim::Desktop::shared().bar().item(manager->controlItem->barId());
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->buttonHighlighted) << "and plain again once the menu closed";
}

TEST_F(StripClickTest, AStyleChangeWhileTheMenuIsOpenKeepsTheMenuOnTheChevron) {
  makeStyled(HiddenIconsStyle::floatingBar);
  platform::MainQueue::asyncAfter(0.05, [this] {
    style_ = HiddenIconsStyle::stripInMenu;
    manager->applyControlInteraction();
  });
  EXPECT_EQ(clickSeeingMenu(sim::MouseButton::left), "Hide Left Of \u2502");
  EXPECT_EQ(manager->controlItem->menu(), &manager->chevronMenu().menu());
  EXPECT_FALSE(manager->controlItem->button()->hasAction());
}

TEST_F(StripClickTest, ALeftClickShowsTheStripASecondClosesItAndARightClickShowsTheMenuInstead) {
  makeStyled(HiddenIconsStyle::floatingBar);
  listBusy(4);
  EXPECT_EQ(clickSeeingMenu(sim::MouseButton::left), std::nullopt);
  ASSERT_TRUE(stripShown());
  EXPECT_EQ(manager->chevronMenu().stripPanel()->stripView()->cells().size(), 4u);

  EXPECT_EQ(clickSeeingMenu(sim::MouseButton::left), std::nullopt);
  EXPECT_FALSE(stripShown());

  clickSeeingMenu(sim::MouseButton::left);
  ASSERT_TRUE(stripShown());
  EXPECT_EQ(clickSeeingMenu(sim::MouseButton::right), "Hide Left Of \u2502");
  EXPECT_FALSE(stripShown());
  EXPECT_EQ(manager->controlItem->menu(), nullptr);
  EXPECT_TRUE(manager->controlItem->button()->hasAction());
}

TEST_F(StripClickTest, ToggleRowsKeepThePanelOpenAndOtherRowsCloseItBeforeActing) {
  makeStyled(HiddenIconsStyle::list);
  const auto parked = crowdTheBar();
  ASSERT_TRUE(parked);
  const std::string firstKey = parked->key;
  clickChevron();
  RowsPanelController& panel = *manager->chevronMenu().rowsPanel();
  ASSERT_TRUE(panel.shown);
  panel.activate(RowsPanelRow{RowProviders::kChevronAddToListMenu, "Add To List", "plus.circle", false, false, false,
                              false, {}, {}, RowsPanelRowKind::submenu()});
  const auto level = panel.currentRows();
  const auto toggle = std::ranges::find_if(level, [&](const RowsPanelRow& row) {
    return row.id == RowProviders::kChevronTogglePrefix + firstKey;
  });
  ASSERT_NE(toggle, level.end());
  panel.activate(*toggle);
  EXPECT_TRUE(panel.shown);
  EXPECT_TRUE(manager->listMemory().members().contains(firstKey));

  panel.activate(RowsPanelRow{"chevron.showall", "Show All Icons"});
  EXPECT_FALSE(panel.shown);
}

}  // namespace
