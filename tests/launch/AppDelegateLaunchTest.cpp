/*
 * Starts an app delegate on simulated platform state and checks what it leaves behind: stored
 * defaults, items on the bar, windows, the activation policy and recorded events. Tests that use
 * launch() go through the launch sequence, while those that use make() call the delegate's methods
 * themselves. The bundle, the mounted volume and the stored welcome mark are set before launch()
 * because the welcome gate reads them during it. Work queued for a later turn shows up once the
 * driver has run until idle, so several tests check the same state before and after that point.
 */
#include "tests/launch/AppDelegateFixture.h"

#include "app/StatusItemPositions.h"
#include "expansion/TextExpansionController.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/ShellWorld.h"
#include "settings/SettingsWindowController.h"
#include "settings/WelcomePresenter.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;

namespace testsupport {
namespace {

// The welcome counts as not yet shown while this key has no value. Once it has been presented the
// key holds the string "1", which is also what the gate test stores to stand for an earlier
// showing.
constexpr const char* kWelcomeKey = "settings.onboardingWelcomeShownForVersion";

// Checks state at two moments: straight after launch(), for what must be finished by then, and
// after the queue has run, for the welcome.
TEST_F(AppDelegateTest, LaunchOnAnEmptyHomeRunsTheWholeOrderAndStartsTheDefaultFeatures) {
  AppDelegate& app = launch();

  EXPECT_TRUE(logged("LAUNCH pid "));
  EXPECT_EQ(defaults().integer("NSInitialToolTipDelay"), 350);
  EXPECT_TRUE(sim::ShellWorld::shared().updaterStarted);
  EXPECT_EQ(app.welcomeGateDecision(), WelcomeFlow::GateDecision::present);
  // Every own slot got its seeded place before any item was made.
  for (const auto& seed : StatusItemPositions::seeds) {
    // The loop covers a table of seeds, so the autosave name is added to the failure text to tell
    // which one differs.
    EXPECT_EQ(defaults().real(StatusItemPositions::preferredPositionKey(std::string(seed.autosave))), seed.offset)
        << seed.autosave;
  }
  // Default features, right to left in their seeded places.
  std::vector<std::string> expected{"Tarnfold.notes", "Tarnfold.clipboard", "Tarnfold.gmail", "Tarnfold.apps",
                                    "Tarnfold.folders"};
  // The usage item depends on the settings, so the expected list is worked out here. The list runs
  // from right to left, and inserting at the front therefore expects it rightmost.
  if (settings().usageItemWanted()) expected.insert(expected.begin(), "Tarnfold.usage");
  EXPECT_THAT(featureItemsOnBar(), ElementsAreArray(expected));
  EXPECT_NE(app.quickSearchController(), nullptr);
  // The hide manager is made at launch with its chevron and separator.
  EXPECT_NE(app.dodiRerManager(), nullptr);
  EXPECT_THAT(ownItemsOnBar(), IsSupersetOf({"DodiRerManager.control", "DodiRerManager.separator"}));
  // The superset check above would let an unexpected extra item through. The count rules that out:
  // five features plus the chevron and separator make 7, or 8 with the usage item.
  EXPECT_EQ(ownItemsOnBar().size(), expected.size() + 2);
  ASSERT_NE(platform::MainMenu::current(), nullptr);

  // The welcome waits for a later turn of the main queue, and marks itself shown first.
  EXPECT_FALSE(defaults().string(kWelcomeKey).has_value());
  EXPECT_EQ(app.welcomePresenter(), nullptr);
  driver.runUntilIdle();
  EXPECT_EQ(defaults().string(kWelcomeKey), "1");
  ASSERT_NE(app.welcomePresenter(), nullptr);
  EXPECT_NE(windowTitled("Welcome To Quorvel"), nullptr);
  // The program counts as regular while the welcome window is open, which gives it a working main
  // menu.
  EXPECT_EQ(platform::SharedApplication::activationPolicy(), platform::ActivationPolicy::regular);
}

// One row of the gate table: where the bundle runs and what is stored go in, the decision and the
// visible outcome come out.
struct GateCase {
  const char* name;
  const char* bundlePath;
  // Without a value nothing is mounted; true mounts a read-only volume and false a writable one.
  std::optional<bool> volumeReadOnly;  // mounts /Volumes/Quorvel when set
  bool shownBefore;
  WelcomeFlow::GateDecision decision;
  // In the table this is true for exactly the rows that defer, a read-only disk image and a
  // translocated bundle.
  bool offersMove;
};

class WelcomeGateTest : public AppDelegateTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(WelcomeGateTest, DecidesFromTheStoredMarkAndWhereTheBundleRuns) {
  const GateCase& c = GetParam();
  // The bundle must be replaced before launch(), since the decision is already fixed when launch()
  // returns.
  platform::Bundle::setMainForTesting(platform::Bundle(c.bundlePath, "com.ovtek.Quorvel", "120", "quorvel"));
  if (c.volumeReadOnly) platform::Volumes::mountForTesting("/Volumes/Quorvel", *c.volumeReadOnly);
  if (c.shownBefore) set(kWelcomeKey, "1");

  AppDelegate& app = launch();
  EXPECT_EQ(app.welcomeGateDecision(), c.decision);
  driver.runUntilIdle();
  const bool presented = c.decision == WelcomeFlow::GateDecision::present;
  EXPECT_EQ(app.welcomePresenter() != nullptr, presented);
  // A deferred welcome leaves no mark, so a later launch from another place can still present it.
  // The mark exists afterwards if it was there before or the welcome was presented now.
  EXPECT_EQ(defaults().string(kWelcomeKey).has_value(), presented || c.shownBefore);
  EXPECT_EQ(happened("alert Move Quorvel to Your Applications Folder"), c.offersMove);
  EXPECT_FALSE(happened("terminate"));  // "Continue Anyway" keeps it running
}

// Neighbouring rows isolate one input: "shownBefore" differs from "applications" in the stored
// mark alone, and the two /Volumes rows share a path and differ in the read-only flag. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Gate, WelcomeGateTest,
    ::testing::Values(
        GateCase{"applications", "/Applications/Quorvel.app", std::nullopt, false, WelcomeFlow::GateDecision::present,
                 false},
        GateCase{"shownBefore", "/Applications/Quorvel.app", std::nullopt, true, WelcomeFlow::GateDecision::alreadyShown,
                 false},
        GateCase{"readOnlyDiskImage", "/Volumes/Quorvel/Quorvel.app", true, false,
                 WelcomeFlow::GateDecision::deferForTranslocation, true},
        GateCase{"writableVolume", "/Volumes/Quorvel/Quorvel.app", false, false, WelcomeFlow::GateDecision::present,
                 false},
        GateCase{"translocated", "/private/var/folders/x/AppTranslocation/ABC/d/Quorvel.app", std::nullopt, false,
                 WelcomeFlow::GateDecision::deferForTranslocation, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, ChoosingQuitInTheMoveOfferTerminates) {
  platform::Bundle::setMainForTesting(
      platform::Bundle("/private/var/folders/x/AppTranslocation/ABC/d/Quorvel.app", "com.ovtek.Quorvel", "1", "quorvel"));
  // The answer is queued before launch() so that it is waiting when the alert asks. With nothing
  // queued, as in the gate test, the program keeps running.
  sim::Desktop::shared().queueAlertAnswer(1);
  launch();
  driver.runUntilIdle();
  EXPECT_TRUE(happened("terminate"));
}

// The argument does not decide the outcome. Passing true still opens the settings while no titled
// window shows, and passing false leaves them alone once their window is visible.
TEST_F(AppDelegateTest, ReopenOpensSettingsOnlyWhileNoTitledWindowShows) {
  AppDelegate& app = make();
  EXPECT_FALSE(app.applicationShouldHandleReopen(true));
  auto settingsWindow = app.settingsWindow().lock();
  ASSERT_NE(settingsWindow, nullptr);
  EXPECT_EQ(settingsWindow->selectedTab(), PreferencesTab::general);
  EXPECT_TRUE(settingsWindow->window()->isVisible());

  // The first reopen chose the general tab, so finding notes still selected afterwards shows that
  // the second one did not open the settings anew.
  settingsWindow->select(PreferencesTab::notes);
  EXPECT_TRUE(app.applicationShouldHandleReopen(false));
  EXPECT_EQ(settingsWindow->selectedTab(), PreferencesTab::notes);
  EXPECT_EQ(app.settingsWindow().lock(), settingsWindow);
}

TEST_F(AppDelegateTest, MainMenuItemsWorkOnlyWhileAWindowMakesTheProgramRegular) {
  AppDelegate& app = make();
  app.installEditMenu();
  platform::Menu* appMenu = platform::MainMenu::current()->item(0)->submenu();
  ASSERT_NE(appMenu, nullptr);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < appMenu->numberOfItems(); ++i) titles.push_back(appMenu->item(i)->title());
  // The blank entries count as positions, which puts Quit at 4 and the hidden Close at 5 for the
  // checks below.
  EXPECT_THAT(titles, ElementsAre("About Quorvel", "", "Settings…", "", "Quit Quorvel", "Close"));
  EXPECT_TRUE(appMenu->item(5)->isHidden());

  // Accessory: the own items are disabled and Command-Q does nothing.
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  // The program is made active first, so the ignored key is due to the accessory policy and not to
  // another program being in front.
  driver.postKey(12, "q", platform::ModifierFlag::command);
  EXPECT_FALSE(happened("terminate"));
  EXPECT_FALSE(appMenu->item(4)->isEnabled());

  // A window makes the program regular: Command-, brings the settings forward, Command-W closes
  // the key window through the hidden item, Command-Q quits.
  app.openSettings(PreferencesTab::gmail);
  ASSERT_EQ(platform::SharedApplication::activationPolicy(), platform::ActivationPolicy::regular);
  auto settingsWindow = app.settingsWindow().lock();
  driver.postKey(43, ",", platform::ModifierFlag::command);
  // The settings were opened on gmail; Command-, must bring them forward without changing the tab.
  EXPECT_EQ(settingsWindow->selectedTab(), PreferencesTab::gmail);
  EXPECT_TRUE(settingsWindow->window()->isKeyWindow());
  driver.postKey(13, "w", platform::ModifierFlag::command);
  EXPECT_FALSE(settingsWindow->window()->isVisible());
  EXPECT_EQ(platform::SharedApplication::activationPolicy(), platform::ActivationPolicy::accessory);
  // The pointer from lock() shares ownership and would keep the old controller alive, so it is
  // dropped before the queue runs.
  settingsWindow.reset();  // closed and released: the next request builds a new window
  driver.runUntilIdle();
  app.openSettings(PreferencesTab::about);
  driver.postKey(12, "q", platform::ModifierFlag::command);
  EXPECT_TRUE(happened("terminate"));
}

TEST_F(AppDelegateTest, EditItemsAreOnWhileTheFirstResponderCanDoThem) {
  AppDelegate& app = make();
  app.installEditMenu();
  platform::Menu* edit = platform::MainMenu::current()->item(1)->submenu();
  ASSERT_NE(edit, nullptr);
  // No menu is really opened here, so the delegate's update is called by hand to refresh the
  // enabled states before they are read.
  const auto enabledTitles = [edit] {
    edit->delegate()->menuNeedsUpdate(*edit);
    std::vector<std::string> on;
    for (std::size_t i = 0; i < edit->numberOfItems(); ++i) {
      if (!edit->item(i)->isSeparatorItem() && edit->item(i)->isEnabled()) on.push_back(edit->item(i)->title());
    }
    return on;
  };
  EXPECT_TRUE(enabledTitles().empty()) << "no window, nothing to edit";

  platform::Window window(platform::Rect::make(100, 100, 300, 200), platform::WindowStyle::titled);
  auto& field = window.contentView()->addSubview(platform::TextField::field(""));
  window.makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  EXPECT_TRUE(enabledTitles().empty()) << "the window itself edits nothing";
  ASSERT_TRUE(window.makeFirstResponder(&field));
  driver.typeText("note");
  // Typing leaves a change to undo and text to select, but no selection to cut or copy and nothing
  // undone that could be redone.
  EXPECT_THAT(enabledTitles(), ElementsAre("Undo", "Select All"));
}

// A borderless panel that takes the keyboard, as the drop-down panels do.
class KeyablePanel : public platform::Panel {
 public:
  using Panel::Panel;
  // A borderless window in AppKit refuses key status by default; this override lets makeKey()
  // succeed for the test.
  bool canBecomeKey() const override { return true; }
};

TEST_F(AppDelegateTest, CommandWLeavesAKeyPanelWithoutACloseButtonOpen) {
  AppDelegate& app = make();
  app.installEditMenu();
  app.openSettings(PreferencesTab::general);
  auto settingsWindow = app.settingsWindow().lock();
  KeyablePanel panel(platform::Rect::make(10, 10, 200, 100), platform::WindowStyle::borderless);
  panel.orderFront();
  panel.makeKey();
  ASSERT_TRUE(panel.isKeyWindow());

  driver.postKey(13, "w", platform::ModifierFlag::command);
  EXPECT_TRUE(panel.isVisible());
  // The shortcut must not pass from the panel to the settings window behind it.
  EXPECT_TRUE(settingsWindow->window()->isVisible());
  EXPECT_EQ(platform::SharedApplication::activationPolicy(), platform::ActivationPolicy::regular);

  // The same key with the settings window in front closes it, which proves the shortcut was
  // working while the panel ignored it.
  settingsWindow->window()->makeKeyAndOrderFront();
  driver.postKey(13, "w", platform::ModifierFlag::command);
  EXPECT_FALSE(settingsWindow->window()->isVisible());
  panel.orderOut();
}

TEST_F(AppDelegateTest, BecomingActiveRestartsTextExpansionWhenOnAndTellsTheWelcome) {
  AppDelegate& app = launch();
  driver.runUntilIdle();
  ASSERT_NE(app.welcomePresenter(), nullptr);
  EXPECT_EQ(app.textExpansionController(), nullptr);
  set("settings.textExpansionEnabled", true);
  // The presenter may have been told of an activation already, so the test compares with this
  // count instead of with zero.
  const int told = app.welcomePresenter()->becameActiveCountForTesting();

  platform::NotificationCenter::shared().post(platform::SharedApplication::kDidBecomeActiveNotification);
  ASSERT_NE(app.textExpansionController(), nullptr);
  EXPECT_EQ(app.textExpansionController()->startsForTesting(), 1);
  EXPECT_EQ(app.welcomePresenter()->becameActiveCountForTesting(), told + 1);
  // Calling the method directly raises the count from 1 to 2, so an activation restarts expansion
  // that is already running.
  app.applicationDidBecomeActive();
  EXPECT_EQ(app.textExpansionController()->startsForTesting(), 2);
}

}  // namespace
}  // namespace testsupport
