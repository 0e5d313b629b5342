#include "tests/launch/AppDelegateFixture.h"

#include "app/FolderPromptPopover.h"
#include "clipboard/ClipboardController.h"
#include "launch/notices/HideNotices.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/own-icons/PileRoomShrink.h"
#include "launch/panels/LaunchPanels.h"
#include "menu-bar/manager/HideNotice.h"
#include "notes/NotesController.h"
#include "platform/Button.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "settings/SettingsWindowController.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace testsupport {
namespace {

using Manager = DodiRerManagerController;

class AppDelegateDodiRerTest : public AppDelegateTest {
 protected:
  // Quorvel on macOS 27 on a notched display, its items placed on the bar.
  AppDelegate& launchOn27() {
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    AppDelegate& app = launch();
    driver.runUntilIdle();
    return app;
  }

  static std::vector<std::string> labels(const std::vector<ownicons::OwnIconButton>& buttons) {
    std::vector<std::string> names;
    for (const auto& button : buttons) names.push_back(button.label);
    return names;
  }

  // Quorvel below macOS 27, where the separator stands on the bar left of our icons.
  AppDelegate& launchOn15() {
    driver.setOSVersion(15);
    AppDelegate& app = launch();
    driver.runUntilIdle();
    return app;
  }

  static std::vector<std::string> ids(const std::vector<OwnStatusItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.id);
    return names;
  }
  static std::vector<std::string> labels(const std::vector<OwnButtonFrame>& buttons) {
    std::vector<std::string> names;
    for (const auto& button : buttons) names.push_back(button.label);
    return names;
  }
  // Command-drags one of our items so that it lands at global x.
  void dragTo(platform::StatusItem& item, double globalX) {
    ASSERT_TRUE(driver.commandDrag(item.barId(), globalX));
    driver.runUntilIdle();
  }
  static platform::Rect separatorFrame(const AppDelegate& app) {
    return *frameOf(*app.dodiRerManager()->separatorItem);
  }
  static std::optional<platform::Rect> frameOf(const platform::StatusItem& item) {
    const auto screens = platform::Screens::all();
    const auto onScreen = item.button() ? item.button()->frameOnScreen() : std::nullopt;
    if (!onScreen || screens.empty()) return std::nullopt;
    return platform::ScreenSpace::globalFromAppKit(*onScreen, screens.front().frame.height());
  }

  FolderPromptPopover& prompt() { return delegate->panels().declutterPrompt(); }
  std::string promptTitle() { return prompt().content.titleLabel->stringValue(); }
};

// The manager's own-icon questions are answered from the items on the bar, in global points:
// the same frames the bar lays out, with y measured down from the top of the primary display.
TEST_F(AppDelegateDodiRerTest, OwnIconsAreAnsweredInGlobalPointsFromTheItemsOnTheBar) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  const auto buttons = manager.hooks.coverOwnIconButtons();
  const auto edges = manager.hooks.coverOwnIconEdges();
  ASSERT_FALSE(buttons.empty());
  ASSERT_EQ(edges.size(), buttons.size());
  EXPECT_THAT(labels(buttons), Contains("the ‹ control"));
  EXPECT_THAT(labels(buttons), Contains("Clipboard"));

  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(buttons[i].label);
    ASSERT_NE(buttons[i].button, nullptr);
    const auto placed = frameOnBar(buttons[i].button->statusItem()->autosaveName());
    ASSERT_TRUE(placed);
    EXPECT_EQ(buttons[i].frame, *placed);
    EXPECT_EQ(buttons[i].frame.minY(), 0);  // the top of the primary display, not its bottom
    EXPECT_EQ(edges[i].name, buttons[i].label);
    EXPECT_EQ(edges[i].minX, placed->minX());
    EXPECT_EQ(edges[i].maxX, placed->maxX());
  }

  // A switched-off feature's item is no longer one of ours on the bar.
  set("settings.clipboardEnabled", false);
  settings().onFeaturesChange();
  EXPECT_THAT(labels(manager.hooks.coverOwnIconButtons()), Not(Contains("Clipboard")));
}

TEST_F(AppDelegateDodiRerTest, TheHiddenIconsStyleIsReadAtEveryCall) {
  AppDelegate& app = launchOn27();
  Manager& manager = *app.dodiRerManager();
  EXPECT_EQ(manager.hooks.hiddenIconsStyle(), HiddenIconsStyle::list);
  set("settings.hiddenIconsStyle", 2);
  EXPECT_EQ(manager.hooks.hiddenIconsStyle(), HiddenIconsStyle::floatingBar);
  set("settings.hiddenIconsStyle", 1);
  EXPECT_EQ(manager.hooks.hiddenIconsStyle(), HiddenIconsStyle::stripInMenu);
}

TEST_F(AppDelegateDodiRerTest, TheManagersSettingsRequestOpensItsPane) {
  AppDelegate& app = launchOn27();
  app.dodiRerManager()->hooks.onOpenSettings();
  const auto window = app.settingsWindow().lock();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->selectedTab(), PreferencesTab::dodiRer);
}

// Every callback the manager holds answers its empty value once the delegate is gone, even
// those that answered something while it lived.
TEST_F(AppDelegateDodiRerTest, TheManagersCallbacksAnswerNothingOnceTheDelegateIsGone) {
  AppDelegate& app = launchOn15();
  const Manager& live = *app.dodiRerManager();
  const auto safe = live.hooks.safeToCollapse;
  const auto eaten = live.hooks.ownIconsEaten;
  const auto shrink = live.hooks.shrinkOwnIcons;
  const auto showing = live.hooks.ownItemsShowing;
  const auto edges = live.hooks.coverOwnIconEdges;
  const auto buttons = live.hooks.coverOwnIconButtons;
  const auto arrange = live.hooks.arrangeBeforeFirstHide;
  const auto notice = live.hooks.onHideNotice;
  const auto settingsRequest = live.hooks.onOpenSettings;
  const auto hidePressed = live.hooks.onHidePressed;
  const auto style = live.hooks.hiddenIconsStyle;
  ASSERT_TRUE(safe());
  ASSERT_FALSE(showing().empty());
  ASSERT_FALSE(edges().empty());
  ASSERT_FALSE(buttons().empty());

  delegate.reset();
  EXPECT_FALSE(safe());
  EXPECT_FALSE(eaten());
  EXPECT_FALSE(shrink(true));
  EXPECT_FALSE(shrink(false));
  EXPECT_TRUE(showing().empty());
  EXPECT_TRUE(edges().empty());
  EXPECT_TRUE(buttons().empty());
  EXPECT_FALSE(arrange());
  notice(HideNotice::photoHideNeedsGrant());
  settingsRequest();
  hidePressed();
  // The style is the setting's, with or without a delegate.
  set("settings.hiddenIconsStyle", 2);
  EXPECT_EQ(style(), HiddenIconsStyle::floatingBar);
}

// Below macOS 27 a classic hide is safe exactly while no own icon stands left of the separator;
// the list of those icons names them leftmost first.
TEST_F(AppDelegateDodiRerTest, AnIconLeftOfTheSeparatorMakesAClassicHideUnsafeAndIsNamed) {
  AppDelegate& app = launchOn15();
  EXPECT_TRUE(app.curatorSafeToCollapse());
  EXPECT_THAT(app.ownIconsLeftOfSeparator(), IsEmpty());
  EXPECT_TRUE(app.dodiRerManager()->hooks.safeToCollapse());

  const platform::Rect separator = separatorFrame(app);
  dragTo(*app.notesController()->statusItem(), separator.minX() - 60);
  dragTo(*app.clipboardController()->statusItem(), separator.minX() - 120);
  const auto notes = frameOf(*app.notesController()->statusItem());
  const auto clipboard = frameOf(*app.clipboardController()->statusItem());
  ASSERT_TRUE(notes && clipboard);
  ASSERT_LE(clipboard->maxX(), notes->minX());
  ASSERT_LT(notes->maxX(), separatorFrame(app).maxX());

  EXPECT_FALSE(app.curatorSafeToCollapse());
  EXPECT_FALSE(app.dodiRerManager()->hooks.safeToCollapse());
  EXPECT_THAT(app.ownIconsLeftOfSeparator(), ElementsAre("Clipboard", "Notes"));

  // Hidden, an item is no longer one of the icons on the bar.
  app.clipboardController()->statusItem()->setVisible(false);
  app.notesController()->statusItem()->setVisible(false);
  driver.runUntilIdle();
  EXPECT_THAT(labels(app.ownedButtonFrames()), Not(Contains("Clipboard")));
  EXPECT_THAT(ids(app.ownStatusItemsForRehome()), Not(Contains("Tarnfold.notes")));
  EXPECT_THAT(app.ownIconsLeftOfSeparator(), IsEmpty());
  EXPECT_TRUE(app.curatorSafeToCollapse());
}

// On macOS 27 the separator is not used: a classic hide is never safe and no icon is named,
// even one standing where the separator would be.
TEST_F(AppDelegateDodiRerTest, OnMacOS27AClassicHideIsNeverSafe) {
  AppDelegate& app = launchOn27();
  dragTo(*app.clipboardController()->statusItem(), 1000);
  EXPECT_FALSE(app.curatorSafeToCollapse());
  EXPECT_FALSE(app.dodiRerManager()->hooks.safeToCollapse());
  EXPECT_THAT(app.ownIconsLeftOfSeparator(), IsEmpty());
}

// Without an own button to compare, a classic hide is not proven safe; without a manager there
// is no separator, and the other items are still listed.
TEST_F(AppDelegateDodiRerTest, NoOwnButtonOrNoManagerAnswersNotSafe) {
  AppDelegate& app = launchOn15();
  for (const auto& own : app.ownStatusItemsForRehome()) platform::StatusBar::system().removeStatusItem(*own.item);
  driver.runUntilIdle();
  ASSERT_THAT(app.ownedButtonFrames(), IsEmpty());
  EXPECT_FALSE(app.curatorSafeToCollapse());
  EXPECT_FALSE(app.curatorOwnIconsEaten());
  EXPECT_THAT(app.ownIconsLeftOfSeparator(), IsEmpty());
}

TEST_F(AppDelegateDodiRerTest, WithoutAManagerOnlyTheFeatureItemsAreOurs) {
  AppDelegate& app = launchOn15();
  app.setDodiRerManagerForTesting(nullptr);
  driver.runUntilIdle();
  EXPECT_FALSE(app.curatorSafeToCollapse());
  EXPECT_THAT(app.ownIconsLeftOfSeparator(), IsEmpty());
  const auto items = ids(app.ownStatusItemsForRehome());
  EXPECT_THAT(items, Contains("Tarnfold.clipboard"));
  EXPECT_THAT(items, Not(Contains("DodiRerManager.control")));
  EXPECT_THAT(labels(app.ownedButtonFrames()), Not(Contains("the ‹ control")));
}

// Both lists follow their fixed orders, whatever the order on the bar; the manager's showing
// set is the list's identifiers.
TEST_F(AppDelegateDodiRerTest, OwnItemsAndButtonsAreListedInTheirFixedOrders) {
  AppDelegate& app = launchOn15();
  // Clipboard is dragged to the far right, so the bar's order is not the list's.
  dragTo(*app.clipboardController()->statusItem(), separatorFrame(app).maxX() + 600);

  const std::vector<std::string> idOrder{"DodiRerManager.control", "Tarnfold.hub",       "Tarnfold.folders",
                                         "Tarnfold.apps",          "Tarnfold.gmail",     "Tarnfold.clipboard",
                                         "Tarnfold.notes",         "Tarnfold.usage"};
  const std::vector<std::string> labelOrder{"Folders", "Apps",          "Mail",   "Clipboard",
                                            "Notes",   "Usage",         "the ‹ control", "the hub"};
  const auto isInOrder = [](const std::vector<std::string>& listed, const std::vector<std::string>& order) {
    std::size_t at = 0;
    for (const auto& name : listed) {
      while (at < order.size() && order[at] != name) ++at;
      if (at == order.size()) return false;
    }
    return true;
  };
  const auto items = ids(app.ownStatusItemsForRehome());
  const auto buttons = labels(app.ownedButtonFrames());
  EXPECT_TRUE(isInOrder(items, idOrder)) << ::testing::PrintToString(items);
  EXPECT_TRUE(isInOrder(buttons, labelOrder)) << ::testing::PrintToString(buttons);
  EXPECT_THAT(items, Contains("DodiRerManager.control"));
  EXPECT_THAT(items, Contains("Tarnfold.clipboard"));
  EXPECT_THAT(buttons, Contains("the ‹ control"));
  EXPECT_EQ(app.dodiRerManager()->hooks.ownItemsShowing(), std::set<std::string>(items.begin(), items.end()));
  for (const auto& button : app.ownedButtonFrames()) {
    SCOPED_TRACE(button.label);
    EXPECT_EQ(button.frame, *frameOf(*button.button->statusItem()));
  }
}

// An item too wide for the bar is put off the screen's left edge, and is eaten there whether or
// not the display has a notch.
class AppDelegateEatenIconTest : public AppDelegateDodiRerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppDelegateEatenIconTest, AnItemPushedOffTheLeftEdgeIsEaten) {
  if (GetParam()) driver.setNotch(1, 180, 33);
  AppDelegate& app = launchOn15();
  EXPECT_FALSE(app.curatorOwnIconsEaten());
  EXPECT_FALSE(app.dodiRerManager()->hooks.ownIconsEaten());

  platform::StatusItem& notes = *app.notesController()->statusItem();
  notes.setLength(platform::Screens::all().front().frame.width());
  driver.runUntilIdle();
  const auto frame = frameOf(notes);
  ASSERT_TRUE(frame);
  ASSERT_LT(frame->minX(), 0);
  EXPECT_TRUE(app.curatorOwnIconsEaten());
  EXPECT_TRUE(app.dodiRerManager()->hooks.ownIconsEaten());
}

INSTANTIATE_TEST_SUITE_P(NotchedOrNot, AppDelegateEatenIconTest, ::testing::Bool());

// Making room shrinks every own item but the chevron and remembers each length once; the room
// is given back only to items still at length 0.
TEST_F(AppDelegateDodiRerTest, ShrinkingForAPileItemSparesTheChevronAndGivesBackOnlyUntouchedItems) {
  AppDelegate& app = launchOn27();
  platform::StatusItem& chevron = *app.dodiRerManager()->controlItem;
  platform::StatusItem& clipboard = *app.clipboardController()->statusItem();
  platform::StatusItem& notes = *app.notesController()->statusItem();
  const double chevronLength = chevron.length();
  const double notesLength = notes.length();
  ASSERT_NE(notesLength, 0);
  std::map<std::string, double> before;
  for (const auto& own : app.ownStatusItemsForRehome()) before[own.id] = own.item->length();

  EXPECT_TRUE(app.dodiRerManager()->hooks.shrinkOwnIcons(true));
  EXPECT_EQ(chevron.length(), chevronLength);
  for (const auto& own : app.ownStatusItemsForRehome()) {
    if (own.id != "DodiRerManager.control") {
      EXPECT_EQ(own.item->length(), 0) << own.id;
    }
  }
  const std::size_t remembered = app.pileRoomShrink().lengthsBefore().size();
  EXPECT_EQ(remembered, before.size() - 1);

  // A second shrink while shrunk remembers nothing new, even a length changed meanwhile.
  clipboard.setLength(30);
  EXPECT_TRUE(app.shrinkOwnIconsForPileItem(true));
  EXPECT_EQ(app.pileRoomShrink().lengthsBefore().size(), remembered);
  EXPECT_EQ(clipboard.length(), 30);

  EXPECT_TRUE(app.dodiRerManager()->hooks.shrinkOwnIcons(false));
  EXPECT_THAT(app.pileRoomShrink().lengthsBefore(), IsEmpty());
  EXPECT_EQ(clipboard.length(), 30);  // resized while shrunk: left alone
  EXPECT_EQ(notes.length(), notesLength);
  for (const auto& own : app.ownStatusItemsForRehome()) {
    if (own.id != "Tarnfold.clipboard") {
      EXPECT_EQ(own.item->length(), before[own.id]) << own.id;
    }
  }
  // Nothing shrunk: a give-back still answers true.
  EXPECT_TRUE(app.shrinkOwnIconsForPileItem(false));
}

// An item switched off while shrunk is gone from the bar; the give-back passes it by.
TEST_F(AppDelegateDodiRerTest, AnItemSwitchedOffWhileShrunkIsPassedByOnTheGiveBack) {
  AppDelegate& app = launchOn27();
  const double notesLength = app.notesController()->statusItem()->length();
  ASSERT_TRUE(app.shrinkOwnIconsForPileItem(true));
  set("settings.clipboardEnabled", false);
  settings().onFeaturesChange();
  ASSERT_EQ(app.clipboardController(), nullptr);
  EXPECT_TRUE(app.shrinkOwnIconsForPileItem(false));
  EXPECT_EQ(app.notesController()->statusItem()->length(), notesLength);
}

// With only the chevron, there is nothing to shrink.
TEST_F(AppDelegateDodiRerTest, OnlyTheChevronLeavesNothingToShrink) {
  AppDelegate& app = launchOn27();
  for (const auto& own : app.ownStatusItemsForRehome()) {
    if (own.id != "DodiRerManager.control") own.item->setVisible(false);
  }
  EXPECT_FALSE(app.shrinkOwnIconsForPileItem(true));
  EXPECT_THAT(app.pileRoomShrink().lengthsBefore(), IsEmpty());
}

// The Hide command lets every kind of notice show again, and asks the delegate first whether it
// arranges our icons instead; without trust it does not.
TEST_F(AppDelegateDodiRerTest, TheHideCommandClearsTheShownNoticesAndAsksForAnArrangement) {
  AppDelegate& app = launchOn27();
  app.hideNotices().setShownKindsForTesting({"coverRefused", "photoHideNeedsGrant"});
  app.hideNotices().setScreenRecordingNoticeShownForTesting(true);
  app.dodiRerManager()->hooks.onHidePressed();
  EXPECT_THAT(app.hideNotices().shownKinds(), IsEmpty());
  EXPECT_FALSE(app.hideNotices().screenRecordingNoticeShown());

  EXPECT_FALSE(app.dodiRerManager()->hooks.arrangeBeforeFirstHide());
  EXPECT_FALSE(app.firstArrange().firstHideArrangedThisRun());
}

}  // namespace
}  // namespace testsupport
