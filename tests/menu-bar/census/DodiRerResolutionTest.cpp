/*
 * Checks how a menu bar item is found again through accessibility, from single attribute reads up
 * to the full search. The first tests read attributes from a hand-built element tree, with faults
 * set to make reads fail. The next group collects the candidates of one process, including those
 * inside containers, under a time-out. The last group resolves an item by owner, identifier,
 * detail and position, and checks which rule matched. Simulated host delays make the clock show
 * how many messages were sent, so the time checks are exact.
 */
#include "menu-bar/census/DodiRerResolution.h"

#include "platform/Clock.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::AXElement;
using platform::Rect;
using sim::AXFault;
using sim::AXNode;

// A process number used only with hand-built trees; no application is launched under it in these
// tests.
constexpr pid_t kHost = 777;

AXNode element(std::string role, std::optional<std::string> description = {}, std::vector<std::string> actions = {},
               std::vector<AXNode> children = {}) {
  AXNode node;
  node.role = std::move(role);
  node.description = std::move(description);
  node.actions = std::move(actions);
  node.children = std::move(children);
  return node;
}

// Wraps the items the way the code under test reads them: the application's extras bar, and the
// items as that bar's children.
AXNode applicationWithBar(std::vector<AXNode> items) {
  AXNode application = element("AXApplication");
  application.extrasBar.push_back(element("AXMenuBar", {}, {}, std::move(items)));
  return application;
}

std::vector<std::string> descriptions(const std::vector<AXElement>& elements) {
  std::vector<std::string> out;
  // A missing description still gives an entry, so the list keeps one string per element and a
  // wrong count shows up.
  for (const auto& element : elements) out.push_back(mbAXString(element, "AXDescription").value_or("(none)"));
  return out;
}

class ResolutionTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Set before every test, so that elements can be read at all without each test having to ask
    // for it.
    driver.setAccessibilityTrusted(true);
  }
  // Changing the version alone does not refresh a bar that is already laid out. It is marked dirty
  // and synced here so that the items and frames read next belong to the new version.
  void useSystem(int major) {
    driver.setOSVersion(major);
    driver.desktop().bar().markDirty();
    driver.desktop().bar().sync(driver.desktop());
  }
  // Dereferences without checking, so the process must have a readable bar when this is called.
  // Tests that set faults on the bar or its children do not use it.
  std::vector<AXElement> barOf(pid_t pid) {
    const auto extras = AXElement::application(pid).attribute("AXExtrasDodiRer");
    return *extras->element()->attribute("AXChildren")->elements();
  }
};

// --- Single reads ---

TEST_F(ResolutionTest, SingleReadsTakeOnlyValuesOfTheRightKind) {
  AXNode item = element("AXMenuBarItem", "Sun", {"AXPress", "AXShowMenu"});
  item.title = "Sunny";
  item.frame = Rect::make(100, 2, 20, 22);
  AXNode far = element("AXMenuBarItem", "Far");
  // The origin has a NaN and the size an infinity, so each half is refused by itself and the whole
  // frame comes out empty.
  far.frame = Rect::make(std::numeric_limits<double>::quiet_NaN(), 2, 20, std::numeric_limits<double>::infinity());
  driver.setAXTree(kHost, applicationWithBar({item, far}));
  const auto elements = barOf(kHost);
  EXPECT_EQ(mbAXString(elements[0], "AXTitle"), "Sunny");
  EXPECT_EQ(mbAXActions(elements[0]), (std::vector<std::string>{"AXPress", "AXShowMenu"}));
  EXPECT_EQ(mbAXFrame(elements[0]), Rect::make(100, 2, 20, 22));
  EXPECT_EQ(mbAXFrame(elements[1]), Rect{});  // neither half is finite

  // The elements were fetched before the faults are set and still show them, because each
  // attribute is asked for at the time of the read.
  driver.setAXFault(kHost, "AXTitle", AXFault::wrongType);
  driver.setAXFault(kHost, "AXSize", AXFault::unreadable);
  driver.setAXFault(kHost, "AXActionNames", AXFault::unreadable);
  EXPECT_EQ(mbAXString(elements[0], "AXTitle"), std::nullopt);
  EXPECT_EQ(mbAXString(elements[0], "AXIdentifier"), std::nullopt);
  EXPECT_TRUE(mbAXActions(elements[0]).empty());
  // Origin and size are read separately: the origin survives when the size fails, and the size
  // becomes zero.
  EXPECT_EQ(mbAXFrame(elements[0]), Rect::make(100, 2, 0, 0));
}

// --- Candidates ---

TEST_F(ResolutionTest, ContainersAreOpenedOnlyOn27AndAppendedAfterTheList) {
  useSystem(27);
  const pid_t pid = driver.launchAppInContainers("Nest", 2);
  auto found = dodiRerCandidatesTimed(pid, true, 1.0);
  EXPECT_FALSE(found.timedOut);
  // Two containers, then the item held by each, which makes four. The containers stay in the list,
  // so a search must be able to tell them from their items.
  ASSERT_EQ(found.elements.size(), 4u);
  EXPECT_EQ(mbAXString(found.elements[0], "AXRole"), "AXGroup");
  EXPECT_EQ(mbAXString(found.elements[1], "AXRole"), "AXGroup");
  EXPECT_EQ(mbAXActions(found.elements[2]), std::vector<std::string>{"AXPress"});
  EXPECT_EQ(mbAXFrame(found.elements[0]), mbAXFrame(found.elements[2]));  // a container frames its item

  found = dodiRerCandidatesTimed(pid, false, 1.0);
  EXPECT_EQ(found.elements.size(), 2u);  // below 27 nothing is opened
  // The same two items without containers: opening is allowed, but there is nothing to open.
  driver.setAXItemContainers(pid, false);
  EXPECT_EQ(dodiRerCandidatesTimed(pid, true, 1.0).elements.size(), 2u);
}

// Opening goes one level deep. "outer" gives "inner" and "held", which are added after "plain",
// while "deep" inside "inner" is not reached.
TEST_F(ResolutionTest, WhatAContainerHoldsIsNotOpenedAgain) {
  const AXNode inner = element("AXGroup", "inner", {}, {element("AXMenuBarItem", "deep", {"AXPress"})});
  const AXNode outer = element("AXGroup", "outer", {}, {inner, element("AXMenuBarItem", "held", {"AXPress"})});
  driver.setAXTree(kHost, applicationWithBar({outer, element("AXMenuBarItem", "plain", {"AXShowMenu"})}));
  const auto found = dodiRerCandidatesTimed(kHost, true, 1.0);
  EXPECT_EQ(descriptions(found.elements), (std::vector<std::string>{"outer", "plain", "inner", "held"}));
}

TEST_F(ResolutionTest, TheTimeOutIsSetOnlyOn27AndMarksTheAnswer) {
  const pid_t pid = driver.launchApp("Slow", 1);
  // The delay applies to each message. Asking for the bar and then for its children takes 2 + 2 =
  // 4 seconds when no time-out of our own is set.
  driver.setAXHostDelay(pid, 2.0);
  double start = platform::Clock::uptime();
  auto found = dodiRerCandidatesTimed(pid, false, 1.0);  // the system's own time-out
  EXPECT_FALSE(found.timedOut);
  EXPECT_EQ(found.elements.size(), 1u);
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - start, 4.0);  // two messages

  start = platform::Clock::uptime();
  found = dodiRerCandidatesTimed(pid, true, 1.0);
  EXPECT_TRUE(found.timedOut);
  EXPECT_TRUE(found.elements.empty());
  // The first message is given up after 1 second and no second one is sent, so the total is 1 and
  // not 2.
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - start, 1.0);

  // The delay has to go first, or the time-out would hide the failure checked next.
  driver.setAXHostDelay(pid, std::nullopt);
  driver.setAXFault(pid, "AXExtrasDodiRer", AXFault::unreadable);
  found = dodiRerCandidatesTimed(pid, true, 1.0);
  EXPECT_FALSE(found.timedOut);  // a failure, not a time-out
  EXPECT_TRUE(found.elements.empty());
  driver.setAXFault(pid, "AXExtrasDodiRer", std::nullopt);
  driver.setAXFault(pid, "AXChildren", AXFault::wrongType);
  EXPECT_TRUE(dodiRerCandidatesTimed(pid, true, 1.0).elements.empty());
}

// --- Resolution ---

class ResolveTest : public ResolutionTest {
 protected:
  // Fixes the time-out at 1 second. By default the owner is said to have other icons, which rules
  // out the loosest match on 27; tests that want that match pass false.
  std::optional<DodiRerResolution> resolve(const std::string& bundleID, std::optional<std::string> detail,
                                           std::optional<std::string> identifier, std::optional<double> minX,
                                           bool mac27, bool ownerHasOtherIcons = true, pid_t ownPID = 1) {
    return resolveDodiRerItem(bundleID, detail, identifier, minX, mac27, 1.0, ownerHasOtherIcons, ownPID);
  }
  // An item missing from the first display's layout gives an empty frame.
  Rect placed(std::uint64_t item) {
    for (const auto& entry : driver.desktop().bar().layoutFor(driver.desktop(), 0)->items) {
      if (entry.id == item) return entry.frame;
    }
    return {};
  }
  // The clock is recognised by the colon in its label, as in a time of day. 0 means that none was
  // found.
  std::uint64_t clockItem() {
    for (const auto& item : driver.desktop().bar().items()) {
      if (item.label.find(':') != std::string::npos) return item.id;
    }
    return 0;
  }
};

TEST_F(ResolveTest, AnItemIsFoundByItsRulesAndAlwaysPressed) {
  const pid_t pid = driver.launchApp("Weather", 2);
  // The last item launched is the leftmost one, so it is also the first in the accessibility list.
  // The frame check below confirms that both names mean the same item.
  const std::uint64_t left = driver.itemsOf(pid).back();
  const Rect leftFrame = placed(left);
  const std::string leftLabel = *mbAXString(barOf(pid).front(), "AXDescription");

  auto found = resolve("com.example.weather", leftLabel, std::nullopt, std::nullopt, false);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->how, "detail");
  EXPECT_EQ(found->action, "AXPress");
  EXPECT_EQ(found->frame, leftFrame);
  EXPECT_EQ(found->element.pid(), pid);

  // No item has this description, so the search falls back to the left edge, which may be a few
  // points off: 3 here.
  found = resolve("com.example.weather", "gone", std::nullopt, leftFrame.minX() + 3, false, false);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->how, "position");
  EXPECT_EQ(found->frame, leftFrame);
  // With neither a matching detail nor a position, below 27 the first item that can be pressed is
  // taken. On 27 the same question gives nothing while the owner has other icons.
  found = resolve("com.example.weather", "gone", std::nullopt, std::nullopt, false);
  EXPECT_EQ(found->how, "first pressable");
  EXPECT_FALSE(resolve("com.example.weather", "gone", std::nullopt, std::nullopt, true).has_value());
  EXPECT_FALSE(resolve("com.example.nobody", leftLabel, std::nullopt, std::nullopt, false).has_value());
}

TEST_F(ResolveTest, AnExecutableNameMatchesExecutablesOnly) {
  const pid_t bare = driver.launchApp("Tool", 1);
  // The key comes from the file name in this path, so "exe:tool-helper" finds the process and the
  // launch name "Tool" no longer does.
  driver.makeBareProcess(bare, "/usr/local/bin/tool-helper");
  // A decoy whose bundle identifier is the very key must not be taken for it.
  const pid_t decoy = driver.launchApp("Decoy", 1);
  for (auto& process : driver.desktop().processes()) {
    if (process.pid == decoy) process.bundleIdentifier = "exe:tool-helper";
  }
  auto found = resolve("exe:tool-helper", std::nullopt, std::nullopt, std::nullopt, false);
  ASSERT_TRUE(found.has_value());
  // The process number is what tells the bare process from the decoy; a result alone would not.
  EXPECT_EQ(found->element.pid(), bare);
  EXPECT_FALSE(resolve("exe:Tool", std::nullopt, std::nullopt, std::nullopt, false).has_value());
  // A bundled application is matched by the name of the executable inside it.
  found = resolve("exe:Decoy", std::nullopt, std::nullopt, std::nullopt, false);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->element.pid(), decoy);
}

TEST_F(ResolveTest, ASystemHostedItemIsFoundOn27OnlyWithAnIdentifier) {
  useSystem(27);
  // Read after the switch to 27, since the bar has just been laid out again.
  const Rect clock = placed(clockItem());
  // The clock's description is the time it shows.
  const std::string shown = driver.desktop().bar().item(clockItem())->label;
  auto found = resolve("com.apple.controlcenter", shown, "com.apple.menuextra.clock", clock.minX(), true);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->how, "identifier");
  // The item is asked for under another bundle identifier, but the element belongs to the agent,
  // which hosts it on 27.
  EXPECT_EQ(found->element.pid(), sim::BarWorld::kAgentPid);
  EXPECT_EQ(found->frame, clock);

  found = resolve("com.apple.controlcenter", shown, "", clock.minX(), true);  // empty still asks the hosts
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->how, "detail");
  // No identifier at all means that the system hosts are not asked, even though detail and
  // position would both match. On the next line the identifier is there, but below 27 the hosts
  // are not asked either.
  EXPECT_FALSE(resolve("com.apple.controlcenter", shown, std::nullopt, clock.minX(), true).has_value());
  EXPECT_FALSE(resolve("com.apple.controlcenter", shown, "com.apple.menuextra.clock", clock.minX(), false).has_value());
}

TEST_F(ResolveTest, AHostIsAskedOnceAndTheProgramsOwnProcessNever) {
  useSystem(27);
  const pid_t agent = sim::BarWorld::kAgentPid;
  // A small delay per message turns elapsed time into a count of messages. Equal times then mean
  // that the agent was asked the same number of times.
  driver.setAXHostDelay(agent, 0.01);
  // The agent as owner and as system host costs the same as the agent as host alone.
  double start = platform::Clock::uptime();
  EXPECT_FALSE(resolve("com.apple.DodiRerAgent", "none", "none", std::nullopt, true).has_value());
  const double asOwnerAndHost = platform::Clock::uptime() - start;
  start = platform::Clock::uptime();
  EXPECT_FALSE(resolve("com.example.absent", "none", "none", std::nullopt, true).has_value());
  // Without this check, two searches that sent no message at all would also compare as equal.
  EXPECT_GT(asOwnerAndHost, 0);
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - start, asOwnerAndHost);

  const pid_t pid = driver.launchApp("Tool", 1);
  // Shows first that the item can be found, so the refusal below can only come from passing its
  // process as the program's own.
  EXPECT_TRUE(resolve("com.example.tool", std::nullopt, std::nullopt, std::nullopt, true, false).has_value());
  const std::size_t before = driver.desktop().ax().messages(pid);
  EXPECT_FALSE(resolve("com.example.tool", std::nullopt, std::nullopt, std::nullopt, true, false, pid).has_value());
  // An unchanged count proves that the process was not even asked, rather than asked and its
  // answer thrown away.
  EXPECT_EQ(driver.desktop().ax().messages(pid), before);
}

TEST_F(ResolveTest, Below27NoTimeOutIsSetAndNoContainerOpened) {
  const pid_t pid = driver.launchAppInContainers("Nest", 1);
  // The container itself cannot be pressed and its item is not seen, so even the first-pressable
  // rule finds nothing.
  EXPECT_FALSE(resolve("com.example.nest", "gone", std::nullopt, std::nullopt, false).has_value());
  useSystem(27);
  // On 27 the container is opened. As the owner has no other icons and just one candidate can be
  // pressed, that one is taken although its detail does not match.
  const auto found = resolve("com.example.nest", "gone", std::nullopt, std::nullopt, true, false);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->how, "only openable item");
  EXPECT_EQ(mbAXString(found->element, "AXRole"), "AXMenuBarItem");

  useSystem(26);
  driver.setAXItemContainers(pid, false);
  driver.setAXHostDelay(pid, 2.0);  // past 1 s, within the system's own time-out
  // Each message takes 2 seconds and the item is still found, so the 1 second passed in has no
  // effect below 27. On 27 the same delay runs past it and the search comes back empty.
  EXPECT_TRUE(resolve("com.example.nest", "gone", std::nullopt, std::nullopt, false).has_value());
  useSystem(27);
  EXPECT_FALSE(resolve("com.example.nest", "gone", std::nullopt, std::nullopt, true, false).has_value());
}

}  // namespace
