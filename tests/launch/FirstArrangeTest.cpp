// The delegate's first arrangement of our icons and the tidy hide the welcome asks for: what it
// writes to the defaults, what it tells the manager and the re-home, and its log lines.

#include "tests/launch/AppDelegateFixture.h"

#include "clipboard/ClipboardController.h"
#include "launch/own-icons/FirstArrange.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "notes/NotesController.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {
namespace {

using Manager = DodiRerManagerController;

// This key has three states: absent means not decided yet, true means an arrangement is due, and
// false means it is decided and none is due.
constexpr const char* kPendingKey = "Tarnfold.firstArrangePending";
// Holds how many tidy hides are still owed. A tidy that runs lowers it by one, and a bar already
// hidden or set up to hide removes the key.
constexpr const char* kTidyKey = "Welcome.tidyPressed";
// The tests look for this text in the log, so a change to the logged wording has to be made here
// too.
constexpr const char* kWaitingLine =
    "WELCOME Tidy My Menu Bar waits for the next launch - Quorvel's icons are not all right of the \u2502";

class FirstArrangeTest : public AppDelegateTest {
 protected:
  // Quorvel with diagnostics on and Accessibility trust, its items placed on the bar.
  AppDelegate& launchOn(int macOS) {
    // System version, trust and the diagnostic files are in place before launch(), so the
    // application meets them from its start.
    driver.setOSVersion(macOS);
    if (macOS >= 27) driver.setNotch(1, 180, 33);
    driver.setAccessibilityTrusted(true);
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    // The re-home check's own passes stay out of the way: each test makes its passes itself.
    writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "norehome");
    launch();
    // Work queued by the launch is finished first, so a test begins from a settled bar.
    driver.runUntilIdle();
    return *delegate;
  }
  Manager& manager() { return *delegate->dodiRerManager(); }

  // The log is read anew on each call and counted from its beginning, so a test that cares about
  // one step compares with a count taken before it.
  int logged(const std::string& fragment) const {
    return occurrences(readFile(home() + "/Library/Logs/Quorvel-diag/cover.log"), fragment);
  }
  // The Hide command writes this event line first, whatever follows.
  int hideCommands() const { return logged("EVENT Hide Icons Left Of"); }

  // The items are gathered again for each pass, so a pass sees the bar as it stands after drags or
  // launches.
  std::vector<OwnIconRehomePlan::Icon> icons() { return delegate->rehomeIcons(delegate->ownStatusItemsForRehome()); }
  bool startPass() { return delegate->firstArrange().startFirstArrangeIfWanted(delegate->ownStatusItemsForRehome(), icons(), manager()); }
  void notePass() { delegate->firstArrange().noteIconsWantingArrange(icons(), manager()); }

  // An empty answer differs from 0: the key is gone when the hide was forgotten, and holds 0 after
  // the last owed hide ran.
  static std::optional<std::int64_t> owed() { return defaults().integer(kTidyKey); }
  static std::optional<bool> pending() { return defaults().boolean(kPendingKey); }

  // A global x frame of one of our items.
  static std::optional<platform::Rect> frameOf(const platform::StatusItem& item) {
    // AppKit measures y upwards from the bottom of the first screen, so its height is needed to
    // turn the frame into global coordinates. The answer is empty when there is no button, no
    // frame or no screen.
    const auto screens = platform::Screens::all();
    const auto onScreen = item.button() ? item.button()->frameOnScreen() : std::nullopt;
    if (!onScreen || screens.empty()) return std::nullopt;
    return platform::ScreenSpace::globalFromAppKit(*onScreen, screens.front().frame.height());
  }
  // Before 27: one of our icons dragged left of the separator makes a classic hide unsafe.
  void dragNotesLeftOfSeparator() {
    // An ASSERT that fails in a helper leaves only the helper, and the calling test goes on, so a
    // failure here can bring further ones after it.
    const auto separator = frameOf(*manager().separatorItem);
    ASSERT_TRUE(separator);
    ASSERT_TRUE(driver.commandDrag(delegate->notesController()->statusItem()->barId(), separator->minX() - 60));
    driver.runUntilIdle();
    // Confirms that the drag really made hiding unsafe; the watch tests mean nothing without it.
    ASSERT_FALSE(delegate->curatorSafeToCollapse());
  }
  void dragNotesBackRightOfSeparator() {
    // Dropping just past the clipboard item's right edge puts the notes icon back among our own,
    // and the last check proves that hiding is safe again.
    const auto clipboard = frameOf(*delegate->clipboardController()->statusItem());
    ASSERT_TRUE(clipboard);
    ASSERT_TRUE(driver.commandDrag(delegate->notesController()->statusItem()->barId(), clipboard->maxX() + 4));
    driver.runUntilIdle();
    ASSERT_TRUE(delegate->curatorSafeToCollapse());
  }
};

// --- The tidy hide on macOS 27 ---

TEST_F(FirstArrangeTest, TheTidyHideRunsTheHideCommandOncePerRunAndCountsDown) {
  launchOn(27);
  set(kPendingKey, false);
  set(kTidyKey, 3);
  // Only the hide commands after this point are of interest, so the later checks look at the
  // difference.
  const int before = hideCommands();

  EXPECT_TRUE(delegate->firstArrange().tidyAfterWelcomeIfDue(manager()));
  EXPECT_EQ(owed(), 2);
  EXPECT_EQ(hideCommands(), before + 1);
  EXPECT_TRUE(delegate->firstArrange().tidyTriedThisRun());

  // Once per run: the next pass leaves the count for the next launch.
  manager().hideReveal().setCollapsedForTesting(false);
  // The bar was shown again first, so this refusal comes from the once-per-run rule and not from a
  // bar that is hidden already, which would have dropped the count.
  EXPECT_FALSE(delegate->firstArrange().tidyAfterWelcomeIfDue(manager()));
  EXPECT_EQ(owed(), 2);
  EXPECT_EQ(hideCommands(), before + 1);
}

TEST_F(FirstArrangeTest, TheTidyHideWaitsWhileTheArrangementIsUndecidedOrDue) {
  launchOn(27);
  set(kTidyKey, 3);
  // An absent key is the undecided state and true is the due one; both must hold the hide back
  // without using up any of the three owed.
  defaults().remove(kPendingKey);
  const int before = hideCommands();
  EXPECT_FALSE(delegate->firstArrange().tidyAfterWelcomeIfDue(manager()));
  set(kPendingKey, true);
  EXPECT_FALSE(delegate->firstArrange().tidyAfterWelcomeIfDue(manager()));
  EXPECT_EQ(owed(), 3);
  EXPECT_EQ(hideCommands(), before);

  // Without trust nothing is hidden either.
  set(kPendingKey, false);
  // The arrangement is now settled, so trust is the only condition that fails.
  driver.setAccessibilityTrusted(false);
  EXPECT_FALSE(delegate->firstArrange().tidyAfterWelcomeIfDue(manager()));
  EXPECT_EQ(owed(), 3);
}

// A bar found hidden already, or a hide already set up, owes nothing any more.
TEST_F(FirstArrangeTest, ABarHiddenAlreadyForgetsTheOwedTidyWithoutHiding) {
  struct Case {
    const char* why;
    bool collapsed;
    bool armed;
  };
  const Case cases[] = {{"hidden now", true, false}, {"hiding set up", false, true}};
  // One launch serves both rows, which works because forgetting an owed hide does not count as
  // this run's try.
  launchOn(27);
  set(kPendingKey, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    set(kTidyKey, 3);
    // Both flags are written in each round, so the hidden state of the first row does not reach
    // the second.
    manager().hideReveal().setCollapsedForTesting(c.collapsed);
    set(HideSettings::kArmedKey, c.armed);
    const int before = hideCommands();
    EXPECT_FALSE(delegate->firstArrange().tidyAfterWelcomeIfDue(manager()));
    EXPECT_EQ(owed(), std::nullopt);
    EXPECT_EQ(hideCommands(), before);
    EXPECT_FALSE(delegate->firstArrange().tidyTriedThisRun());
  }
}

// --- Starting an arrangement on macOS 27 ---

TEST_F(FirstArrangeTest, ACopyThatHidBeforeDecidesNoArrangementOnItsFirstPass) {
  launchOn(27);
  set(HideSettings::kArmedKey, false);
  defaults().remove(kPendingKey);
  // Passes the eight-second wait, so the answer below does not come from being too early.
  driver.advance(8);

  // The pass starts nothing, yet it still settles the question: the absent key becomes false, and
  // no target is handed to the re-home.
  EXPECT_FALSE(startPass());
  EXPECT_EQ(pending(), false);
  EXPECT_EQ(delegate->rehome().firstTarget(), std::nullopt);
  EXPECT_FALSE(delegate->rehome().running());
}

TEST_F(FirstArrangeTest, ADueArrangementWithNobodyRightOfUsIsDroppedWithItsLine) {
  launchOn(27);
  set(kPendingKey, true);

  // Not within 8 s of launch: nothing is read or dropped yet.
  driver.advance(7.9);
  EXPECT_FALSE(startPass());
  EXPECT_EQ(pending(), true);
  EXPECT_EQ(logged("REHOME first arrange"), 0);

  driver.advance(0.1);
  // The answer is false both before and after the wait, so the cleared flag and the log line are
  // what show that the bar was read this time.
  EXPECT_FALSE(startPass());
  EXPECT_EQ(pending(), false);
  EXPECT_EQ(logged("REHOME first arrange: no one else's icon sits right of ours"), 1);
  EXPECT_FALSE(delegate->rehome().running());
}

TEST_F(FirstArrangeTest, ADueArrangementWaitsForTrustAndForTheBarToShowUnlessNewAppsAskedForIt) {
  launchOn(27);
  set(kPendingKey, true);
  driver.advance(8);

  driver.setAccessibilityTrusted(false);
  EXPECT_FALSE(startPass());
  // Trust is given back before the bar is hidden, so the next refusal has the hidden bar as its
  // only reason.
  driver.setAccessibilityTrusted(true);
  manager().hideReveal().setCollapsedForTesting(true);
  EXPECT_FALSE(startPass());
  EXPECT_EQ(pending(), true) << "nothing was read yet";
  EXPECT_EQ(logged("REHOME first arrange"), 0);

  // With this flag the hidden bar no longer holds the pass back. It still returns false, since
  // nobody sits right of us, so the log line is the proof that it got as far as reading.
  delegate->firstArrange().setArrangeUnderHideForTesting(true);
  EXPECT_FALSE(startPass());
  EXPECT_EQ(logged("REHOME first arrange: no one else's icon sits right of ours"), 1);
}

// Before 27 nothing of the arrangement acts: no decision is written, no look is counted.
TEST_F(FirstArrangeTest, Below27NoArrangementIsDecidedNorLookedFor) {
  launchOn(15);
  defaults().remove(kPendingKey);
  // A full minute rules out the eight-second wait as the reason why nothing happens.
  driver.advance(60);
  EXPECT_FALSE(startPass());
  notePass();
  EXPECT_EQ(pending(), std::nullopt);
  EXPECT_THAT(delegate->firstArrange().arrangeOwnersSeen(), ::testing::IsEmpty());
  EXPECT_FALSE(delegate->firstArrange().arrangeBeforeFirstHideIfWanted(manager()));
}

// --- New applications ---

TEST_F(FirstArrangeTest, EveryRunningApplicationIsNewOnTheFirstPassAndALaunchOpensFourLooks) {
  launchOn(27);
  driver.launchApp("com.example.first", "First");
  driver.runUntilIdle();
  // This pass comes before eight seconds: it records the owners and opens the looks but takes
  // none.
  notePass();
  EXPECT_THAT(delegate->firstArrange().arrangeOwnersSeen(), ::testing::Contains("com.example.first"));
  EXPECT_EQ(delegate->firstArrange().arrangeLooksLeft(), 4) << "within 8 s of launch no look is taken";

  driver.advance(8);
  notePass();
  EXPECT_EQ(delegate->firstArrange().arrangeLooksLeft(), 3);
  notePass();
  notePass();
  notePass();
  // The fourth of these passes finds no look left, so the count must stop at 0 and not go below.
  notePass();
  EXPECT_EQ(delegate->firstArrange().arrangeLooksLeft(), 0);
  EXPECT_EQ(delegate->firstArrange().arrangeLooksYes(), 0);

  driver.launchApp("com.example.second", "Second");
  driver.runUntilIdle();
  // The count goes from 0 to 4 and then to 3 within this one pass, because the owners are noted
  // before a look is taken.
  notePass();
  EXPECT_EQ(delegate->firstArrange().arrangeLooksLeft(), 3) << "a new application opens four looks, and this pass took one";
}

// --- The watch before macOS 27 ---

TEST_F(FirstArrangeTest, Below27TheWatchHidesAtTheSixthLookWhenHidingTurnsSafeAtTheFifth) {
  launchOn(15);
  dragNotesLeftOfSeparator();
  set(kTidyKey, 3);
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  ASSERT_NE(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  const int before = hideCommands();

  // The watch looks once a second, so four seconds give four looks, all unsafe.
  driver.advance(4);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Looks(), 4);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27SafeInARow(), 0);
  dragNotesBackRightOfSeparator();
  // Moving the icon back took no look of its own; this second brings the fifth, the first safe
  // one, and one is not enough to hide.
  driver.advance(1);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27SafeInARow(), 1);
  EXPECT_EQ(hideCommands(), before);

  driver.advance(1);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Looks(), 6);
  // The second safe look in a row ends the watch, which lets go of its timer, runs the hide and
  // takes one from the three owed.
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  EXPECT_EQ(hideCommands(), before + 1);
  EXPECT_EQ(owed(), 2);
  // Queued work is finished before the collapsed state is read.
  driver.runUntilIdle();
  EXPECT_TRUE(manager().collapsed()) << "the separator hides the icons left of it";

  driver.advance(5);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Looks(), 6) << "the watch stopped";
}

TEST_F(FirstArrangeTest, Below27AWatchThatNeverFindsHidingSafeGivesUpAfterThirtyLooksWithItsLine) {
  launchOn(15);
  dragNotesLeftOfSeparator();
  set(kTidyKey, 3);
  delegate->firstArrange().startTidyBelow27WatchIfDue();

  // At 29 looks the watch must still be running and silent; the thirtieth stops it and writes the
  // line.
  driver.advance(29);
  EXPECT_NE(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  EXPECT_EQ(logged(kWaitingLine), 0);
  driver.advance(1);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Looks(), 30);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  EXPECT_EQ(logged(kWaitingLine), 1);
  EXPECT_EQ(owed(), 3) << "the owed hide waits for a later start";

  // Another thirty seconds would bring a second line if the timer were still ticking.
  driver.advance(30);
  EXPECT_EQ(logged(kWaitingLine), 1);
  EXPECT_FALSE(manager().collapsed());

  // A later start looks afresh.
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  ASSERT_NE(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Looks(), 0);
}

TEST_F(FirstArrangeTest, Below27LooksWithoutTrustDoNotCount) {
  launchOn(15);
  set(kTidyKey, 1);
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  // Nothing was dragged here, so hiding is safe from the first look and the streak stands at 1.
  driver.advance(1);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27SafeInARow(), 1);

  driver.setAccessibilityTrusted(false);
  // Forty ticks are more than the limit of thirty, so the watch would be gone by now if looks
  // without trust counted.
  driver.advance(40);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Looks(), 1);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27SafeInARow(), 0);
  EXPECT_NE(delegate->firstArrange().tidyBelow27Timer(), nullptr) << "it keeps ticking until trust comes";

  const int before = hideCommands();
  driver.setAccessibilityTrusted(true);
  // The streak was broken, so two new safe looks are needed, which takes two seconds. The owed
  // count goes from 1 to 0 and the key stays.
  driver.advance(2);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  EXPECT_EQ(hideCommands(), before + 1);
  EXPECT_EQ(owed(), 0);
}

TEST_F(FirstArrangeTest, Below27TheWatchStartsOnlyWhenAHideIsOwedAndHidingIsNotSetUp) {
  launchOn(15);
  defaults().remove(kTidyKey);
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Timer(), nullptr);

  set(kTidyKey, 3);
  set(HideSettings::kArmedKey, true);
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  EXPECT_EQ(owed(), std::nullopt) << "a hide that is set up already owes nothing";

  // One watch at a time: a second start leaves the running one and its looks.
  set(kTidyKey, 3);
  set(HideSettings::kArmedKey, false);
  // Hiding has to be unsafe here: otherwise the watch would hide at its second look and be gone
  // before the second start after three seconds.
  dragNotesLeftOfSeparator();
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  const auto watch = delegate->firstArrange().tidyBelow27Timer();
  ASSERT_NE(watch, nullptr);
  driver.advance(3);
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  // The test still holds the first timer, so an equal pointer can only mean the same timer, not a
  // new one at a reused address.
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Timer(), watch);
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Looks(), 3);
}

TEST_F(FirstArrangeTest, OnMacOS27TheWatchNeverStarts) {
  launchOn(27);
  set(kTidyKey, 3);
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  EXPECT_EQ(delegate->firstArrange().tidyBelow27Timer(), nullptr);
  // The hide stays owed: on 27 a refused watch does not forget it, since tidyAfterWelcomeIfDue
  // handles it there.
  EXPECT_EQ(owed(), 3);
}

// The watch holds the delegate weakly: once it is gone the tick does nothing and stops.
TEST_F(FirstArrangeTest, TheWatchOutlivesNoDelegate) {
  launchOn(15);
  set(kTidyKey, 1);
  // With hiding unsafe the watch cannot end by itself within the two seconds below, so only the
  // missing delegate can stop it.
  dragNotesLeftOfSeparator();
  delegate->firstArrange().startTidyBelow27WatchIfDue();
  // A weak pointer keeps the test from holding the timer alive, so either outcome can be seen: the
  // timer is destroyed, or it exists but is no longer valid.
  const std::weak_ptr<platform::Timer> watch = delegate->firstArrange().tidyBelow27Timer();
  delegate.reset();
  driver.advance(2);
  const auto timer = watch.lock();
  EXPECT_TRUE(!timer || !timer->isValid());
}

}  // namespace
}  // namespace testsupport
