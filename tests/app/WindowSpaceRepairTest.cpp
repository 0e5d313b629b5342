#include "app/WindowSpaceRepair.h"
#include "app/WindowSpaceRule.h"

#include "platform/ProcessInfo.h"
#include "platform/SystemLog.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace CB = platform::CollectionBehavior;
using platform::Rect;
using WindowSpaceRule::Flip;

TEST(WindowSpaceRuleTest, FlipsAndTemporaryBehaviours) {
  struct Case {
    unsigned behaviour;
    Flip flip;
    unsigned temporary;
  };
  const Case cases[] = {
      {0, Flip::joinEverySpace, CB::canJoinAllSpaces},
      {CB::moveToActiveSpace | CB::fullScreenAuxiliary, Flip::joinEverySpace, CB::canJoinAllSpaces | CB::fullScreenAuxiliary},
      {CB::stationary, Flip::joinEverySpace, CB::canJoinAllSpaces | CB::stationary},
      {CB::canJoinAllSpaces | CB::stationary | CB::ignoresCycle, Flip::leaveEverySpace, CB::ignoresCycle},
      {CB::canJoinAllSpaces | CB::moveToActiveSpace, Flip::leaveEverySpace, CB::moveToActiveSpace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const auto plan = WindowSpaceRule::plan(c.behaviour);
    EXPECT_EQ(plan.flip, c.flip);
    EXPECT_EQ(plan.temporaryBehaviour, c.temporary);
  }
  EXPECT_STREQ(WindowSpaceRule::name(Flip::joinEverySpace), "joinEverySpace");
  EXPECT_STREQ(WindowSpaceRule::name(Flip::leaveEverySpace), "leaveEverySpace");
}

class WindowSpaceRepairTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    WindowSpaceRepair::resetForTesting();
  }
  void TearDown() override {
    WindowSpaceRepair::resetForTesting();
    windows_.clear();
    WorldTest::TearDown();
  }

  platform::Window& shownWindow(unsigned style = platform::WindowStyle::titled, unsigned behaviour = 0) {
    windows_.push_back(std::make_unique<platform::Window>(Rect::make(200, 200, 500, 400), style));
    platform::Window& window = *windows_.back();
    window.setCollectionBehavior(behaviour);
    window.makeKeyAndOrderFront();
    return window;
  }
  static bool onScreen(const platform::Window& window) {
    const auto info = platform::WindowServer::window(window.windowNumber());
    return info && info->isOnScreen;
  }
  static std::vector<std::string> putBackLines() {
    std::vector<std::string> out;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      if (entry.text.find("PUTBACK") != std::string::npos) out.push_back(entry.text);
    }
    return out;
  }

  std::vector<std::unique_ptr<platform::Window>> windows_;
};

TEST_F(WindowSpaceRepairTest, StrandedWindowJoinsEverySpaceForAMomentAndComesBack) {
  platform::Window& window = shownWindow(platform::WindowStyle::titled, CB::moveToActiveSpace);
  sim::strandWindow(window.windowNumber());
  ASSERT_FALSE(onScreen(window));

  WindowSpaceRepair::checkLater(window);
  driver.advance(0.14);
  EXPECT_EQ(window.collectionBehavior(), CB::moveToActiveSpace);
  driver.advance(0.02);
  EXPECT_EQ(window.collectionBehavior(), CB::canJoinAllSpaces);
  EXPECT_TRUE(onScreen(window));
  driver.advance(0.3);
  EXPECT_EQ(window.collectionBehavior(), CB::moveToActiveSpace);
  EXPECT_TRUE(onScreen(window));
  EXPECT_TRUE(WindowSpaceRepair::repairsForTesting().empty());
  ASSERT_EQ(putBackLines().size(), 1u);
  EXPECT_EQ(putBackLines()[0], "PUTBACK window " + std::to_string(window.windowNumber()) +
                                   " (Window, joinEverySpace) was on no Space - put back, on screen now: true");
}

TEST_F(WindowSpaceRepairTest, AllSpacesWindowLeavesThemForAMomentAndGetsItsExactBehaviourBack) {
  const unsigned behaviour = CB::canJoinAllSpaces | CB::stationary | CB::fullScreenAuxiliary;
  platform::Panel panel(Rect::make(10, 10, 200, 100), platform::WindowStyle::titled);
  panel.setCollectionBehavior(behaviour);
  panel.orderFront();
  sim::strandWindow(panel.windowNumber());
  WindowSpaceRepair::checkLater(panel);
  driver.advance(0.2);
  EXPECT_EQ(panel.collectionBehavior(), CB::fullScreenAuxiliary);
  driver.advance(0.3);
  EXPECT_EQ(panel.collectionBehavior(), behaviour);
  ASSERT_EQ(putBackLines().size(), 1u);
  EXPECT_NE(putBackLines()[0].find("(Panel, leaveEverySpace)"), std::string::npos);
}

TEST_F(WindowSpaceRepairTest, FailedPutBackIsNotRepeatedUntilTheWindowWasSeenOnScreen) {
  WindowSpaceRepair::start();
  platform::Window& window = shownWindow();
  platform::Window& other = shownWindow();
  sim::strandWindow(window.windowNumber(), /*flipPutsBack=*/false);
  window.makeKey();
  driver.advance(1);
  ASSERT_EQ(putBackLines().size(), 1u);
  EXPECT_NE(putBackLines()[0].find("on screen now: false"), std::string::npos);
  EXPECT_EQ(WindowSpaceRepair::repairsForTesting().at(window.windowNumber()), 1);

  // Key again: checked, but not put back a second time.
  other.makeKey();
  window.makeKey();
  driver.advance(1);
  EXPECT_EQ(putBackLines().size(), 1u);

  // Once a check sees it on screen, its entry goes.
  sim::moveWindowToSpace(window.windowNumber(), 1);
  window.orderFront();
  WindowSpaceRepair::checkLater(window);
  driver.advance(1);
  EXPECT_TRUE(WindowSpaceRepair::repairsForTesting().empty());
}

TEST_F(WindowSpaceRepairTest, WindowsThatAreReachableOrHiddenAreLeftAlone) {
  platform::Window& visible = shownWindow(platform::WindowStyle::titled, CB::moveToActiveSpace);
  platform::Window& elsewhere = shownWindow(platform::WindowStyle::titled, CB::moveToActiveSpace);
  sim::moveWindowToSpace(elsewhere.windowNumber(), 2);
  platform::Window& minimised = shownWindow(platform::WindowStyle::titled, CB::moveToActiveSpace);
  sim::strandWindow(minimised.windowNumber());
  minimised.miniaturize();
  platform::Window& hidden = shownWindow(platform::WindowStyle::titled, CB::moveToActiveSpace);
  sim::strandWindow(hidden.windowNumber());
  hidden.orderOut();

  for (platform::Window* window : {&visible, &elsewhere, &minimised, &hidden}) WindowSpaceRepair::checkLater(*window);
  driver.advance(1);
  for (platform::Window* window : {&visible, &elsewhere, &minimised, &hidden}) {
    EXPECT_EQ(window->collectionBehavior(), CB::moveToActiveSpace);
  }
  EXPECT_TRUE(putBackLines().empty());
  EXPECT_TRUE(WindowSpaceRepair::repairsForTesting().empty());
}

// A borderless panel that still takes the keyboard, as pop-up panels do.
class KeyablePanel : public platform::Panel {
 public:
  using Panel::Panel;
  bool canBecomeKey() const override { return true; }
};

TEST_F(WindowSpaceRepairTest, KeyChangesCheckTitledWindowsOnly) {
  WindowSpaceRepair::start();
  WindowSpaceRepair::start();
  KeyablePanel panel(Rect::make(10, 10, 200, 100), platform::WindowStyle::borderless);
  panel.orderFront();
  sim::strandWindow(panel.windowNumber());
  panel.makeKey();
  driver.advance(1);
  EXPECT_TRUE(putBackLines().empty());

  // The application becoming active checks every visible titled window.
  platform::Window& titled = shownWindow();
  driver.advance(1);
  sim::strandWindow(titled.windowNumber());
  const pid_t other = driver.launchApp("com.example.other", "Other");
  driver.activateApp(other);
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  driver.advance(1);
  EXPECT_EQ(putBackLines().size(), 1u);
  EXPECT_TRUE(onScreen(titled));
}

}  // namespace
