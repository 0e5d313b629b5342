/*
 * Checks how the system's permission box is found, raised and watched, first as plain rules over a
 * list of windows and then through DodiRerCapture on a simulated desktop with a virtual clock. The
 * later tests put up a box or ask for a permission, let other windows come in front, and read the
 * outcome from the desktop's list of happenings, its request counts and the diagnostic log. Most
 * waits are tested from both sides, with one check just before the moment and one just after.
 * DodiRerCapture keeps state between calls, so the fixture resets it around each test.
 */
#include "menu-bar/capture/AskBoxLogic.h"
#include "menu-bar/capture/DodiRerCapture.h"

#include "app/DodiRerDiag.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using platform::Rect;
using platform::WindowInfo;

// The order of entries in a list matters more than their content: earlier entries stand in front
// of later ones.
WindowInfo entry(std::string owner, int layer, Rect bounds) {
  WindowInfo info;
  info.ownerName = std::move(owner);
  info.layer = layer;
  info.bounds = bounds;
  return info;
}

// kOver shares the area from (550, 350) to (760, 590) with the box, while kApart ends at 100 and
// touches neither.
const Rect kBox = Rect::make(500, 300, 260, 290);
const Rect kApart = Rect::make(0, 0, 100, 100);
const Rect kOver = Rect::make(550, 350, 400, 400);
const char* kBoxOwner = AskBoxLogic::kOwner;

// The two answers differ on purpose. Covered asks whether a window on the box's own layer comes
// before it in the list, even one that lies apart; in front fails only if such a window overlaps
// it, or if the box has no usable bounds. So the window at kApart gives covered and in front at
// once, and a panel on layer 25 counts for neither.
TEST(AskBoxLogicTest, CoveredAndInFrontFollowLayersAndOverlap) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<WindowInfo> windows;
    bool showing;
    bool covered;
    bool inFront;
  };
  const std::vector<Case> cases = {
      {"no box", {entry("Finder", 0, kOver)}, false, false, false},
      {"box alone", {entry(kBoxOwner, 0, kBox)}, true, false, true},
      {"higher panel over the box", {entry("Panel", 25, kOver), entry(kBoxOwner, 0, kBox)}, true, false, true},
      {"normal window apart in front", {entry("Other", 0, kApart), entry(kBoxOwner, 0, kBox)}, true, true, true},
      {"normal window over the box", {entry("Other", 0, kOver), entry(kBoxOwner, 0, kBox)}, true, true, false},
      {"box on another layer", {entry("Other", 0, kOver), entry(kBoxOwner, 8, kBox)}, true, false, true},
      {"box without bounds", {entry(kBoxOwner, 0, Rect::make(nan, 0, 10, 10))}, true, false, false},
      {"later box entries ignored", {entry(kBoxOwner, 0, kBox), entry("Other", 0, kOver), entry(kBoxOwner, 0, kBox)},
       true, false, true},
      {"owner compared whole", {entry("Other", 0, kOver), entry("universalAccessAuthWarnX", 0, kBox)}, false, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AskBoxLogic::boxIndex(c.windows).has_value(), c.showing);
    EXPECT_EQ(AskBoxLogic::covered(c.windows), c.covered);
    EXPECT_EQ(AskBoxLogic::inFront(c.windows), c.inFront);
  }
}

class AskBoxTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    DodiRerCapture::resetForTesting();
    DodiRerDiag::resetForTesting();
    // Written in the same folder as the cover.log that diagLog reads, after the diagnostics were
    // reset.
    writeFile("Library/Logs/Quorvel-diag/ON", "");
  }
  // The capture state is reset first, so no watch is left running when our window and then the
  // world go away.
  void TearDown() override {
    DodiRerCapture::resetForTesting();
    window_.reset();
    WorldTest::TearDown();
  }

  // Compares whole entries, so "activate 12" does not also count "activate 123".
  int count(const std::string& happening) const {
    const auto& all = driver.happenings();
    return static_cast<int>(std::count(all.begin(), all.end(), happening));
  }
  bool happened(const std::string& happening) const { return count(happening) > 0; }
  std::string diagLog() const { return readFile(home() + "/Library/Logs/Quorvel-diag/cover.log"); }
  int leftBehindLines() const {
    const std::string log = diagLog();
    int n = 0;
    // Each search starts one past the last hit, and an empty log gives 0.
    for (auto at = log.find("left behind"); at != std::string::npos; at = log.find("left behind", at + 1)) ++n;
    return n;
  }

  // A titled window of ours, then another application in front of everything.
  pid_t ownWindowBehindOtherApp() {
    // Our window is shown first and the other application activated after it, so our program ends
    // up inactive with a window behind. This is the state a denial is expected to repair.
    window_ = std::make_unique<platform::Window>(Rect::make(100, 100, 400, 300), platform::WindowStyle::titled);
    window_->makeKeyAndOrderFront();
    const pid_t other = driver.launchApp("com.example.editor", "Editor");
    platform::Workspace::activate(other, platform::Workspace::ActivationOptions::allWindows);
    return other;
  }

  // Held by the fixture so that the window stays open after the helper returns.
  std::unique_ptr<platform::Window> window_;
};

TEST_F(AskBoxTest, NoBoxMeansNothingToRaiseAndNothingActivated) {
  EXPECT_FALSE(DodiRerCapture::askBoxShowing());
  EXPECT_FALSE(DodiRerCapture::askBoxCovered());
  EXPECT_FALSE(DodiRerCapture::askBoxInFront());
  // Emptied here so that whatever appears afterwards can come only from the raise.
  driver.desktop().clearHappenings();
  EXPECT_FALSE(DodiRerCapture::raiseAskBoxIfUp());
  EXPECT_TRUE(driver.happenings().empty());
}

TEST_F(AskBoxTest, RaisingActivatesTheProgramFirstThenTheBoxAndUncoversIt) {
  sim::showAskBox();
  const pid_t settings = sim::launchSystemSettings();  // its window lands over the box
  ASSERT_TRUE(DodiRerCapture::askBoxShowing());
  EXPECT_TRUE(DodiRerCapture::askBoxCovered());
  EXPECT_FALSE(DodiRerCapture::askBoxInFront());
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, settings);

  driver.desktop().clearHappenings();
  EXPECT_TRUE(DodiRerCapture::raiseAskBoxIfUp());
  const auto& log = driver.happenings();
  const auto self = std::find(log.begin(), log.end(), "activate self");
  ASSERT_NE(self, log.end());
  // The search begins at "activate self", so it finds another activation only if it came later.
  // Activating the box's program first would fail here.
  EXPECT_TRUE(std::any_of(self, log.end(), [](const std::string& line) {
    return line.starts_with("activate ") && line != "activate self";
  }));
  EXPECT_FALSE(DodiRerCapture::askBoxCovered());
  EXPECT_TRUE(DodiRerCapture::askBoxInFront());
}

TEST_F(AskBoxTest, KeepingInFrontRaisesAtMostThreeTimes) {
  const std::uint32_t box = sim::showAskBox();
  // The owner's process id is needed to tell raises of the box from the activations of System
  // Settings, which land in the same list.
  const pid_t boxPid = platform::WindowServer::window(box)->ownerPid;
  const pid_t settings = sim::launchSystemSettings();
  // System Settings keeps coming back over the box.
  auto keepCovering = std::make_shared<std::function<void()>>();
  *keepCovering = [settings, weak = std::weak_ptr(keepCovering)] {
    // The function reaches itself through a weak pointer: a strong one would keep it alive for
    // good. Each run books the next in 0.1 s as long as the test holds keepCovering, and resetting
    // that ends the chain.
    platform::Workspace::activate(settings, platform::Workspace::ActivationOptions::allWindows);
    if (const auto again = weak.lock()) platform::MainQueue::asyncAfter(0.1, *again);
  };
  platform::MainQueue::asyncAfter(0.1, *keepCovering);
  const std::string raise = "activate " + std::to_string(boxPid);

  driver.desktop().clearHappenings();
  // The second argument is the number of raises already spent. Starting at 3 leaves none, and
  // starting at 0 leaves three, although the box is covered again every 0.1 s for the whole 3 s.
  // Advancing 3.5 s lets the first run end before the second begins.
  DodiRerCapture::keepAskBoxInFront(platform::Clock::now() + 3.0, 3);
  driver.advance(3.5);
  EXPECT_EQ(count(raise), 0);

  driver.desktop().clearHappenings();
  DodiRerCapture::keepAskBoxInFront(platform::Clock::now() + 3.0, 0);
  driver.advance(3.5);
  EXPECT_EQ(count(raise), 3);
  keepCovering.reset();
}

TEST_F(AskBoxTest, GrantedScreenRecordingOpensThePageAfterQuittingSettingsAndAsksNothing) {
  driver.grant(sim::Permission::screenRecording);
  const pid_t settings = sim::launchSystemSettings();
  // System Settings will take 0.5 s to quit. At 0.4 s the request is out but the page must still
  // wait; at 0.7 s it is open.
  sim::ShellWorld::shared().quitAnswers[sim::kSystemSettingsBundleIdentifier] = sim::QuitAnswer{0.5};
  driver.desktop().clearHappenings();

  DodiRerCapture::askThenOpenSettings(DodiRerCapture::kScreenRecordingPage);
  driver.advance(0.4);
  EXPECT_TRUE(happened("quit request " + std::to_string(settings)));
  EXPECT_FALSE(happened(std::string("open url ") + DodiRerCapture::kScreenRecordingPage));
  driver.advance(0.3);
  EXPECT_TRUE(happened(std::string("open url ") + DodiRerCapture::kScreenRecordingPage));
  EXPECT_FALSE(happened("ask screen recording"));
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 0);
}

TEST_F(AskBoxTest, SettingsThatRefuseToQuitHoldTheAskForThreeSeconds) {
  sim::launchSystemSettings();
  // No time given means that it never quits, so the ask has to go ahead by itself after 3 s with
  // System Settings still running.
  sim::ShellWorld::shared().quitAnswers[sim::kSystemSettingsBundleIdentifier] = sim::QuitAnswer{std::nullopt};
  DodiRerCapture::askScreenRecording();
  driver.advance(2.9);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 0);
  driver.advance(0.2);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 1);
  EXPECT_TRUE(sim::systemSettingsPid().has_value());
}

TEST_F(AskBoxTest, AccessibilityPageWithTheBoxUpRaisesTheBoxInsteadOfOpening) {
  sim::showAskBox();
  // System Settings lands over the box, so the box has to be raised to end up in front.
  sim::launchSystemSettings();
  driver.desktop().clearHappenings();
  DodiRerCapture::askAccessibilityThenOpenSettings();
  driver.advance(1.0);
  EXPECT_FALSE(happened(std::string("open url ") + DodiRerCapture::kAccessibilityPage));
  EXPECT_TRUE(happened("activate self"));
  EXPECT_TRUE(DodiRerCapture::askBoxInFront());
  // Raising the box also starts the watch for its denial, although this call did not put the box
  // up.
  EXPECT_TRUE(DodiRerCapture::watchingDenyForTesting());
}

TEST_F(AskBoxTest, DenialWhileLeftBehindBringsOurWindowBackOnce) {
  ownWindowBehindOtherApp();
  DodiRerCapture::askScreenRecording();
  driver.advance(0.1);
  ASSERT_TRUE(DodiRerCapture::askBoxShowing());
  // A second ask while the watch runs asks again but starts no second watch.
  DodiRerCapture::askScreenRecording();
  driver.advance(5.0);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 1);

  sim::answerAskBox(sim::Permission::screenRecording, false);
  // The reaction to the closed box comes between 0.9 s and 1.5 s after the answer, not at once.
  driver.advance(0.9);
  EXPECT_FALSE(platform::SharedApplication::isActive());
  driver.advance(0.6);
  EXPECT_TRUE(platform::SharedApplication::isActive());
  EXPECT_TRUE(window_->isKeyWindow());
  // Two asks were made, so a second watch would have written a second line, here or in the ten
  // seconds that follow.
  EXPECT_EQ(leftBehindLines(), 1);
  EXPECT_FALSE(DodiRerCapture::watchingDenyForTesting());
  driver.advance(10);
  EXPECT_EQ(leftBehindLines(), 1);
}

TEST_F(AskBoxTest, DenialThatLeavesTheUserInSystemSettingsTouchesNoWindow) {
  ownWindowBehindOtherApp();
  DodiRerCapture::askScreenRecording();
  driver.advance(1.0);
  ASSERT_TRUE(DodiRerCapture::askBoxShowing());
  // The user closes the box and goes on to System Settings.
  sim::answerAskBox(sim::Permission::screenRecording, false);
  // Started right after the answer, before the watch reacts. The user has moved on to System
  // Settings, so bringing our window forward would take the screen away from them.
  const pid_t settings = sim::launchSystemSettings();
  driver.advance(2.0);
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, settings);
  EXPECT_EQ(leftBehindLines(), 0);
  EXPECT_FALSE(DodiRerCapture::watchingDenyForTesting());
}

TEST_F(AskBoxTest, WatchEndsQuietlyWhenTheBoxNeverComesOrNeverCloses) {
  ownWindowBehindOtherApp();
  driver.setGrantOnRequest(sim::Permission::screenRecording, true);  // granted at once: no box
  DodiRerCapture::askScreenRecording();
  // The watch gives the box about 3 s to appear: it still runs at 2.9 s and is over at 3.4 s.
  driver.advance(2.9);
  EXPECT_TRUE(DodiRerCapture::watchingDenyForTesting());
  driver.advance(0.5);
  EXPECT_FALSE(DodiRerCapture::watchingDenyForTesting());

  // Takes the grant back and turns off the instant grant, so the next ask does put up a box.
  // Nobody answers it, and the watch gives up after 600 s: still on at 599 s, gone at 601 s.
  driver.deny(sim::Permission::screenRecording);
  driver.setGrantOnRequest(sim::Permission::screenRecording, false);
  DodiRerCapture::askScreenRecording();
  driver.advance(599);
  EXPECT_TRUE(DodiRerCapture::watchingDenyForTesting());
  driver.advance(2);
  EXPECT_FALSE(DodiRerCapture::watchingDenyForTesting());
  EXPECT_FALSE(platform::SharedApplication::isActive());
  EXPECT_EQ(leftBehindLines(), 0);
}

TEST_F(AskBoxTest, PageOpensWhenNoBoxComesInFrontWithinTwoSeconds) {
  driver.setGrantOnRequest(sim::Permission::screenRecording, true);  // the system shows no box
  DodiRerCapture::askThenOpenSettings(DodiRerCapture::kScreenRecordingPage);
  // The permission was asked for, yet the page waits 2 s for a box in front: closed at 1.9 s, open
  // at 2.2 s.
  driver.advance(1.9);
  EXPECT_EQ(driver.desktop().permissions()[sim::Permission::screenRecording].requests, 1);
  EXPECT_FALSE(happened(std::string("open url ") + DodiRerCapture::kScreenRecordingPage));
  driver.advance(0.3);
  EXPECT_TRUE(happened(std::string("open url ") + DodiRerCapture::kScreenRecordingPage));
}

TEST_F(AskBoxTest, BoxInFrontInTimeKeepsThePageClosed) {
  DodiRerCapture::askThenOpenSettings(DodiRerCapture::kScreenRecordingPage);
  // Well past the 2 s limit, so a page that was merely late would have opened by now.
  driver.advance(5);
  EXPECT_TRUE(DodiRerCapture::askBoxInFront());
  EXPECT_FALSE(happened(std::string("open url ") + DodiRerCapture::kScreenRecordingPage));
}

TEST_F(AskBoxTest, CoveredBoxIsRaisedSoonAfterOurWindowShows) {
  sim::showAskBox();
  window_ = std::make_unique<platform::Window>(Rect::make(400, 200, 600, 500), platform::WindowStyle::titled);
  window_->makeKeyAndOrderFront();
  ASSERT_TRUE(DodiRerCapture::askBoxCovered());
  DodiRerCapture::raiseAskBoxCoveredSoon();
  // The raise comes with a delay of between 0.3 s and 0.5 s, so the box is still covered at the
  // first check. The same call also leaves the denial watch running.
  driver.advance(0.3);
  EXPECT_TRUE(DodiRerCapture::askBoxCovered());
  driver.advance(0.2);
  EXPECT_FALSE(DodiRerCapture::askBoxCovered());
  EXPECT_TRUE(DodiRerCapture::watchingDenyForTesting());
}

}  // namespace
