/*
 * Checks how the coordinator shows windows for a program that normally lives only in the menu bar.
 * Presenting the first window makes the program a regular application, and closing the last one
 * returns it to an accessory. When the menu bar does not follow the activation, the coordinator
 * passes activation away, to the Dock if it runs, and takes it back when it loses activation, when
 * another application activates, or after a time limit. The tests move simulated time forward by
 * hand and read the results from the recorded happenings and the system log. The last tests cover
 * fitting a window to the right screen.
 */
#include "app/WindowCoordinator.h"

#include "app/ManagedWindowController.h"
#include "app/WindowSpaceRepair.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using platform::ActivationPolicy;
using platform::Rect;
using platform::SharedApplication::activationPolicy;

// A real managed window whose only addition is a count of focus requests, so tests can tell
// presenting from merely bringing forward.
class FieldWindowController : public ManagedWindowController {
 public:
  explicit FieldWindowController(Rect contentRect = Rect::make(300, 200, 480, 360))
      : ManagedWindowController(std::make_unique<platform::Window>(
            contentRect, platform::WindowStyle::titled | platform::WindowStyle::closable)) {}
  void focusInitialField() override { ++focused; }
  int focused = 0;
};

class WindowCoordinatorTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    WindowSpaceRepair::resetForTesting();
    platform::SharedApplication::setActivationPolicy(ActivationPolicy::accessory);
    // Cleared after the policy is set, so the record starts with what the test itself causes.
    driver.desktop().clearHappenings();
    raises_ = 0;
    // The callback writes to a member of the fixture, so the coordinator must not outlive it.
    coordinator_ = std::make_shared<WindowCoordinator>([this] { ++raises_; });
  }
  void TearDown() override {
    // The coordinator goes first and the queue is drained after it, so work it left pending runs
    // while the simulated world still exists. The base class is torn down last for the same
    // reason.
    coordinator_.reset();
    driver.runUntilIdle();
    WindowSpaceRepair::resetForTesting();
    WorldTest::TearDown();
  }

  // An absent happening gives the size of the list, one past the last index; happened() relies on
  // this.
  std::size_t indexOf(const std::string& happening) const {
    const auto& all = driver.happenings();
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), happening) - all.begin());
  }
  bool happened(const std::string& happening) const { return indexOf(happening) < driver.happenings().size(); }
  // Picks the hand-over messages out of the whole captured log, so unrelated entries do not
  // disturb the counts.
  static std::vector<std::string> handOverLines() {
    std::vector<std::string> out;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      if (entry.text.find("menu bar hand-over") != std::string::npos) out.push_back(entry.text);
    }
    return out;
  }

  std::shared_ptr<WindowCoordinator> coordinator_;
  int raises_ = 0;
};

TEST_F(WindowCoordinatorTest, FirstWindowTurnsRegularAfterKeepingOutOfRecentsAndShowsWithFocus) {
  auto settings = std::make_shared<FieldWindowController>();
  coordinator_->present(settings, nullptr, true);
  EXPECT_EQ(activationPolicy(), ActivationPolicy::regular);
  ASSERT_TRUE(happened("recents opt-out"));
  // The opt-out must come before the policy change. An absent entry would sort last, so its
  // presence is checked first.
  EXPECT_LT(indexOf("recents opt-out"), indexOf("activation policy regular"));
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_TRUE(settings->window()->isVisible());
  EXPECT_TRUE(settings->window()->isKeyWindow());
  EXPECT_EQ(settings->focused, 1);
  EXPECT_EQ(raises_, 1);

  // With the record emptied, the checks below see only what the second window causes: the program
  // is already regular, so neither step is repeated.
  driver.desktop().clearHappenings();
  auto history = std::make_shared<FieldWindowController>();
  coordinator_->present(history);
  EXPECT_FALSE(happened("recents opt-out"));
  EXPECT_FALSE(happened("activation policy regular"));
  EXPECT_EQ(coordinator_->windowCount(), 2u);
}

TEST_F(WindowCoordinatorTest, PolicyFallsBackToAccessoryWhenTheLastWindowCloses) {
  auto first = std::make_shared<FieldWindowController>();
  auto second = std::make_shared<FieldWindowController>();
  coordinator_->present(first);
  coordinator_->present(second);

  // One window is still managed, so the policy has to stay regular until the second close.
  first->window()->close();
  EXPECT_EQ(activationPolicy(), ActivationPolicy::regular);
  EXPECT_FALSE(coordinator_->isManaging(*first));
  second->window()->close();
  EXPECT_EQ(activationPolicy(), ActivationPolicy::accessory);
  EXPECT_EQ(coordinator_->windowCount(), 0u);

  // A closed window can be presented again, and something else may have changed the policy.
  coordinator_->present(first);
  platform::SharedApplication::setActivationPolicy(ActivationPolicy::prohibited);
  first->window()->close();
  // Closing the last window lowers the policy only from regular; a value set by something else in
  // the meantime is left alone.
  EXPECT_EQ(activationPolicy(), ActivationPolicy::prohibited);
}

TEST_F(WindowCoordinatorTest, PresentingTwiceKeepsOneEntryAndOneCloseCallback) {
  auto settings = std::make_shared<FieldWindowController>();
  coordinator_->present(settings);
  coordinator_->present(settings);
  EXPECT_EQ(coordinator_->windowCount(), 1u);
  // Presenting a managed window again still asks for focus, although no second entry is made.
  EXPECT_EQ(settings->focused, 2);
  settings->window()->close();
  EXPECT_EQ(coordinator_->windowCount(), 0u);
  // The close callback is emptied as the window leaves the list, which is why closing again has no
  // effect.
  EXPECT_FALSE(settings->onClose());
  settings->window()->close();  // a second close runs nothing
  EXPECT_EQ(activationPolicy(), ActivationPolicy::accessory);
}

TEST_F(WindowCoordinatorTest, BringingForwardLeavesTheSetPolicyAndFocusAlone) {
  auto settings = std::make_shared<FieldWindowController>();
  auto other = std::make_shared<FieldWindowController>();
  coordinator_->present(settings);
  coordinator_->present(other);
  // Another application takes activation, so bringing the window forward has to win it back.
  const pid_t editor = driver.launchApp("com.example.editor", "Editor");
  driver.activateApp(editor);

  coordinator_->bringForward(settings);
  EXPECT_TRUE(settings->window()->isKeyWindow());
  EXPECT_TRUE(platform::SharedApplication::isActive());
  // The one focus request dates from present; bringForward makes none, so the field the user was
  // in keeps the focus.
  EXPECT_EQ(settings->focused, 1);
  EXPECT_EQ(coordinator_->windowCount(), 2u);
  // Two presents and one bringForward each called the raise callback once.
  EXPECT_EQ(raises_, 3);
}

TEST_F(WindowCoordinatorTest, StuckMenuBarIsHandedToTheDockAndTakenBack) {
  const pid_t dock = driver.launchApp(sim::kDockBundleIdentifier, "Dock");
  const pid_t editor = driver.launchApp("com.example.editor", "Editor");
  // This is the stuck state: the program becomes active and frontmost, yet the menu bar still
  // belongs to the editor.
  sim::ShellWorld::shared().menuBarOwner = editor;

  auto settings = std::make_shared<FieldWindowController>();
  coordinator_->present(settings);
  // The check runs between 0.14 s and 0.16 s after presenting, so the first step must find no
  // message and the second exactly one.
  driver.advance(0.14);
  EXPECT_TRUE(handOverLines().empty());
  driver.advance(0.02);
  ASSERT_EQ(handOverLines().size(), 1u);
  EXPECT_EQ(handOverLines()[0], "Quorvel: menu bar hand-over through the Dock (active=1 ownerIsOther=1 frontIsMe=1)");
  EXPECT_TRUE(happened("activate " + std::to_string(dock)));
  // Resigning active (the Dock took activation at once) is the cue to step back in.
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_TRUE(settings->window()->isKeyWindow());
  // The Dock's activation already ended the wait, so no time limit is left pending.
  EXPECT_FALSE(coordinator_->handOverWaitingForTesting());
}

TEST_F(WindowCoordinatorTest, WaitingHandOverEndsAfterOneSecondAndIsNotStartedTwice) {
  // No Dock running, and frontmost without being active: the program deactivates itself and
  // waits for another application to activate, which never happens.
  auto settings = std::make_shared<FieldWindowController>();
  coordinator_->present(settings);
  // Presenting activates the program, so the override has to come after it; otherwise the check
  // would find nothing wrong.
  driver.setAppActiveOverride(false);
  driver.advance(0.2);
  ASSERT_EQ(handOverLines().size(), 1u);
  EXPECT_EQ(handOverLines()[0], "Quorvel: menu bar hand-over through the Dock (active=0 ownerIsOther=0 frontIsMe=1)");
  EXPECT_TRUE(happened("deactivate self"));
  EXPECT_TRUE(coordinator_->handOverWaitingForTesting());

  auto history = std::make_shared<FieldWindowController>();
  coordinator_->present(history);
  // The second present activated the program again, so the override is repeated to keep the first
  // hand-over waiting.
  driver.setAppActiveOverride(false);
  // The hand-over began about 0.15 s in. At 0.7 s it is still waiting, and the second window has
  // added no new message; at 1.2 s the one-second limit has passed and the program has activated
  // itself.
  driver.advance(0.5);
  EXPECT_EQ(handOverLines().size(), 1u);
  EXPECT_TRUE(coordinator_->handOverWaitingForTesting());
  driver.advance(0.5);
  EXPECT_FALSE(coordinator_->handOverWaitingForTesting());
  EXPECT_TRUE(platform::SharedApplication::isActive());
}

TEST_F(WindowCoordinatorTest, AnotherApplicationsActivationStepsBackInAsItsNoticeArrives) {
  const pid_t editor = driver.launchApp("com.example.editor", "Editor");
  auto settings = std::make_shared<FieldWindowController>();
  coordinator_->present(settings);
  driver.setAppActiveOverride(false);
  driver.advance(0.2);
  ASSERT_TRUE(coordinator_->handOverWaitingForTesting());
  // The program must be inactive at this point, or the activation seen below would prove nothing.
  ASSERT_FALSE(platform::SharedApplication::isActive());

  // No turn of the main queue between the notice and the step back.
  driver.activateApp(editor);
  EXPECT_FALSE(coordinator_->handOverWaitingForTesting());
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_TRUE(settings->window()->isKeyWindow());
}

TEST_F(WindowCoordinatorTest, NoHandOverFromMacOS26On) {
  driver.launchApp(sim::kDockBundleIdentifier, "Dock");
  sim::ShellWorld::shared().menuBarOwner = driver.launchApp("com.example.editor", "Editor");
  // The menu bar is as stuck as in the Dock test above, and only the system version differs. It is
  // set before present, and 2 s is well beyond the moment of the check.
  driver.setOSVersion(26);
  coordinator_->present(std::make_shared<FieldWindowController>());
  driver.advance(2);
  EXPECT_TRUE(handOverLines().empty());
}

TEST_F(WindowCoordinatorTest, FitsTallWindowsIntoTheVisibleFrameAndCentresThem) {
  const Rect visible = platform::Screens::all().front().visibleFrame;
  // Taller than the visible frame by 300 points, plus its title bar, so the height must be cut
  // while the width of 500 is kept.
  FieldWindowController tall(Rect::make(0, 0, 500, visible.height() + 300));
  tall.fitAndCenterOnDodiRerScreen();
  const Rect fitted = tall.window()->frame();
  EXPECT_DOUBLE_EQ(fitted.width(), 500);
  EXPECT_DOUBLE_EQ(fitted.height(), visible.height());
  EXPECT_DOUBLE_EQ(fitted.midX(), visible.midX());
  EXPECT_DOUBLE_EQ(fitted.midY(), visible.midY());

  FieldWindowController small(Rect::make(0, 0, 400, 300));
  // The frame is compared, not the content size, since the title bar adds to the height. A window
  // that already fits is only moved.
  const Rect before = small.window()->frame();
  small.fitAndCenterOnDodiRerScreen();
  EXPECT_EQ(small.window()->frame().size.width, before.width());
  EXPECT_EQ(small.window()->frame().size.height, before.height());
  EXPECT_DOUBLE_EQ(small.window()->frame().midY(), visible.midY());
}

TEST_F(WindowCoordinatorTest, FitsOnTheScreenOfTheKeyWindowNotTheOneWithTheMenuBar) {
  // The user works in a window on a second, smaller display to the right.
  driver.addDisplay(Rect::make(1440, 0, 1280, 600), 2, "Side");
  FieldWindowController working(Rect::make(1600, 100, 300, 200));
  working.window()->orderFront();
  // AppKit counts y upwards from the bottom of the main display and clicks count downwards from
  // its top, so the frame is flipped by the height of 900. The window's bottom edge at 100 becomes
  // 800.
  const Rect global = platform::ScreenSpace::globalFromAppKit(working.window()->frame(), 900);
  // 20 points above the bottom edge, at (1750, 780), the click lands in the content and makes this
  // window key.
  driver.postClick(platform::Point{global.midX(), global.maxY() - 20});
  ASSERT_TRUE(working.window()->isKeyWindow());

  const Rect side = Rect::make(1440, 0, 1280, 600 - 24);  // its visible frame, below its bar
  // 700 is more than the 576 visible points of the side display, so the height shows which screen
  // was used, as does a centre at x = 2080.
  FieldWindowController tall(Rect::make(0, 0, 500, 700));
  tall.fitAndCenterOnDodiRerScreen();
  const Rect fitted = tall.window()->frame();
  EXPECT_DOUBLE_EQ(fitted.height(), side.height());
  EXPECT_DOUBLE_EQ(fitted.midX(), side.midX());
  EXPECT_DOUBLE_EQ(fitted.midY(), side.midY());
}

}  // namespace
