/*
 * Checks what is read from the Accessibility tree of the menu bar agent: the overflow control, the
 * essential items, the items in each bar window, and where the menus end. Some tests use the tree
 * that the simulated bar builds itself and compare with its layout; the others replace it with a
 * hand-made tree to reach edge cases. Frames are in Accessibility space, with y growing downwards
 * from the main screen's top, while displays are added in AppKit space with y growing upwards. The
 * agent exists only from system version 27 on, so a test that changes the version has to sync the
 * bar before reading again. The last group counts messages to show how many requests one item
 * costs.
 */
#include "menu-bar/census/DodiRerBarGeometry.h"

#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Geometry = DodiRerBarGeometry;
using platform::AXElement;
using platform::Rect;
using sim::AXFault;
using sim::AXNode;
using sim::BarWorld;

// Whatever is not passed stays absent, not empty, so a test can tell an attribute that is not
// there from one with an empty text.
AXNode element(std::string role, std::optional<std::string> identifier = {}, std::optional<Rect> frame = {},
               std::vector<AXNode> children = {}) {
  AXNode node;
  node.role = std::move(role);
  node.identifier = std::move(identifier);
  node.frame = frame;
  node.children = std::move(children);
  return node;
}

// The argument order differs from the builder above: description and title come before the
// identifier. That is also the order in which a label is chosen for an item.
AXNode labelled(Rect frame, std::optional<std::string> description, std::optional<std::string> title = {},
                std::optional<std::string> identifier = {}) {
  AXNode node = element("AXMenuBarItem", std::move(identifier), frame);
  node.description = std::move(description);
  node.title = std::move(title);
  return node;
}

AXNode window(Rect frame, std::vector<AXNode> items) { return element("AXWindow", {}, frame, std::move(items)); }

// Windows hang below the application as plain children, while the extras sit in a bar of their
// own. The two are read by different queries, so a test usually fills only one of them.
AXNode agentWith(std::vector<AXNode> extras, std::vector<AXNode> windows = {}) {
  AXNode application = element("AXApplication", {}, {}, std::move(windows));
  application.extrasBar.push_back(element("AXMenuBar", {}, {}, std::move(extras)));
  return application;
}

// The main screen's bar in Accessibility space. A window with this frame is taken as belonging to
// the first screen.
const Rect kPrimaryBar = Rect::make(0, 0, 1440, 24);

// Base for the tests that need a running agent. It gives access to the simulated bar's own layout,
// so expected positions come from there and need not be written out as numbers.
class BarGeometryTest : public testsupport::WorldTest {
 protected:
  // Trust has to be given, as nothing can be read without it. The version must change before the
  // sync, because it is the sync that starts the agent under the new system; marking the bar dirty
  // makes it lay itself out anew.
  void SetUp() override {
    WorldTest::SetUp();
    driver.setAccessibilityTrusted(true);
    driver.setOSVersion(27);
    driver.desktop().bar().markDirty();
    driver.desktop().bar().sync(driver.desktop());  // the agent starts with the new system
  }
  void setAgent(const AXNode& tree) { driver.setAXTree(BarWorld::kAgentPid, tree); }
  const sim::BarLayout& layout() { return *driver.desktop().bar().layoutFor(driver.desktop(), 0); }
  // Gives an empty rectangle when the item has no place in the layout. A wrong id therefore shows
  // up as a position of 0 in the comparison and not as a crash.
  Rect placed(std::uint64_t item) {
    for (const auto& entry : layout().items) {
      if (entry.id == item) return entry.frame;
    }
    return {};
  }
  // The clock's label is the time it shows and changes with it, so it is recognised by its colon.
  // Other items are found by their exact label; 0 means that none matched.
  std::uint64_t systemItem(const std::string& label) {
    for (const auto& item : driver.desktop().bar().items()) {
      if (item.label == label || (label == "clock" && item.label.find(':') != std::string::npos)) return item.id;
    }
    return 0;
  }
  platform::Screen screen(std::size_t index) { return platform::Screens::all().at(index); }
};

// --- The agent's extras bar ---

TEST_F(BarGeometryTest, TheSimulatedAgentShowsTheEssentialsAndTheOverflowControl) {
  auto geometry = Geometry::dodiRerAgentGeometry();
  EXPECT_FALSE(geometry.overflowFrame.has_value());  // nothing overflows yet
  const double battery = placed(systemItem("Battery")).midX();
  const double controlCenter = placed(systemItem("Control Center")).midX();
  const double clock = placed(systemItem("clock")).midX();
  // Left to right; Control Center is found as the item and again as its inner element.
  EXPECT_EQ(geometry.essentials, (std::vector<Geometry::Essential>{{"the Battery", battery},
                                                                    {"Control Center", controlCenter},
                                                                    {"Control Center", controlCenter},
                                                                    {"the Clock", clock}}));

  // Eighty items are more than the bar can hold, so the arrow appears. Its frame in the layout
  // must be the one found through the tree.
  driver.launchApp("Crowd", 80);
  geometry = Geometry::dodiRerAgentGeometry();
  ASSERT_TRUE(geometry.overflowFrame.has_value());
  EXPECT_EQ(*geometry.overflowFrame, placed(driver.desktop().bar().arrowId()));
}

// The second button has the known identifier but the same left edge, and the one found first
// stays. A button at 850 then wins because it is further left. The sliver at 10 would beat them
// all, but at 0.5 points wide it is passed over.
TEST_F(BarGeometryTest, OverflowControlLeftmostWinsAndEqualsKeepTheFirst) {
  const AXNode first = element("AXButton", {}, Rect::make(900, 0, 30, 24));
  const AXNode equal = element("AXButton", "menu-bar-overflow-indicator", Rect::make(900, 2, 30, 20));
  setAgent(agentWith({first, equal}));
  EXPECT_EQ(Geometry::dodiRerAgentGeometry().overflowFrame, Rect::make(900, 0, 30, 24));

  const AXNode further = element("AXButton", "menu-bar-overflow-indicator-expanded", Rect::make(850, 0, 30, 24));
  const AXNode sliver = element("AXButton", {}, Rect::make(10, 0, 0.5, 24));  // too narrow to count
  setAgent(agentWith({first, equal, further, sliver}));
  EXPECT_EQ(Geometry::dodiRerAgentGeometry().overflowFrame, Rect::make(850, 0, 30, 24));
}

// A plain button can be the control even with no identifier, so there has to be a way to rule out
// buttons that merely wrap a system item. The same frame is tried with and without such a child,
// and only the child makes the difference.
TEST_F(BarGeometryTest, AButtonHoldingASystemItemIsNotTheControl) {
  const Rect frame = Rect::make(700, 0, 30, 24);
  setAgent(agentWith({element("AXButton", {}, frame, {element("AXMenuBarItem", "com.apple.menuextra.wifi")})}));
  EXPECT_FALSE(Geometry::dodiRerAgentGeometry().overflowFrame.has_value());
  setAgent(agentWith({element("AXButton", {}, frame)}));
  EXPECT_EQ(Geometry::dodiRerAgentGeometry().overflowFrame, frame);
}

TEST_F(BarGeometryTest, EssentialsAreFoundAsChildrenAndInnerElements) {
  const Rect clock = Rect::make(1300, 0, 80, 24);
  const AXNode holder = element("AXMenuBarItem", "com.apple.menuextra.clock", clock,
                                {element("AXMenuBarItem", "com.apple.menuextra.clock", clock)});
  const AXNode battery = element("AXMenuBarItem", "com.apple.menuextra.battery", Rect::make(1200, 0, 30, 24));
  const AXNode thinBattery = element("AXMenuBarItem", "com.apple.menuextra.battery", Rect::make(1100, 0, 0.5, 24));
  const AXNode other = element("AXMenuBarItem", "com.apple.menuextra.wifi", Rect::make(1000, 0, 30, 24));
  setAgent(agentWith({holder, battery, thinBattery, other}));
  EXPECT_EQ(Geometry::dodiRerAgentGeometry().essentials,
            (std::vector<Geometry::Essential>{{"the Clock", 1340}, {"the Clock", 1340}, {"the Battery", 1215}}));
}

TEST_F(BarGeometryTest, NoAgentOrAnUnreadableBarGivesNothing) {
  AXNode broken = agentWith({element("AXButton", {}, Rect::make(900, 0, 30, 24))});
  // The bar is there and holds a good button, but its list of children has the wrong type. That
  // has to read as nothing found, the same as with no agent at all.
  broken.extrasBar.front().faults["AXChildren"] = AXFault::wrongType;
  setAgent(broken);
  auto geometry = Geometry::dodiRerAgentGeometry();
  EXPECT_FALSE(geometry.overflowFrame.has_value());
  EXPECT_TRUE(geometry.essentials.empty());

  // Changing the version alone is not enough: the sync is what ends the agent. After it there is
  // no tree left to read.
  driver.setOSVersion(15);  // the agent runs only from 27 on
  driver.desktop().bar().sync(driver.desktop());
  geometry = Geometry::dodiRerAgentGeometry();
  EXPECT_FALSE(geometry.overflowFrame.has_value());
  EXPECT_TRUE(geometry.essentials.empty());
}

// --- The agent's bar windows ---

TEST_F(BarGeometryTest, TheSimulatedAgentListsEachBarsItemsInItsWindow) {
  driver.launchApp("Weather", 2);
  std::vector<Rect> shown;
  for (const auto& entry : layout().items) {
    // The layout lists its items from right to left, so each one is put in at the front to get the
    // order in which frames are returned. Items that are not in the bar itself, such as those in
    // the overflow, are skipped.
    if (entry.spot == sim::ItemSpot::bar) shown.insert(shown.begin(), entry.frame);  // left to right
  }
  EXPECT_EQ(Geometry::barItemFrames(screen(0)), shown);
  // Counting up to the left edge of the rightmost item gives every item but that one. The menus
  // end 3 points before the leftmost item.
  EXPECT_EQ(*Geometry::mainBarItemsLeft(shown.back().minX()), static_cast<int>(shown.size()) - 1);
  // The leftmost item is where the menus on that bar end.
  EXPECT_EQ(Geometry::screenMenusEnds(0), std::vector<double>{shown.front().minX() - 3});
}

TEST_F(BarGeometryTest, AWindowBelongsToAScreenWithinLessThanAPoint) {
  // Starts half a point in and is half a point narrower, which is still within the limit. The next
  // window is a full point too narrow and drops out, and a group with the exact frame fails
  // because it is not a window. Inside a matching window, an item 0.9 points wide is ignored as
  // well.
  const AXNode close = window(Rect::make(0.5, 0, 1439.5, 24), {labelled(Rect::make(100, 0, 20, 24), "a")});
  const AXNode off = window(Rect::make(0, 0, 1439, 24), {labelled(Rect::make(200, 0, 20, 24), "b")});
  const AXNode notWindow = element("AXGroup", {}, kPrimaryBar, {labelled(Rect::make(300, 0, 20, 24), "c")});
  const AXNode thin = window(kPrimaryBar, {labelled(Rect::make(400, 0, 0.9, 24), "d"),
                                           labelled(Rect::make(500, 0, 20, 24), "e")});
  setAgent(agentWith({}, {close, off, notWindow, thin}));
  EXPECT_EQ(Geometry::barItemFrames(screen(0)),
            (std::vector<Rect>{Rect::make(100, 0, 20, 24), Rect::make(500, 0, 20, 24)}));
}

// For x = 100 the limit is 99: the item at 99.5 is not counted, the one at 98.9 is. The second
// window has no items and counts 0, so the larger result, 1, stands.
TEST_F(BarGeometryTest, ItemsLeftOfAPointCountBelowXMinusOne) {
  setAgent(agentWith({}, {window(kPrimaryBar, {labelled(Rect::make(99.5, 0, 20, 24), "edge"),
                                               labelled(Rect::make(98.9, 0, 20, 24), "in")}),
                          window(kPrimaryBar, {})}));
  EXPECT_EQ(Geometry::mainBarItemsLeft(100), 1);  // the largest count of the primary screen's windows

  // Windows of other screens only: nothing, not 0.
  setAgent(agentWith({}, {window(Rect::make(1440, 0, 1920, 24), {labelled(Rect::make(1500, 0, 20, 24), "x")})}));
  EXPECT_EQ(Geometry::mainBarItemsLeft(2000), std::nullopt);
  // An empty window on the right screen is a real answer of 0. Callers must keep it apart from no
  // value, which means that no window of that screen was found.
  setAgent(agentWith({}, {window(kPrimaryBar, {})}));
  EXPECT_EQ(Geometry::mainBarItemsLeft(2000), 0);
}

TEST_F(BarGeometryTest, ItemsBetweenAreListedWithTheirLabels) {
  // Listed out of order on purpose: the result is sorted by position, so 1180 comes before 1204.
  // Each entry shows left edge plus width and then the label, with a dash when there is none. The
  // item at 1300 lies outside the range asked for.
  const AXNode first = window(kPrimaryBar, {labelled(Rect::make(1204, 0, 24, 24), std::nullopt, "Focus"),
                                            labelled(Rect::make(1180, 0, 20, 24), std::nullopt),
                                            labelled(Rect::make(1300, 0, 20, 24), "outside")});
  setAgent(agentWith({}, {first}));
  EXPECT_EQ(Geometry::mainBarItemsBetween(1100, 1250), "[1180.0+20.0 -, 1204.0+24.0 Focus]");

  // An empty description gives way to the title, and an empty title to the identifier. Widths are
  // rounded to one decimal, so 20.26 shows as 20.3. Labels are cut to 24 characters as a reader
  // sees them: the accented letter and the weather symbol count as one each, however many bytes
  // they take.
  const AXNode second = window(kPrimaryBar, {labelled(Rect::make(10, 0, 20.26, 24), "", "Title wins"),
                                             labelled(Rect::make(40, 0, 20, 24), "", "", "ident"),
                                             labelled(Rect::make(70, 0, 20, 24), "abcdefghijklmnopqrstuvwxyz0123"),
                                             labelled(Rect::make(100, 0, 20, 24), "Wéather – 🌤️ sunny spells ahead")});
  setAgent(agentWith({}, {first, second}));
  EXPECT_EQ(Geometry::mainBarItemsBetween(0, 1250),
            "[1180.0+20.0 -, 1204.0+24.0 Focus] [10.0+20.3 Title wins, 40.0+20.0 ident, "
            "70.0+20.0 abcdefghijklmnopqrstuvwx, 100.0+20.0 Wéather – 🌤️ sunny spells]");
  // Touching edges are not between; each window of the screen still shows.
  EXPECT_EQ(Geometry::mainBarItemsBetween(1228, 1300), "[] []");

  // Three results must stay distinct: an empty text when the agent has no window on the main
  // screen, empty brackets for a window with nothing in range, and a question mark when there is
  // no agent to ask.
  setAgent(agentWith({}, {window(Rect::make(1440, 0, 800, 24), {})}));
  EXPECT_EQ(Geometry::mainBarItemsBetween(0, 2000), "");
  driver.setOSVersion(26);
  driver.desktop().bar().sync(driver.desktop());
  EXPECT_EQ(Geometry::mainBarItemsBetween(0, 2000), "?");
}

TEST_F(BarGeometryTest, NoScreenGivesNothingLeftAndAQuestionMark) {
  // With no screen left there is nothing to compare windows with, so the count has no value. The
  // notch question still needs an answer and says yes in that case.
  driver.removeDisplay(1);
  EXPECT_EQ(Geometry::mainBarItemsLeft(100), std::nullopt);
  EXPECT_EQ(Geometry::mainBarItemsBetween(0, 100), "?");
  EXPECT_TRUE(Geometry::coverScreenHasNotch());
}

// --- Menus ends ---

class MenusEndsTest : public BarGeometryTest {
 protected:
  // The second screen is 1080 points high and shares its bottom edge with the main one of 900. Its
  // top is therefore at 900 − 1080 = −180 in Accessibility space, which is the y used for its bar
  // windows below.
  void SetUp() override {
    BarGeometryTest::SetUp();
    // A second screen right of the primary one.
    driver.addDisplay(Rect::make(1440, 0, 1920, 1080));
  }
};

// The second screen's first item is at 2000, so its menus end at 1997. A menu end of 500 lies on
// the main screen, which has no window here, so 500 + 8 = 508 is put in front as a substitute.
// With 0 or −20 no substitute is added.
TEST_F(MenusEndsTest, ZeroKeepsTheAgentsOrderAndAScreenWithoutAWindowGetsTheFallbackFirst) {
  const AXNode second = window(Rect::make(1440, -180, 1920, 24), {labelled(Rect::make(2000, -180, 20, 24), "x")});
  setAgent(agentWith({}, {second}));
  EXPECT_EQ(Geometry::screenMenusEnds(0), std::vector<double>{1997});
  EXPECT_EQ(Geometry::screenMenusEnds(500), (std::vector<double>{508, 1997}));
  EXPECT_EQ(Geometry::screenMenusEnds(-20), std::vector<double>{1997});  // no screen holds it
}

// The main screen's windows end at 480 and 1200. For menus up to 490 an end has to be at least
// 486, so 1200 moves to the front and the rest keep their order. For 484 the limit is 480, which
// just qualifies and is nearer. For 1300 neither reaches the limit, and 1997 does not stand in
// because it is on the other screen.
TEST_F(MenusEndsTest, TheFrontScreensEndNearestRightOfTheMenusMovesFirst) {
  const AXNode second = window(Rect::make(1440, -180, 1920, 24), {labelled(Rect::make(2000, -180, 20, 24), "x")});
  const AXNode low = window(kPrimaryBar, {labelled(Rect::make(483, 0, 20, 24), "a")});
  const AXNode high = window(kPrimaryBar, {labelled(Rect::make(1203, 0, 20, 24), "b")});
  setAgent(agentWith({}, {second, low, high}));
  EXPECT_EQ(Geometry::screenMenusEnds(490), (std::vector<double>{1200, 1997, 480}));  // 480 is below 490 − 4
  EXPECT_EQ(Geometry::screenMenusEnds(484), (std::vector<double>{480, 1997, 1200}));  // within the slack
  EXPECT_EQ(Geometry::screenMenusEnds(1300), (std::vector<double>{1997, 480, 1200}));  // none qualifies
}

// A usable button outranks items even when an item lies further left: 600 − 3 = 597, not 297. The
// button at 500 is too thin to count. The second window has only a thin item and so adds no end at
// all, rather than a 0.
TEST_F(MenusEndsTest, ButtonsDecideWhereAWindowsMenusEnd) {
  const AXNode mixed = window(kPrimaryBar, {labelled(Rect::make(300, 0, 20, 24), "item"),
                                            element("AXButton", {}, Rect::make(600, 0, 20, 24)),
                                            element("AXButton", {}, Rect::make(500, 0, 0.5, 24))});
  const AXNode unusable = window(kPrimaryBar, {labelled(Rect::make(300, 0, 0.5, 24), "thin")});
  setAgent(agentWith({}, {mixed, unusable}));
  EXPECT_EQ(Geometry::screenMenusEnds(0), std::vector<double>{597});
}

// No agent means no windows to read, so only the substitute is left. With menus ending at 0 there
// is not even that, and the list is empty.
TEST_F(MenusEndsTest, WithoutTheAgentOnlyTheFallbackRemains) {
  driver.setOSVersion(26);
  driver.desktop().bar().sync(driver.desktop());
  EXPECT_EQ(Geometry::screenMenusEnds(500), std::vector<double>{508});
  EXPECT_TRUE(Geometry::screenMenusEnds(0).empty());
}

// An application need not be in front to have a menu end, as the helper shows, but one barred from
// activation gives 0, as does one that has quit.
TEST_F(BarGeometryTest, MenusMaxXIsWhereTheApplicationsTitlesEnd) {
  const pid_t pid = driver.launchApp("Weather", 2);
  driver.activateApp(pid);
  EXPECT_DOUBLE_EQ(Geometry::menusMaxX(pid), layout().menusEnd);  // the bar's measured end of its menus
  EXPECT_EQ(Geometry::menusMaxX(BarWorld::kAgentPid), 0);  // a background process has no menus
  const pid_t helper = driver.launchApp("Helper", 1);
  EXPECT_GT(Geometry::menusMaxX(helper), 0);
  driver.setActivationPolicy(helper, platform::ActivationPolicy::prohibited);
  driver.desktop().bar().markDirty();
  EXPECT_EQ(Geometry::menusMaxX(helper), 0);
  driver.quitApp(pid);
  EXPECT_EQ(Geometry::menusMaxX(pid), 0);

  // The items are listed out of order, ending at 40 + 60 = 100 and 10 + 20 = 30. The furthest
  // right edge counts, not that of the last item in the list.
  AXNode odd = element("AXApplication");
  odd.menuBar.push_back(element("AXMenuBar", {}, {}, {element("AXMenuBarItem", {}, Rect::make(40, 0, 60, 24)),
                                                       element("AXMenuBarItem", {}, Rect::make(10, 0, 20, 24))}));
  driver.setAXTree(777, odd);
  EXPECT_EQ(Geometry::menusMaxX(777), 100);
}

// --- Screens and the session ---

TEST_F(BarGeometryTest, AScreenHoldsAFrameByItsCentreWithTheRightEdgeOut) {
  const std::uint32_t side = driver.addDisplay(Rect::make(1440, 100, 800, 600));  // AppKit space
  const platform::Screen primary = screen(0);
  const platform::Screen other = screen(1);
  // The centre decides, and the left edge belongs to the screen: −10 + 10 = 0 is inside. On the
  // right, 1430 + 10 = 1440 is already outside, so two screens side by side never both claim a
  // frame.
  EXPECT_TRUE(Geometry::screenHolds(primary, Rect::make(-10, 0, 20, 20)));    // centre on the left edge
  EXPECT_FALSE(Geometry::screenHolds(primary, Rect::make(1430, 0, 20, 20)));  // centre on the right edge
  // The other screen's top lies 900 − 700 = 200 points down in Accessibility space.
  EXPECT_TRUE(Geometry::screenHolds(other, Rect::make(1500, 190, 20, 20)));
  // Here the centre is at 180 + 9.95 = 189.95, above the screen's top at 200. In the next check it
  // is at 790 + 10 = 800, exactly the bottom edge (200 + 600), which is outside just like the
  // right one.
  EXPECT_FALSE(Geometry::screenHolds(other, Rect::make(1500, 180, 20, 19.9)));
  EXPECT_FALSE(Geometry::screenHolds(other, Rect::make(1500, 790, 20, 20)));
  // Without a display number the screen's bounds cannot be looked up, so it holds nothing, not
  // even a frame that fitted a moment ago.
  platform::Screen unnumbered = other;
  unnumbered.number.reset();
  EXPECT_FALSE(Geometry::screenHolds(unnumbered, Rect::make(1500, 190, 20, 20)));
  // Any comparison with NaN is false, so the check has to be written in a way that turns this into
  // a no.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(Geometry::screenHolds(primary, Rect::make(nan, 0, 20, 20)));
  driver.removeDisplay(side);
}

TEST_F(BarGeometryTest, TheNotchIsReadFromTheFirstScreen) {
  EXPECT_FALSE(Geometry::coverScreenHasNotch());
  driver.setNotch(1, 200);
  EXPECT_TRUE(Geometry::coverScreenHasNotch());
}

TEST_F(BarGeometryTest, TheScreenLockIsReadFromTheSession) {
  EXPECT_FALSE(Geometry::screenIsLocked());
  driver.setScreenLocked(true);
  EXPECT_TRUE(Geometry::screenIsLocked());
  driver.setScreenLocked(false);
  EXPECT_FALSE(Geometry::screenIsLocked());
}

// Only a true boolean counts as locked. No session, no entry, and the number 1 all read as
// unlocked, so the type of the value matters as well as the value.
TEST(DodiRerBarGeometry, TheSessionIsLockedOnlyByABooleanEntry) {
  using platform::ValueDictionary;
  EXPECT_FALSE(Geometry::sessionSaysLocked(std::nullopt));
  EXPECT_FALSE(Geometry::sessionSaysLocked(ValueDictionary{}));
  EXPECT_FALSE(Geometry::sessionSaysLocked(ValueDictionary{{"CGSSessionScreenIsLocked", platform::Value(1)}}));
  EXPECT_FALSE(Geometry::sessionSaysLocked(ValueDictionary{{"CGSSessionScreenIsLocked", platform::Value(false)}}));
  EXPECT_TRUE(Geometry::sessionSaysLocked(ValueDictionary{{"CGSSessionScreenIsLocked", platform::Value(true)}}));
}

// --- Item attributes in one request ---

class ItemAttributesTest : public BarGeometryTest {
 protected:
  // The 1 s limit is set on the application element, and the time-out test relies on it holding
  // for the item too. The item is reached by way of the extras bar's children, while the expected
  // frame comes from the simulated layout, so the two sides of each comparison have separate
  // sources.
  void SetUp() override {
    BarGeometryTest::SetUp();
    pid_ = driver.launchApp("Weather", 1);
    application_ = AXElement::application(pid_);
    application_.setMessagingTimeout(1.0);
    const auto extras = application_.attribute("AXExtrasDodiRer");
    item_ = extras->element()->attribute("AXChildren")->elements()->front();
    frame_ = placed(driver.itemsOf(pid_).front());
  }
  // A running total that already includes what the set-up sent. Tests therefore note it before the
  // call and compare the difference.
  std::size_t messages() { return driver.desktop().ax().messages(pid_); }

  pid_t pid_ = 0;
  AXElement application_;
  AXElement item_;
  Rect frame_;
};

// Position, size and the three texts all come in a single message. Texts that the item does not
// have are absent, which is not taken as a failure.
TEST_F(ItemAttributesTest, OneMessageReadsFrameAndTexts) {
  const std::size_t before = messages();
  const auto read = Geometry::axItemAttributes(item_);
  EXPECT_EQ(messages() - before, 1u);
  EXPECT_EQ(read.frame, frame_);
  EXPECT_EQ(read.identifier, std::nullopt);
  EXPECT_TRUE(read.description && read.description->starts_with("Weather "));
  EXPECT_EQ(read.title, std::nullopt);
  EXPECT_FALSE(read.timedOut);
}

// The host needs 1.5 s and the limit is 1 s, so the call gives up after exactly 1 s. It must not
// go on to single reads after that: five more, each running into the same limit, would block for 6
// s in all. The flag tells this empty result from an item that has nothing to say.
TEST_F(ItemAttributesTest, ATimeOutIsReportedOnceForTheWholeRequest) {
  driver.setAXHostDelay(pid_, 1.5);
  const std::size_t before = messages();
  const double start = platform::Clock::uptime();
  const auto read = Geometry::axItemAttributes(item_);
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - start, 1.0);
  EXPECT_EQ(messages() - before, 1u);
  EXPECT_TRUE(read.timedOut);
  EXPECT_EQ(read.frame, Rect{});
  EXPECT_EQ(read.description, std::nullopt);

  driver.setAXHostDelay(pid_, 0.5);  // slow but in time
  const auto slow = Geometry::axItemAttributes(item_);
  EXPECT_FALSE(slow.timedOut);
  EXPECT_EQ(slow.frame, frame_);
}

// Both faults hit only the combined request, so single reads still work and give the full result.
// Unlike a time-out, such a failure comes back at once, and the 1 + 5 = 6 messages are worth
// sending.
TEST_F(ItemAttributesTest, AFailedOrMisshapenRequestFallsBackToSingleReads) {
  for (const AXFault fault : {AXFault::unreadable, AXFault::wrongType}) {
    driver.setAXFault(pid_, sim::AXWorld::kSeveralAttributes, fault);
    const std::size_t before = messages();
    const auto read = Geometry::axItemAttributes(item_);
    EXPECT_EQ(messages() - before, 6u);  // the request, then position, size and three texts
    EXPECT_EQ(read.frame, frame_);
    EXPECT_TRUE(read.description.has_value());
    EXPECT_FALSE(read.timedOut);
  }
}

// One bad slot must not spoil the others. When the position cannot be read the origin becomes 0,0
// and the size stays; when the description has the wrong type only the description is absent.
TEST_F(ItemAttributesTest, SlotsOfTheWrongKindOrNotFiniteReadAsAbsent) {
  driver.setAXFault(pid_, "AXPosition", AXFault::unreadable);
  driver.setAXFault(pid_, "AXDescription", AXFault::wrongType);
  auto read = Geometry::axItemAttributes(item_);
  EXPECT_EQ(read.frame, (Rect{{0, 0}, frame_.size}));
  EXPECT_EQ(read.description, std::nullopt);

  const double inf = std::numeric_limits<double>::infinity();
  // A value that is not finite voids its whole pair: an infinite x also drops the y of 3, giving
  // 0,0, and a width that is not a number also drops the height of 24. The other pair and the text
  // survive.
  AXNode odd = element("AXApplication");
  odd.extrasBar.push_back(element("AXMenuBar", {}, {}, {labelled(Rect::make(inf, 3, 20, 24), "far"),
                                                         labelled(Rect::make(5, 3, std::nan(""), 24), "wide")}));
  driver.setAXTree(777, odd);
  const auto items = AXElement::application(777).attribute("AXExtrasDodiRer")->element()->attribute("AXChildren");
  const auto elements = *items->elements();
  read = Geometry::axItemAttributes(elements[0]);
  EXPECT_EQ(read.frame, Rect::make(0, 0, 20, 24));
  EXPECT_EQ(read.description, "far");
  read = Geometry::axItemAttributes(elements[1]);
  EXPECT_EQ(read.frame, Rect::make(5, 3, 0, 0));
  // The single reads agree.
  EXPECT_EQ(Geometry::frameOf(elements[0]), Rect::make(0, 0, 20, 24));
  EXPECT_EQ(Geometry::frameOf(elements[1]), Rect::make(5, 3, 0, 0));
}

// Lack of trust must not look like a slow application, so the time-out flag stays off although
// nothing was read.
TEST_F(ItemAttributesTest, WithoutTrustNothingIsReadAndNothingTimesOut) {
  driver.setAccessibilityTrusted(false);
  const auto read = Geometry::axItemAttributes(item_);
  EXPECT_EQ(read.frame, Rect{});
  EXPECT_EQ(read.description, std::nullopt);
  EXPECT_FALSE(read.timedOut);
}

}  // namespace
