/*
 * Checks how menu bar items are read through the accessibility interface, first one attribute at a
 * time and then as a whole list of candidates for a process. The trees are either built by hand
 * and installed under a fixed pid or come from simulated apps, and the driver then injects faults
 * and delays per process. Reads that fail must come back as empty values, and only a slow answer
 * may be reported as a time-out.
 */
#include "menu-bar/DodiRerResolution.h"

#include "platform/Clock.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::AXElement;
using platform::Rect;
using sim::AXFault;
using sim::AXNode;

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

// Puts the items where barOf looks for them: application, extras bar, then the bar's children.
AXNode applicationWithBar(std::vector<AXNode> items) {
  AXNode application = element("AXApplication");
  application.extrasBar.push_back(element("AXMenuBar", {}, {}, std::move(items)));
  return application;
}

std::vector<std::string> descriptions(const std::vector<AXElement>& elements) {
  std::vector<std::string> out;
  // An element without a description keeps its place in the list, so the order can be compared by
  // index.
  for (const auto& element : elements) out.push_back(mbAXString(element, "AXDescription").value_or("(none)"));
  return out;
}

class ResolutionTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // macOS lets a process read other applications' accessibility trees only with this grant.
    driver.setAccessibilityTrusted(true);
  }
  void useSystem(int major) {
    driver.setOSVersion(major);
    // The version is set before the sync, so that the bar is rebuilt under the new one.
    driver.desktop().bar().markDirty();
    driver.desktop().bar().sync(driver.desktop());
  }
  // Fetches the elements without the functions under test. The process must have an extras bar
  // with children, since nothing here checks for a missing attribute.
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
  // The NaN x spoils the origin and the infinite height spoils the size, so the usable y and width
  // are dropped with them.
  far.frame = Rect::make(std::numeric_limits<double>::quiet_NaN(), 2, 20, std::numeric_limits<double>::infinity());
  driver.setAXTree(kHost, applicationWithBar({item, far}));
  const auto elements = barOf(kHost);
  EXPECT_EQ(mbAXString(elements[0], "AXTitle"), "Sunny");
  EXPECT_EQ(mbAXActions(elements[0]), (std::vector<std::string>{"AXPress", "AXShowMenu"}));
  EXPECT_EQ(mbAXFrame(elements[0]), Rect::make(100, 2, 20, 22));
  EXPECT_EQ(mbAXFrame(elements[1]), Rect{});  // neither half is finite

  driver.setAXFault(kHost, "AXTitle", AXFault::wrongType);
  driver.setAXFault(kHost, "AXSize", AXFault::unreadable);
  driver.setAXFault(kHost, "AXActionNames", AXFault::unreadable);
  EXPECT_EQ(mbAXString(elements[0], "AXTitle"), std::nullopt);
  EXPECT_EQ(mbAXString(elements[0], "AXIdentifier"), std::nullopt);
  EXPECT_TRUE(mbAXActions(elements[0]).empty());
  // Position and size are read separately: an unreadable size leaves the origin at 100, 2 and
  // becomes zero.
  EXPECT_EQ(mbAXFrame(elements[0]), Rect::make(100, 2, 0, 0));
}

// --- Candidates ---

TEST_F(ResolutionTest, ContainersAreOpenedOnlyOn27AndAppendedAfterTheList) {
  useSystem(27);
  const pid_t pid = driver.launchAppInContainers("Nest", 2);
  auto found = dodiRerCandidatesTimed(pid, true, 1.0);
  EXPECT_FALSE(found.timedOut);
  // Two groups as listed, then the one item out of each: 2 + 2 = 4.
  ASSERT_EQ(found.elements.size(), 4u);
  EXPECT_EQ(mbAXString(found.elements[0], "AXRole"), "AXGroup");
  EXPECT_EQ(mbAXString(found.elements[1], "AXRole"), "AXGroup");
  EXPECT_EQ(mbAXActions(found.elements[2]), std::vector<std::string>{"AXPress"});
  EXPECT_EQ(mbAXFrame(found.elements[0]), mbAXFrame(found.elements[2]));  // a container frames its item

  found = dodiRerCandidatesTimed(pid, false, 1.0);
  EXPECT_EQ(found.elements.size(), 2u);  // below 27 nothing is opened
  // With opening still allowed but no containers around the items, nothing is appended.
  driver.setAXItemContainers(pid, false);
  EXPECT_EQ(dodiRerCandidatesTimed(pid, true, 1.0).elements.size(), 2u);
}

TEST_F(ResolutionTest, WhatAContainerHoldsIsNotOpenedAgain) {
  const AXNode inner = element("AXGroup", "inner", {}, {element("AXMenuBarItem", "deep", {"AXPress"})});
  const AXNode outer = element("AXGroup", "outer", {}, {inner, element("AXMenuBarItem", "held", {"AXPress"})});
  driver.setAXTree(kHost, applicationWithBar({outer, element("AXMenuBarItem", "plain", {"AXShowMenu"})}));
  const auto found = dodiRerCandidatesTimed(kHost, true, 1.0);
  // The listed elements come first, then what outer holds. Although inner is a group too, only one
  // level is opened, so deep is absent.
  EXPECT_EQ(descriptions(found.elements), (std::vector<std::string>{"outer", "plain", "inner", "held"}));
}

TEST_F(ResolutionTest, TheTimeOutIsSetOnlyOn27AndMarksTheAnswer) {
  const pid_t pid = driver.launchApp("Slow", 1);
  driver.setAXHostDelay(pid, 2.0);
  double start = platform::Clock::uptime();
  auto found = dodiRerCandidatesTimed(pid, false, 1.0);  // the system's own time-out
  EXPECT_FALSE(found.timedOut);
  EXPECT_EQ(found.elements.size(), 1u);
  // Each message waits out the 2 s delay, one for the bar and one for its children: 2 + 2 = 4.
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - start, 4.0);  // two messages

  start = platform::Clock::uptime();
  found = dodiRerCandidatesTimed(pid, true, 1.0);
  EXPECT_TRUE(found.timedOut);
  EXPECT_TRUE(found.elements.empty());
  // The first message gives up after 1 s and no second one is sent, or this would be 2 s.
  EXPECT_DOUBLE_EQ(platform::Clock::uptime() - start, 1.0);

  driver.setAXHostDelay(pid, std::nullopt);
  driver.setAXFault(pid, "AXExtrasDodiRer", AXFault::unreadable);
  found = dodiRerCandidatesTimed(pid, true, 1.0);
  EXPECT_FALSE(found.timedOut);  // a failure, not a time-out
  EXPECT_TRUE(found.elements.empty());
  // The first fault is lifted so that the read gets as far as the children, whose wrong type must
  // also give an empty list.
  driver.setAXFault(pid, "AXExtrasDodiRer", std::nullopt);
  driver.setAXFault(pid, "AXChildren", AXFault::wrongType);
  EXPECT_TRUE(dodiRerCandidatesTimed(pid, true, 1.0).elements.empty());
}

}  // namespace
