/*
 * Checks the hub and its neighbours from settings to click: which rows the feature switches put in
 * the hub, what a picked row does, where the strip is first placed, and what the settings window
 * and the welcome get from the delegate. Tests use launch() when start-up matters and make() when
 * a single step is called by hand. After launch() the simulated clock has to advance before
 * dodiRerHub() returns the hub, because the item is formed later. Outcomes are read from the
 * panels, the stored defaults and the simulated shell's record of what happened.
 */
#include "tests/launch/AppDelegateFixture.h"

#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardPanelController.h"
#include "launch/hub/HubContents.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/switches/StatusItemSlots.h"
#include "launchers/AppsPanelController.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/sim/Driver.h"
#include "platform/sim/ShellWorld.h"
#include "settings/SettingsWindowController.h"
#include "settings/WelcomePresenter.h"
#include "usage/UsageTrackerController.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;
using ::testing::IsEmpty;

namespace testsupport {
namespace {

// Reduces rows to their ids in list order, so a matcher such as ElementsAre checks both the set of
// rows and their sequence.
std::vector<std::string> idsOf(const std::vector<RowsPanelRow>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  return ids;
}

std::vector<std::string> idsOf(const std::vector<HubFeatureRow>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  return ids;
}

// The id doubles as the title, and the kind is a plain action, so dispatch has nothing but the id
// to tell one such row from another. The initialiser is positional and depends on the field order
// of RowsPanelRow.
RowsPanelRow actionRow(const std::string& id) { return RowsPanelRow{id, id, {}, false, false, false, false, {}, {}, RowsPanelRowKind::action()}; }

TEST_F(AppDelegateTest, WithNothingInTheHubThereAreNoFeatureRowsAndNoHubItem) {
  AppDelegate& app = launch();
  EXPECT_THAT(app.hubContents().featureRows(), IsEmpty());
  EXPECT_THAT(app.hubContents().entries(), IsEmpty());
  EXPECT_EQ(app.dodiRerHub(), nullptr);
  // The fixed rows are offered even without a hub, and no separator leads them because there are
  // no features to divide them from.
  EXPECT_THAT(idsOf(app.hubRows()), ElementsAre("rows.settings", "rows.updates", "rows.quit"));
}

TEST_F(AppDelegateTest, TheHubListsSearchFirstThenItsFeaturesInHubOrder) {
  set("settings.clipboardInHub", true);
  set("settings.appsInHub", true);
  set("settings.gmailInHub", true);
  set("settings.mailEnabled", false);  // in the hub, but no controller: no row
  AppDelegate& app = launch();
  driver.advance(0.2);  // the hub forms in the placement's second phase
  // The order is the hub's own: clipboard was switched on before apps above, yet apps comes first.
  EXPECT_THAT(idsOf(app.hubContents().featureRows()), ElementsAre("search", "apps", "clipboard"));
  EXPECT_EQ(app.hubContents().entries().size(), 3u);
  EXPECT_THAT(idsOf(app.hubRows()),
              ElementsAre("search", "apps", "clipboard", "rows.separator", "rows.settings", "rows.updates", "rows.quit"));
  EXPECT_EQ(app.hubContents().featureRows()[2].title, "Clipboard");
  EXPECT_EQ(app.hubContents().featureRows()[2].iconKey, "list.clipboard");
  EXPECT_THAT(ownItemsOnBar(), Contains(StatusItemPositions::liveName("Tarnfold.hub")));

  // Search alone never makes a hub.
  set("settings.clipboardInHub", false);
  set("settings.appsInHub", false);
  // Both remaining features have left the hub, so the list must drop from three rows to none, not
  // to a single search row.
  app.rebuildHub();
  EXPECT_THAT(app.hubContents().featureRows(), IsEmpty());
}

TEST_F(AppDelegateTest, PickedHubRowsAreDispatchedByKindOrId) {
  set("settings.clipboardInHub", true);
  set("settings.appsInHub", true);
  AppDelegate& app = launch();
  driver.advance(0.2);
  // Read after the advance, since the hub is dereferenced here. The button is kept to prove that
  // the apps panel hangs from the hub and not from an item of its own.
  platform::View* hubButton = app.dodiRerHub()->statusItem->button();

  app.dispatchHubRow(actionRow("apps"));
  ASSERT_TRUE(app.panels().appsPanel().shown);
  EXPECT_EQ(app.panels().appsPanel().anchorButton.get(), hubButton);
  // No folder is current, so the panel opened from the hub starts at its top level.
  EXPECT_EQ(app.panels().appsPanel().currentFolder, std::nullopt);
  // The same row dispatched again closes the panel, so dispatch toggles rather than just opens.
  app.dispatchHubRow(actionRow("apps"));
  EXPECT_FALSE(app.panels().appsPanel().shown);

  app.dispatchHubRow(actionRow("clipboard"));
  EXPECT_TRUE(app.clipboardController()->panel().shown);
  // An id that no feature claims must be ignored. There is nothing to expect afterwards; the step
  // passes if the dispatch returns and the later ones still work.
  app.dispatchHubRow(actionRow("nothing.here"));

  // From here the kind decides, not the id: the link row's id is just "link", and the address that
  // gets opened travels inside its kind.
  app.dispatchHubRow(RowsPanelRow::checkForUpdates());
  EXPECT_EQ(sim::ShellWorld::shared().updateChecks, 1);
  app.dispatchHubRow(RowsPanelRow{"link", "Link", {}, false, false, false, false, {}, {},
                                  RowsPanelRowKind::link("https://example.com/help")});
  EXPECT_TRUE(happened("open url https://example.com/help"));
  app.dispatchHubRow(RowsPanelRow::settings());
  // The delegate hands out a weak reference, so it is locked and checked before use; it would be
  // null if no window were alive.
  auto settingsWindow = app.settingsWindow().lock();
  ASSERT_NE(settingsWindow, nullptr);
  EXPECT_EQ(settingsWindow->selectedTab(), PreferencesTab::dodiRer);

  // A hidden hub item turns feature rows into no-ops; Quit still works.
  app.dodiRerHub()->statusItem->setVisible(false);
  app.dispatchHubRow(actionRow("apps"));
  // The panel was already closed by the second dispatch above, so a true value here could come
  // only from this last one.
  EXPECT_FALSE(app.panels().appsPanel().shown);
  app.dispatchHubRow(RowsPanelRow::quit());
  EXPECT_TRUE(happened("terminate"));
}

TEST_F(AppDelegateTest, AClickOnTheHubTogglesItsDropDown) {
  set("settings.notesInHub", true);
  AppDelegate& app = launch();
  driver.advance(0.2);
  ASSERT_NE(app.dodiRerHub(), nullptr);
  app.dodiRerHub()->statusItem->button()->performClick();
  EXPECT_TRUE(app.panels().rowsPanel().shown);
  EXPECT_THAT(idsOf(app.panels().rowsPanel().currentRows()), Contains("notes"));
  app.dodiRerHub()->statusItem->button()->performClick();
  EXPECT_FALSE(app.panels().rowsPanel().shown);
  // Hover opening is off by default. The next check flips the setting without rebuilding the hub,
  // so the panel has to read it at the time of the question. Quit stays excluded even then, so
  // passing over it with the pointer cannot end the app.
  EXPECT_FALSE(app.panels().rowsPanel().hoverOpensRow(actionRow("notes")));
  set("settings.hubRowsOpenOnHover", true);
  EXPECT_TRUE(app.panels().rowsPanel().hoverOpensRow(actionRow("notes")));
  EXPECT_FALSE(app.panels().rowsPanel().hoverOpensRow(RowsPanelRow::quit()));
}

TEST_F(AppDelegateTest, TheAppsAndFoldersCommandDropDownsOpenTheirPanesOrQuit) {
  AppDelegate& app = make();
  // The provider and the selection callback are called directly, so the panel needs no anchor and
  // never has to be shown.
  ASSERT_THAT(idsOf(app.panels().appsCommandPanel().rowsProvider()), Contains("apps.settings"));
  app.panels().appsCommandPanel().onSelect(actionRow("apps.settings"));
  EXPECT_EQ(app.settingsWindow().lock()->selectedTab(), PreferencesTab::apps);
  app.panels().foldersCommandPanel().onSelect(actionRow("folders.settings"));
  EXPECT_EQ(app.settingsWindow().lock()->selectedTab(), PreferencesTab::folders);
  // Neither settings row may fall through to quitting; this has to be checked before the Quit row
  // below records its own "terminate".
  EXPECT_FALSE(happened("terminate"));
  app.panels().foldersCommandPanel().onSelect(RowsPanelRow::quit());
  EXPECT_TRUE(happened("terminate"));
}

// One stored state and the strip position expected from it. An empty optional means that nothing
// is stored, which differs from a stored 0. The fields follow the order in which the sources win:
// the strip's own key, the saved apps offset, the saved folders offset, then the hub.
struct SeedCase {
  const char* name;
  std::optional<double> stripKey;  // already stored under the strip's key
  std::optional<double> savedApps;
  std::optional<double> savedFolders;
  std::optional<double> hubKey;
  std::optional<double> savedHub;
  double seeded;
};

class StripSeedTest : public AppDelegateTest, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(StripSeedTest, SeedsTheStripBeforeItIsMade) {
  const SeedCase& c = GetParam();
  // The delegate must exist before the values are stored, because the saved offsets go into its
  // slots; seeding is then called by hand once everything is in place.
  AppDelegate& app = make();
  const std::string stripKey = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName("Tarnfold.strip"));
  const std::string hubKey = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName("Tarnfold.hub"));
  // Tests whether a value is present, not whether it is nonzero, so the first case really writes 0
  // and expects seeding to leave it alone.
  if (c.stripKey) set(stripKey, *c.stripKey);
  if (c.savedApps) app.slots().setSavedOffsetForTesting("Tarnfold.apps", *c.savedApps);
  if (c.savedFolders) app.slots().setSavedOffsetForTesting("Tarnfold.folders", *c.savedFolders);
  if (c.hubKey) set(hubKey, *c.hubKey);
  if (c.savedHub) app.slots().setSavedOffsetForTesting("Tarnfold.hub", *c.savedHub);
  app.seedStripSlot();
  EXPECT_EQ(defaults().real(stripKey), c.seeded);
}

// Beside the hub means 28 less than its position: 300 gives 272, and a saved 100 gives 72. A hub
// at 20 would give -8, which is raised to 1. A hub key of 0 does not count as a position, and it
// also keeps the saved 50 from being used (that would give 22), so the result is the fallback 610.
INSTANTIATE_TEST_SUITE_P(
    Seeds, StripSeedTest,
    ::testing::Values(SeedCase{"placedByUserEvenAtZero", 0.0, 140.0, std::nullopt, 300.0, std::nullopt, 0},
                      SeedCase{"savedApps", std::nullopt, 140.0, 90.0, 300.0, std::nullopt, 140},
                      SeedCase{"savedFolders", std::nullopt, std::nullopt, 90.0, 300.0, std::nullopt, 90},
                      SeedCase{"besideTheHub", std::nullopt, std::nullopt, std::nullopt, 300.0, std::nullopt, 272},
                      SeedCase{"hubTooFarRight", std::nullopt, std::nullopt, std::nullopt, 20.0, std::nullopt, 1},
                      SeedCase{"savedHub", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 100.0, 72},
                      SeedCase{"hubAtZero", std::nullopt, std::nullopt, std::nullopt, 0.0, 50.0, 610}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, StripSlotClicksToggleTheLauncherOrItsCommandsWithoutSwallowingASwitch) {
  AppDelegate& app = launch();
  DodiRerStripItem& strip = app.ensureDodiRerStrip();
  ASSERT_TRUE(strip.item->isVisible());
  EXPECT_THAT(ownItemsOnBar(), Contains(StatusItemPositions::liveName("Tarnfold.strip")));
  const auto appsSlot = strip.anchorRect("apps");
  ASSERT_TRUE(appsSlot.has_value());
  // Slot rectangles count y upwards while posted clicks count it downwards, so y is flipped
  // against the first screen's height: on a screen 900 high, a slot centred at 888 is clicked at
  // 12.
  const auto displayHeight = platform::Screens::all().front().frame.height();
  // The slot's centre in global space (top-left, y down).
  const platform::Point click{appsSlot->midX(), displayHeight - appsSlot->midY()};

  RowsPanelController& commands = app.panels().appsCommandPanel();
  driver.postClick(click, sim::MouseButton::right);
  ASSERT_TRUE(commands.shown);
  EXPECT_EQ(commands.anchorRect, appsSlot);
  driver.postClick(click, sim::MouseButton::right);
  EXPECT_FALSE(commands.shown);

  // Opens the commands again so that the left click below arrives while they are showing. That one
  // click has to do two things: close the commands and open the apps panel.
  driver.postClick(click, sim::MouseButton::right);
  ASSERT_TRUE(commands.shown);
  driver.postClick(click, sim::MouseButton::left);  // dismisses the commands, opens the apps panel
  EXPECT_FALSE(commands.shown);
  EXPECT_TRUE(app.panels().appsPanel().shown);
  EXPECT_EQ(app.panels().appsPanel().anchorRect, appsSlot);
  driver.postClick(click, sim::MouseButton::right);
  EXPECT_TRUE(commands.shown);

  // Control-click on the Folders slot is a secondary click.
  const auto foldersSlot = strip.anchorRect("folders");
  ASSERT_TRUE(foldersSlot.has_value());
  // No event is posted here; the slot's handler is called directly, and its second argument marks
  // the click as secondary.
  app.stripSlotClicked("folders", true);
  EXPECT_TRUE(app.panels().foldersCommandPanel().shown);
}

TEST_F(AppDelegateTest, OneSettingsWindowShowsTheLastAskedPaneWithFallbacksForMissingFeatures) {
  set("settings.mailEnabled", false);
  set("settings.usageTrackerEnabled", false);
  set("settings.codexTrackerEnabled", false);
  AppDelegate& app = make();
  // With mail and both trackers switched off, the toggles leave no accounts and no usage
  // providers, so the window's callbacks below have to answer with their fallbacks.
  app.applyFeatureToggles();
  app.openSettings(PreferencesTab::clipboard);
  auto first = app.settingsWindow().lock();
  app.openSettings(PreferencesTab::notes);
  // Same object, not just an equal one: asking for another pane switches the tab of the open
  // window instead of making a second window.
  ASSERT_EQ(app.settingsWindow().lock(), first);
  EXPECT_EQ(first->selectedTab(), PreferencesTab::notes);
  EXPECT_NE(windowTitled("Quorvel Settings"), nullptr);

  const auto& arguments = first->arguments();
  EXPECT_THAT(arguments.sendAccounts, IsEmpty());
  EXPECT_THAT(arguments.accountsProvider(), IsEmpty());
  // Nothing is expected of this call beyond returning when there is no mail feature to add an
  // account to.
  arguments.addAccount();
  EXPECT_EQ(arguments.dodiRerPreview().badgeText, "AI");
  EXPECT_THAT(arguments.usageProviders(), IsEmpty());
  EXPECT_EQ(arguments.hubPlacement(), app.hubPlacementStatus());
  EXPECT_TRUE(arguments.updaterAutoCheck());  // no updater yet

  bool filled = false;
  // The flag starts false and is set inside the callback, so it proves both that the answer
  // arrived and that the list was empty.
  arguments.notesProvider([&](std::vector<NotePick> picks) { filled = picks.empty(); });
  // The notes come from one list read, which first waits for Notes to start.
  platform::RunLoop::main().advance(5);
  EXPECT_TRUE(filled);

  arguments.onShowWelcome();
  EXPECT_NE(app.welcomePresenter(), nullptr);
}

TEST_F(AppDelegateTest, TheWelcomeEnablesUsageOnlyWhenItIsOff) {
  AppDelegate& app = make();
  int usageChanges = 0;
  settings().onUsageChange = [&] { ++usageChanges; };
  app.presentWelcome();
  app.welcomePresenter()->enableUsage();
  // Enabling what is already enabled must not announce a change. Once the setting is off, the
  // switch-off and the call together count as exactly one.
  EXPECT_EQ(usageChanges, 0);  // on by default
  set("settings.usageTrackerEnabled", false);
  app.welcomePresenter()->enableUsage();
  EXPECT_EQ(usageChanges, 1);
  EXPECT_EQ(defaults().boolean("settings.usageTrackerEnabled"), true);
  EXPECT_EQ(app.welcomePresenter()->usageGauge(), std::nullopt);
}

// Start-up builds the hub's contents after the feature switches, again when the usage
// tracker is first wanted, and once more after quick search exists; it ends with the rows and
// the bar's own items the settings ask for.
struct StartUpHubCase {
  const char* name;
  std::vector<std::pair<std::string, bool>> flags;
  std::vector<std::string> rows;
  std::vector<std::string> bar;
  // Number of times the hub's contents are built during start-up. It falls to 2 when no tracker is
  // wanted, because the middle build is then skipped.
  int rebuilds = 3;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const StartUpHubCase& c, std::ostream* out) { *out << c.name; }

class AppDelegateStartUpHubTest : public AppDelegateTest, public ::testing::WithParamInterface<StartUpHubCase> {};

TEST_P(AppDelegateStartUpHubTest, BuildsTheHubAtEachStartUpStep) {
  const StartUpHubCase& c = GetParam();
  for (const auto& [key, on] : c.flags) set(key, on);
  AppDelegate& app = launch();
  driver.advance(0.2);
  EXPECT_EQ(app.hubContents().rebuildsForTesting(), c.rebuilds);
  EXPECT_THAT(idsOf(app.hubContents().featureRows()), ElementsAreArray(c.rows));
  // The row count fixes three more things: there are as many entries as rows, as many actions as
  // rows, and a hub item exists exactly when there is at least one row.
  EXPECT_EQ(app.hubContents().entries().size(), c.rows.size());
  EXPECT_EQ(app.hubContents().actionsByID().size(), c.rows.size());
  EXPECT_EQ(app.dodiRerHub() != nullptr, !c.rows.empty());
  EXPECT_THAT(featureItemsOnBar(), ElementsAreArray(c.bar));
  EXPECT_THAT(ownItemsOnBar(), IsSupersetOf({"DodiRerManager.control", "DodiRerManager.separator"}));
  // The two extra items are the control and the separator. With nothing in the hub that makes 6 +
  // 2 = 8; with usage alone, the hub replaces one item and the total is still 8.
  EXPECT_EQ(ownItemsOnBar().size(), c.bar.size() + 2);
}

// The own items right to left, as start-up leaves them: the features in the hub are off the
// bar and the hub stands in their stead.
const std::vector<std::string> kFeatureItems = {"Tarnfold.usage",  "Tarnfold.notes", "Tarnfold.clipboard",
                                                "Tarnfold.gmail",  "Tarnfold.apps",  "Tarnfold.folders"};
// Puts the hub first and keeps the remaining features in their bar order. For usage alone this
// gives hub, notes, clipboard, gmail, apps, folders.
std::vector<std::string> withHubFor(const std::vector<std::string>& inHub) {
  std::vector<std::string> items{"Tarnfold.hub"};
  for (const auto& item : kFeatureItems) {
    if (std::ranges::find(inHub, item) == inHub.end()) items.push_back(item);
  }
  return items;
}

// With quick search switched off, a single feature still forms a hub, just without the search row.
// In the last case usage is assigned to the hub but both trackers are off: it gets no row, so no
// hub forms, and the bar list starts at the second feature item because usage has none there
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppDelegateStartUpHubTest,
    ::testing::Values(
        StartUpHubCase{"NothingInTheHub", {}, {}, kFeatureItems},
        StartUpHubCase{"FeaturesAndUsage",
                       {{"settings.clipboardInHub", true}, {"settings.appsInHub", true}, {"settings.usageInHub", true}},
                       {"search", "apps", "clipboard", "usage"},
                       withHubFor({"Tarnfold.clipboard", "Tarnfold.apps", "Tarnfold.usage"})},
        // Usage alone: the tracker is made after the other features, and the hub still forms.
        StartUpHubCase{"OnlyUsage", {{"settings.usageInHub", true}}, {"search", "usage"}, withHubFor({"Tarnfold.usage"})},
        StartUpHubCase{"SearchSwitchedOff",
                       {{"settings.notesInHub", true}, {"settings.quickSearchHotkeyEnabled", false}},
                       {"notes"},
                       withHubFor({"Tarnfold.notes"})},
        StartUpHubCase{"UsageInTheHubButNotWanted",
                       {{"settings.usageInHub", true},
                        {"settings.usageTrackerEnabled", false},
                        {"settings.codexTrackerEnabled", false}},
                       {},
                       {kFeatureItems.begin() + 1, kFeatureItems.end()},
                       2}),
    [](const ::testing::TestParamInfo<StartUpHubCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testsupport
