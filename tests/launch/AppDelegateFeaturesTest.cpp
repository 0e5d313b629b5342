/*
 * Runs the app delegate against a simulated desktop and checks how its features respond to
 * settings changes, timers, system notifications, hot keys and quick search. A test usually stores
 * its settings and OS version first, builds the delegate, then invokes a settings callback or
 * posts a notification, and reads the outcome from the bar, the stored defaults, the diagnostics
 * log or the counters of the launch helpers. Time passes only as the driver advances it, so delays
 * are pinned by checking just before and just after they run out. Work put off to a later turn
 * shows up once the driver has run until idle.
 */
#include "tests/launch/AppDelegateFixture.h"

#include "app/StatusItemPositions.h"
#include "clipboard/ClipboardController.h"
#include "launch/diagnostics/DiagnosticRequests.h"
#include "launch/overflow/OverflowWatch.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/placement/StatusItemPlacement.h"
#include "launch/screens/ScreenChanges.h"
#include "launch/switches/StatusItemSlots.h"
#include "launchers/AppFolderStore.h"
#include "launchers/AppsPanelController.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/own-icons/DodiRerStripItem.h"
#include "notes/NotesController.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Spaces.h"
#include "platform/StatusButton.h"
#include "platform/Workspace.h"
#include "search/QuickSearchController.h"
#include "usage/UsageTrackerController.h"

#include <algorithm>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace testsupport {
namespace {

// Appended to home() as it stands, hence the leading slash; the paths given to writeFile have
// none.
constexpr const char* kDiagnosticsLog = "/Library/Logs/Quorvel-diag/cover.log";

// Surviving controllers are compared by pointer and by counter: the pointer shows that the
// controller was kept, the counter that it was not made to register or ask again.
TEST_F(AppDelegateTest, ASettingsChangeReappliesExactlyTheAffectedFeature) {
  AppDelegate& app = launch();
  ClipboardController* clipboard = app.clipboardController();
  NotesController* notes = app.notesController();
  ASSERT_NE(clipboard, nullptr);
  ASSERT_NE(notes, nullptr);
  // Launching has already done some of this work, so the counts are taken as baselines and only
  // the differences are checked, not absolute values.
  const int clipboardInstalls = clipboard->hotKeyInstallsForTesting();
  const int notesInstalls = notes->hotKeyInstallsForTesting();
  const auto searchRequests = app.quickSearchController()->requestCountForTesting();
  const auto placements = app.placement().generation();

  // The clipboard hot key: only that hot key is registered again.
  settings().onClipboardHotKeyChange();
  EXPECT_EQ(clipboard->hotKeyInstallsForTesting(), clipboardInstalls + 1);
  EXPECT_EQ(notes->hotKeyInstallsForTesting(), notesInstalls);
  EXPECT_EQ(app.quickSearchController()->requestCountForTesting(), searchRequests);

  // Switching the clipboard off drops only the clipboard; the hub and placement follow.
  set("settings.clipboardEnabled", false);
  settings().onFeaturesChange();
  EXPECT_EQ(app.clipboardController(), nullptr);
  EXPECT_EQ(app.notesController(), notes);
  EXPECT_THAT(ownItemsOnBar(), Not(Contains("Tarnfold.clipboard")));
  // One switch costs exactly one new placement, however many items stay on the bar.
  EXPECT_EQ(app.placement().generation(), placements + 1);

  // Applying the same switches again creates and removes nothing.
  const platform::StatusItem* apps = app.appsItem();
  settings().onFeaturesChange();
  EXPECT_EQ(app.appsItem(), apps);
  EXPECT_EQ(app.notesController(), notes);
  EXPECT_EQ(app.clipboardController(), nullptr);
}

TEST_F(AppDelegateTest, ASwitchedOffItemComesBackWhereTheUserPutIt) {
  AppDelegate& app = launch();
  // The user's place for an item lives in the defaults under a key derived from the item's live
  // name. The test follows both that stored number and the frame on the bar, and compares each
  // only with its own kind.
  const std::string key = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName("Tarnfold.clipboard"));
  ASSERT_TRUE(driver.commandDrag(app.clipboardController()->statusItem()->barId(), 700));
  const auto moved = frameOnBar("Tarnfold.clipboard");
  const auto place = defaults().real(key);
  ASSERT_TRUE(moved && place);

  set("settings.clipboardEnabled", false);
  settings().onFeaturesChange();
  // The place has to be captured while the item is being switched off. Once the key is removed
  // below, this saved offset is the only copy left to restore from.
  EXPECT_EQ(app.slots().savedOffsets().at("Tarnfold.clipboard"), *place);
  defaults().remove(key);  // the system forgets a removed item's place

  set("settings.clipboardEnabled", true);
  settings().onFeaturesChange();
  // Switching the item on again writes the captured place back to the defaults, and the item then
  // lands at the same left edge as after the drag.
  EXPECT_EQ(defaults().real(key), *place);
  const auto back = frameOnBar("Tarnfold.clipboard");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->minX(), moved->minX());

  // While the system still holds a place, a captured one never overwrites it.
  app.slots().setSavedOffsetForTesting("Tarnfold.clipboard", 12);
  app.restoreSlot("Tarnfold.clipboard");
  EXPECT_EQ(defaults().real(key), *place);
}

// Both tracker switches are off at first, because either of them could make the usage item wanted.
// The controller is created at the first apply that wants it; later applies only change whether it
// is active, so its pointer stays the same.
TEST_F(AppDelegateTest, TheUsageTrackerIsMadeOnceWantedAndThenOnlyMadeInactive) {
  set("settings.usageTrackerEnabled", false);
  set("settings.codexTrackerEnabled", false);
  AppDelegate& app = make();
  ASSERT_FALSE(settings().usageItemWanted());
  app.applyUsageTracker();
  EXPECT_EQ(app.usageTracker(), nullptr);

  set("settings.usageTrackerEnabled", true);
  app.applyUsageTracker();
  ASSERT_NE(app.usageTracker(), nullptr);
  EXPECT_TRUE(app.usageTracker()->isActive());
  EXPECT_TRUE(app.usageTrackerActive());
  EXPECT_THAT(ownItemsOnBar(), Contains("Tarnfold.usage"));
  usage::UsageTrackerController* tracker = app.usageTracker();

  set("settings.usageTrackerEnabled", false);
  app.applyUsageTracker();
  EXPECT_EQ(app.usageTracker(), tracker);
  EXPECT_FALSE(tracker->isActive());
  EXPECT_FALSE(app.usageTrackerActive());
  // The scan its creation started is still applied, but arms no timer.
  driver.runUntilIdle();
  // The scan was started while the tracker was active and finishes after it was switched off. Its
  // result is kept, but finishing must not make the tracker active again.
  EXPECT_TRUE(tracker->lastScan().has_value());
  EXPECT_FALSE(tracker->isActive());
}

TEST_F(AppDelegateTest, TheStripIsRebuiltOnlyWhenItsGapChanges) {
  AppDelegate& app = launch();
  settings().onStripGapChange();  // no strip: nothing
  DodiRerStripItem& strip = app.ensureDodiRerStrip();
  const int rebuilds = strip.rebuildCountForTesting();
  settings().onStripGapChange();
  // The callback compares gaps before doing anything: with the gap unchanged the strip is left as
  // it is, and only a different value, 11 below, costs a rebuild.
  EXPECT_EQ(strip.rebuildCountForTesting(), rebuilds);
  set("settings.stripIconGap", 11);
  settings().onStripGapChange();
  EXPECT_EQ(strip.gap(), 11);
  EXPECT_EQ(strip.rebuildCountForTesting(), rebuilds + 1);
}

// The steps add up to the whole life of the poll: 2.5 + 0.5 = 3 s gives tick 1, another 3 * 38 =
// 114 s gives tick 39 at 117 s, and the last 3 s give tick 40 at 120 s. The timer is dropped on
// that tick, so the 30 s that follow add no checks.
TEST_F(AppDelegateTest, TheFullBarPollFiresFortyTimesThreeSecondsApart) {
  AppDelegate& app = launch();
  ASSERT_NE(app.overflowWatch().pollTimer(), nullptr);
  driver.advance(2.5);
  EXPECT_EQ(app.overflowWatch().pollTicks(), 0);
  driver.advance(0.5);
  EXPECT_EQ(app.overflowWatch().pollTicks(), 1);
  driver.advance(3 * 38);
  EXPECT_EQ(app.overflowWatch().pollTicks(), 39);
  ASSERT_NE(app.overflowWatch().pollTimer(), nullptr);
  driver.advance(3);
  EXPECT_EQ(app.overflowWatch().pollTicks(), 40);
  EXPECT_EQ(app.overflowWatch().pollTimer(), nullptr);
  driver.advance(30);
  EXPECT_EQ(app.overflowWatch().checksForTesting(), 41) << "the 40 polls and the launch placement's own check";
}

TEST_F(AppDelegateTest, NoFullBarPollOnceTheNudgeWasDismissed) {
  set("settings.overflowNudgeDismissed", true);
  // The dismissal is stored before launching, since the launch is what starts the poll.
  AppDelegate& app = launch();
  EXPECT_EQ(app.overflowWatch().pollTimer(), nullptr);
}

TEST_F(AppDelegateTest, BeforeMacOS27NoSpaceOrActivationObserversAndNoRehomeCheck) {
  driver.setOSVersion(15);
  // The ON file is there so that the diagnostics log is written; without it, finding no such lines
  // in the log would prove nothing.
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  AppDelegate& app = launch();
  driver.runUntilIdle();
  // Were activations observed, this one would be held and logged: the screens just changed.
  app.screenChanges().setLastRealChangeForTesting(platform::Clock::now());
  platform::NotificationCenter::shared().post(platform::Spaces::kActiveSpaceDidChangeNotification);
  platform::NotificationCenter::shared().post(platform::Workspace::kDidActivateApplicationNotification);
  driver.advance(10);
  EXPECT_THAT(readFile(home() + kDiagnosticsLog), Not(HasSubstr("SPACE change")));
  EXPECT_THAT(readFile(home() + kDiagnosticsLog), Not(HasSubstr("WHY app activation held")));
  EXPECT_FALSE(app.screenChanges().activationReplanHeld());
  EXPECT_EQ(app.diagnosticRequests().watchTimer(), nullptr) << "no re-home watch before macOS 27";
  EXPECT_FALSE(app.rehome().checkPending());
}

TEST_F(AppDelegateTest, OnMacOS27SpacesReplanAndTheOwnIconOrderIsCheckedAfterFiveSeconds) {
  driver.setOSVersion(27);
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  AppDelegate& app = launch();
  EXPECT_NE(app.diagnosticRequests().watchTimer(), nullptr) << "the re-home watch started with the request-file watch";
  platform::NotificationCenter::shared().post(platform::Spaces::kActiveSpaceDidChangeNotification);
  // Read without advancing the driver: the line is written while the notification is being posted.
  EXPECT_THAT(readFile(home() + kDiagnosticsLog), HasSubstr("SPACE change - collapsed false, cover not up"));
  // 4.9 + 0.1 = 5 s after the space change: the check is still pending just before the delay ends
  // and has run once it is reached.
  driver.advance(4.9);
  EXPECT_TRUE(app.rehome().checkPending());
  driver.advance(0.1);
  EXPECT_FALSE(app.rehome().checkPending());
}

TEST_F(AppDelegateTest, AnActivationSoonAfterAScreenChangeIsHeldUntilTheScreensSettle) {
  driver.setOSVersion(27);
  driver.setNotch(1, 180, 33);
  driver.setDarkMode(true);
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  AppDelegate& app = launch();
  driver.advance(1.5);  // the launch's placement, which re-hides a hidden bar, is done
  // The icons hidden under a plain cover: a re-plan asks the cover again, which it remembers.
  DodiRerManagerController& manager = *app.dodiRerManager();
  const auto inputs = manager.hideReveal().coverPlanInputs();
  ASSERT_TRUE(inputs);
  ASSERT_TRUE(manager.ensureCover().show(*inputs).asShown());
  manager.hideReveal().setCollapsedForTesting(true);
  driver.runUntilIdle();
  DodiRerCoverController& cover = *manager.cover;
  // The inputs remembered from showing the cover are cleared, so any found later can only come
  // from a new plan. This comes after the idle run, so that work still queued cannot fill them in
  // again.
  cover.lastInputsForTesting().reset();
  // The screens changed 1.2 s ago, recent enough for the activation to be held, and the same
  // figure must appear in the log line.
  app.screenChanges().setLastRealChangeForTesting(platform::Clock::now() - 1.2);

  platform::NotificationCenter::shared().post(platform::Workspace::kDidActivateApplicationNotification);
  EXPECT_TRUE(app.screenChanges().activationReplanHeld());
  const auto heldLines = [&] {
    const std::string log = readFile(home() + kDiagnosticsLog);
    int count = 0;
    // Each search resumes one character past the last match, so every occurrence is counted once
    // and the loop ends at npos.
    for (auto at = log.find("WHY app activation held"); at != std::string::npos;
         at = log.find("WHY app activation held", at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_THAT(readFile(home() + kDiagnosticsLog),
              HasSubstr("WHY app activation held until the screens settle (1.2 s after a screen change)"));
  driver.advance(0.5);
  app.replanOnActivation();  // a second activation meanwhile adds nothing
  EXPECT_EQ(heldLines(), 1);
  // 0.5 + 1.29 = 1.79 s after the activation nothing has been planned; 0.02 s later, at 1.81 s, it
  // has. Added to the 1.2 s already gone, that puts the re-plan about 3 s after the screen change.
  driver.advance(1.29);
  EXPECT_FALSE(cover.lastInputs());
  driver.advance(0.02);
  EXPECT_TRUE(cover.lastInputs());
  EXPECT_TRUE(cover.shownRegion());
  EXPECT_FALSE(app.screenChanges().activationReplanHeld());
  // Cleared once more to show that the two activations led to a single re-plan: nothing fills the
  // inputs during the next 5 s.
  cover.lastInputsForTesting().reset();
  driver.advance(5);
  EXPECT_FALSE(cover.lastInputs());
}

TEST_F(AppDelegateTest, TheHideIconsHotKeyFollowsItsSettings) {
  AppDelegate& app = launch();
  EXPECT_EQ(app.declutterHotKey(), nullptr);  // off by default

  // No usable modifier: nothing registered and no conflict.
  set("settings.declutterHotkeyEnabled", true);
  set("settings.declutterHotkeyModifiers", 0);
  settings().onDeclutterHotKeyChange();
  EXPECT_EQ(app.declutterHotKey(), nullptr);
  // A shortcut without a modifier is not attempted at all, which differs from one that was
  // refused; only the refusal at the end of this test raises the conflict flag.
  EXPECT_FALSE(settings().declutterHotkeyConflict);

  // Control-Option with the stored key: a press toggles hiding on the next turn.
  defaults().remove("settings.declutterHotkeyModifiers");
  settings().onDeclutterHotKeyChange();
  ASSERT_NE(app.declutterHotKey(), nullptr);
  const auto keyCode = static_cast<std::uint32_t>(settings().declutterHotkeyKeyCode());
  // 786432 is 262144 + 524288, the AppKit flags for Control and Option. Hot keys are registered
  // with Carbon's own modifier bits, so the value is converted before the driver presses or claims
  // the key.
  const std::uint32_t controlOption = GlobalHotKey::carbonModifiers(786432);
  // With the icons hidden, the press reaches the manager on the next turn and shows them.
  app.dodiRerManager()->hideReveal().setCollapsedForTesting(true);
  driver.pressHotKey(keyCode, controlOption);
  // Still collapsed right after the press, because the hot key only queues the toggle; the idle
  // run below carries it out.
  EXPECT_TRUE(app.dodiRerManager()->collapsed());
  driver.runUntilIdle();
  EXPECT_FALSE(app.dodiRerManager()->collapsed());
  EXPECT_EQ(app.dodiRerManager()->hideReveal().userRevealedAt(), platform::Clock::now());

  // Taken by another application: the conflict is flagged and logged.
  app.removeDeclutterHotKeyForTesting();
  driver.claimHotKeyElsewhere(keyCode, controlOption);
  settings().onDeclutterHotKeyChange();
  EXPECT_EQ(app.declutterHotKey(), nullptr);
  EXPECT_TRUE(settings().declutterHotkeyConflict);
  EXPECT_TRUE(logged("declutter reveal/collapse shortcut could not be registered"));
}

TEST_F(AppDelegateTest, QuickSearchReachesTheFeaturesThroughTheDelegate) {
  AppDelegate& app = launch();
  QuickSearchController& search = *app.quickSearchController();
  settings().onAddSnippet("hello");
  ASSERT_EQ(search.snippetsProvider().size(), 1u);
  EXPECT_EQ(settings().onListSnippets().front().text, "hello");
  EXPECT_TRUE(search.foldersProvider().empty());  // no Utilities folder on this machine

  // A folder opens the apps panel under the Apps item, a panel already shown first closing.
  const auto folder = app.folderStore()->createFolder("Work");
  search.onActivateFolder(folder);
  ASSERT_TRUE(app.panels().appsPanel().shown);
  EXPECT_EQ(app.panels().appsPanel().currentFolder, folder);
  EXPECT_EQ(app.panels().appsPanel().anchorButton.get(), static_cast<platform::View*>(app.appsItem()->button()));
  // Again while shown: closed without giving the focus back, and opened at the folder anew.
  app.panels().appsPanel().handleEscape();
  ASSERT_EQ(app.panels().appsPanel().currentFolder, std::nullopt);
  search.onActivateFolder(folder);
  EXPECT_TRUE(app.panels().appsPanel().shown);
  EXPECT_EQ(app.panels().appsPanel().currentFolder, folder);

  // A hidden item goes to the manager while icons are hidden; before macOS 27 the manager
  // shows the hidden icons first, then presses the item.
  ASSERT_FALSE(DodiRerManagerController::isMac27());
  app.dodiRerManager()->hideReveal().setCollapsedForTesting(true);
  search.onActivateDodiRerItem("com.example.tool", std::string("Wi-Fi"), true);
  EXPECT_FALSE(app.dodiRerManager()->collapsed());
}

TEST_F(AppDelegateTest, CallbacksDoNothingOnceTheDelegateIsGone) {
  launch();
  // The callbacks are copied out while the delegate lives, then called after it has been
  // destroyed: they must notice that it is gone, create no items and return an empty list.
  auto features = settings().onFeaturesChange;
  auto list = settings().onListSnippets;
  delegate.reset();
  EXPECT_TRUE(ownItemsOnBar().empty());
  features();
  EXPECT_TRUE(list().empty());
  // 200 s outlasts the 120 s of the full-bar poll, so a timer left running by the delegate would
  // have fired by now.
  driver.advance(200);
  EXPECT_TRUE(ownItemsOnBar().empty());
}

}  // namespace
}  // namespace testsupport
