/*
 * Finds the system's overflow control in an agent's accessibility tree and reads the frames of the
 * items on its bar. Recognition is tested first on plain values, then on hand-built trees with
 * faults put on single attributes, and last on the simulated agent and its real layout. The
 * answers keep three outcomes apart: found, absent and unreadable, where absent needs a bar that
 * could be read. Time comes from the simulated clock, so the time-out tests can compare exact
 * durations.
 */
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/shield/AppleOverflowControl.h"
#include "platform/Clock.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

namespace Overflow = DodiRerAppleOverflow;
using platform::Rect;
using sim::AXFault;
using sim::AXNode;

// The hand-built trees hang on this process id, while 4242 is used below as an id that has no
// tree.
constexpr pid_t kHost = 777;

AXNode element(std::string role, std::optional<std::string> identifier = {}, std::optional<Rect> frame = {},
               std::vector<AXNode> children = {}) {
  AXNode node;
  node.role = std::move(role);
  node.identifier = std::move(identifier);
  node.frame = frame;
  node.children = std::move(children);
  return node;
}

// The menu bar goes into extrasBar and not into children, because the lookup reaches it through
// the application's extras attribute.
AXNode applicationWithBar(std::vector<AXNode> items) {
  AXNode application = element("AXApplication");
  application.extrasBar.push_back(element("AXMenuBar", {}, {}, std::move(items)));
  return application;
}

const Rect kControlFrame = Rect::make(1000, 0, 30, 24);

// The accessibility API answers only a trusted process, so trust is granted before each test, once
// the base class has set up the world.
class AppleOverflowTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.setAccessibilityTrusted(true);
  }
};

// --- Recognition ---

struct MatchCase {
  const char* name;
  std::optional<std::string> role;
  std::optional<std::string> identifier;
  std::vector<std::string> inner;
  bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatchCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class ControlMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ControlMatch, FollowsTheRecognitionRules) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(AppleOverflowControl::matches(c.role, c.identifier, c.inner), c.expected);
}

// A match needs the button role, an identifier that is missing, empty or one of the control's two,
// and no system item inside. The inner com.example.x does no harm, while menu-bar-overflow fails
// although both valid identifiers begin with it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ControlMatch,
    ::testing::Values(MatchCase{"a bare button", "AXButton", std::nullopt, {}, true},
                      MatchCase{"an empty identifier", "AXButton", "", {"com.example.x"}, true},
                      MatchCase{"the closed control", "AXButton", "menu-bar-overflow-indicator", {}, true},
                      MatchCase{"the open control", "AXButton", "menu-bar-overflow-indicator-expanded", {}, true},
                      MatchCase{"a button holding a system item", "AXButton", std::nullopt,
                                {"x", "com.apple.menuextra.battery"}, false},
                      MatchCase{"a system item itself", "AXButton", "com.apple.menuextra.clock", {}, false},
                      MatchCase{"another identifier", "AXButton", "menu-bar-overflow", {}, false},
                      MatchCase{"not a button", "AXMenuBarItem", "menu-bar-overflow-indicator", {}, false},
                      MatchCase{"no role", std::nullopt, std::nullopt, {}, false}));

// This test is stricter than matches: a missing or empty identifier can still belong to the
// control, but it is not proof of it.
TEST(AppleOverflowControlIdentifiers, OnlyTheTwoOfTheControl) {
  EXPECT_FALSE(AppleOverflowControl::isOwnIdentifier(std::nullopt));
  EXPECT_FALSE(AppleOverflowControl::isOwnIdentifier(""));
  EXPECT_FALSE(AppleOverflowControl::isOwnIdentifier("menu-bar-overflow-indicator-expanded-2"));
  EXPECT_TRUE(AppleOverflowControl::isOwnIdentifier("menu-bar-overflow-indicator"));
  EXPECT_TRUE(AppleOverflowControl::isOwnIdentifier("menu-bar-overflow-indicator-expanded"));
}

// --- Reading a hand-built agent ---

TEST_F(AppleOverflowTest, FindsTheControlPastSlivers) {
  // Both buttons ahead of the control must be passed over: this one is only 0.5 pt wide, and the
  // next holds a system item. A search that stopped at the first button would answer 900 or 950
  // instead of 1000.
  AXNode sliver = element("AXButton", {}, Rect::make(900, 0, 0.5, 24));
  AXNode holder = element("AXButton", {}, Rect::make(950, 0, 30, 24), {element("AXMenuBarItem", "com.apple.menuextra.battery")});
  AXNode control = element("AXButton", {}, kControlFrame);
  driver.setAXTree(kHost, applicationWithBar({sliver, holder, control}));

  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::found(kControlFrame));
  const auto found = Overflow::control(kHost);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->frame, kControlFrame);
  EXPECT_FALSE(found->expanded);  // no identifier: closed
  const auto role = found->element.attribute("AXRole");
  ASSERT_TRUE(role && role->text());
  EXPECT_EQ(*role->text(), "AXButton");

  driver.setAXTree(kHost, applicationWithBar({element("AXButton", "menu-bar-overflow-indicator-expanded", kControlFrame)}));
  ASSERT_TRUE(Overflow::control(kHost).has_value());
  EXPECT_TRUE(Overflow::control(kHost)->expanded);
}

TEST_F(AppleOverflowTest, TellsAnAbsentControlFromAnUnreadableBar) {
  driver.setAXTree(kHost, applicationWithBar({}));
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::absent());
  EXPECT_FALSE(Overflow::control(kHost).has_value());

  // A bar that was read and holds only other buttons is absent, the same answer as for an empty
  // bar.
  driver.setAXTree(kHost, applicationWithBar({element("AXButton", "com.apple.menuextra.clock", kControlFrame)}));
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::absent());

  driver.setAXTree(kHost, element("AXApplication"));  // no extras bar at all
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::unreadable());

  AXNode brokenChildren = applicationWithBar({element("AXButton", {}, kControlFrame)});
  // The control is in the tree, but the list holding it cannot be read. Answering absent here
  // would claim that the control is gone when nothing is known.
  brokenChildren.extrasBar.front().faults["AXChildren"] = AXFault::wrongType;
  driver.setAXTree(kHost, brokenChildren);
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::unreadable());

  AXNode wrongBar = applicationWithBar({element("AXButton", {}, kControlFrame)});
  // This time the fault is on the application's own attribute, one step before the bar, and the
  // answer must be the same.
  wrongBar.faults["AXExtrasDodiRer"] = AXFault::wrongType;
  driver.setAXTree(kHost, wrongBar);
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::unreadable());
  EXPECT_FALSE(Overflow::control(kHost).has_value());

  EXPECT_EQ(Overflow::lookup(4242), Overflow::Lookup::unreadable());  // no such process
}

TEST_F(AppleOverflowTest, UnreadablePartsReadAsZeroOrAbsent) {
  // A role that is not text, or a width that cannot be read, disqualifies the child.
  AXNode wrongRole = element("AXButton", {}, kControlFrame);
  wrongRole.faults["AXRole"] = AXFault::wrongType;
  AXNode noSize = element("AXButton", {}, Rect::make(900, 0, 30, 24));
  noSize.faults["AXSize"] = AXFault::unreadable;
  // Unreadable inner children leave the list empty, so the button still qualifies.
  AXNode innerUnreadable = element("AXButton", {}, kControlFrame, {element("AXMenuBarItem", "com.apple.menuextra.x")});
  // The inner identifier is that of a system item and would rule the button out if it could be
  // read.
  innerUnreadable.faults["AXChildren"] = AXFault::unreadable;
  driver.setAXTree(kHost, applicationWithBar({wrongRole, noSize, innerUnreadable}));
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::found(kControlFrame));
}

TEST_F(AppleOverflowTest, BarItemFramesComeFromTheWindowThatSpansTheScreen) {
  const Rect screen = Rect::make(0, 0, 1440, 900);
  AXNode partial = element("AXMenuBarItem", {}, Rect::make(300, 24, 20, 24));
  partial.faults["AXSize"] = AXFault::unreadable;
  // The left edge and the width are each off by 0.5 pt and still count as spanning the screen.
  // Height and top edge differ from the screen's altogether, so only the horizontal extent is
  // compared.
  AXNode spanning = element("AXWindow", {}, Rect::make(0.5, 24, 1440.5, 24),
                            {element("AXMenuBarItem", {}, Rect::make(100, 24, 22, 24)), partial});
  // An offset of a whole point is already too much, here in the left edge and in the next window
  // in the width.
  AXNode shifted = element("AXWindow", {}, Rect::make(1, 24, 1440, 24), {element("AXMenuBarItem", {}, Rect::make(1, 1, 1, 1))});
  AXNode narrower = element("AXWindow", {}, Rect::make(0, 24, 1439, 24), {element("AXMenuBarItem", {}, Rect::make(2, 2, 2, 2))});
  // This element matches the screen exactly and is left out only because its role is not a window.
  AXNode notAWindow = element("AXGroup", {}, screen, {element("AXMenuBarItem", {}, Rect::make(3, 3, 3, 3))});
  AXNode application = element("AXApplication", {}, {}, {shifted, spanning, narrower, notAWindow});
  driver.setAXTree(kHost, application);

  // The item without a readable size stays in the list with its origin and a zero size, so one
  // unreadable attribute does not drop an item.
  EXPECT_EQ(Overflow::barItemFrames(kHost, screen),
            (std::vector<Rect>{Rect::make(100, 24, 22, 24), Rect::make(300, 24, 0, 0)}));
  EXPECT_TRUE(Overflow::barItemFrames(4242, screen).empty());
}

// --- The simulated agent ---

TEST_F(AppleOverflowTest, ReadsTheSystemOverflowOfAFullBar) {
  // The agent exists under this system version and not under 15, as the next test shows. Seventy
  // items are more than the 1440 pt bar can hold, which makes the layout overflow.
  driver.setOSVersion(27);
  driver.launchApp("Busy", 70);
  const auto agent = Overflow::agentPID();
  ASSERT_TRUE(agent.has_value());

  const sim::BarLayout* layout = driver.desktop().bar().layoutFor(driver.desktop(), 0);
  ASSERT_TRUE(layout && layout->overflowed);
  std::optional<Rect> arrow;
  for (const auto& placed : layout->items) {
    if (placed.id == driver.desktop().bar().arrowId()) arrow = placed.frame;
  }
  ASSERT_TRUE(arrow.has_value());

  EXPECT_EQ(Overflow::lookup(*agent), Overflow::Lookup::found(*arrow));
  EXPECT_FALSE(Overflow::control(*agent)->expanded);
  const Rect screen = Rect::make(0, 0, 1440, 900);
  // The bar's own window lists what the bar shows, left to right; the pile is closed.
  std::vector<Rect> shown;
  for (const auto& placed : layout->items) {
    // The layout lists bar items from the right, so inserting each at the front gives the
    // left-to-right order that barItemFrames answers with.
    if (placed.spot == sim::ItemSpot::bar) shown.insert(shown.begin(), placed.frame);
  }
  EXPECT_EQ(Overflow::barItemFrames(*agent, screen), shown);

  // Pressing the control opens the system's overflow.
  ASSERT_TRUE(Overflow::control(*agent)->element.perform("AXPress").has_value());
  // The control is read afresh, because expanded tells the state at the time of the reading.
  EXPECT_TRUE(Overflow::control(*agent)->expanded);
  std::vector<Rect> pile;
  for (const auto& placed : driver.desktop().bar().layoutFor(driver.desktop(), 0)->items) {
    if (placed.spot == sim::ItemSpot::pile) pile.push_back(placed.frame);
  }
  ASSERT_FALSE(pile.empty());
  shown.insert(shown.end(), pile.begin(), pile.end());  // then the open pile's own bar window
  EXPECT_EQ(Overflow::barItemFrames(*agent, screen), shown);
}

TEST_F(AppleOverflowTest, AnAgentWithRoomShowsNoControl) {
  driver.setOSVersion(27);
  driver.launchApp("Small", 2);
  const auto agent = Overflow::agentPID();
  ASSERT_TRUE(agent.has_value());
  EXPECT_EQ(Overflow::lookup(*agent), Overflow::Lookup::absent());
  // An agent that was there a moment ago must not be answered any more once the system version has
  // none.
  driver.setOSVersion(15);
  driver.launchApp("Other", 1);
  EXPECT_FALSE(Overflow::agentPID().has_value());
}

TEST_F(AppleOverflowTest, ASlowAgentTimesOutWithinEachCallsLimit) {
  driver.setAXTree(kHost, applicationWithBar({element("AXButton", {}, kControlFrame)}));
  driver.setAXHostDelay(kHost, 30.0);  // far past every time-out

  // The simulated clock moves only by what the call waits, so the difference is the time-out
  // itself: 0.25 s for lookup and barItemFrames, 0.5 s for control, and never the 30 s delay.
  double before = platform::Clock::uptime();
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::unreadable());
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - before, 0.25);

  before = platform::Clock::uptime();
  EXPECT_FALSE(Overflow::control(kHost).has_value());
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - before, 0.5);

  before = platform::Clock::uptime();
  EXPECT_TRUE(Overflow::barItemFrames(kHost, Rect::make(0, 0, 1440, 900)).empty());
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - before, 0.25);

  // Slow but within the limit: answered, each message taking its time.
  driver.setAXHostDelay(kHost, 0.1);
  // The number of messages is taken from the simulation instead of being fixed here, so a lookup
  // that asks for one attribute more still passes as long as each message costs its 0.1 s.
  const std::size_t messagesBefore = driver.desktop().ax().messages(kHost);
  before = platform::Clock::uptime();
  EXPECT_EQ(Overflow::lookup(kHost), Overflow::Lookup::found(kControlFrame));
  const std::size_t messages = driver.desktop().ax().messages(kHost) - messagesBefore;
  EXPECT_NEAR(platform::Clock::uptime() - before, 0.1 * static_cast<double>(messages), 1e-9);
}

}  // namespace
