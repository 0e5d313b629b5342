#include "search/QuickSearchDodiRerSource.h"

#include "platform/ProcessInfo.h"
#include "platform/sim/AXWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Candidate = DodiRerSearchCandidate;

struct Item {
  std::optional<std::string> description;
  std::optional<std::string> title = std::nullopt;
  platform::Rect frame = platform::Rect::make(100, 0, 22, 24);
  std::vector<std::string> actions = {"AXPress"};
  std::optional<std::string> identifier = std::nullopt;
};

sim::AXNode tree(const std::vector<Item>& items) {
  sim::AXNode bar{.role = "AXMenuBar"};
  for (const Item& item : items) {
    bar.children.push_back(sim::AXNode{.role = "AXMenuBarItem",
                                       .identifier = item.identifier,
                                       .title = item.title,
                                       .description = item.description,
                                       .frame = item.frame,
                                       .actions = item.actions});
  }
  return sim::AXNode{.role = "AXApplication", .extrasBar = {bar}};
}

class QuickSearchDodiRerSourceTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.addDisplay({0, 0, 1440, 900}, 2);
    driver.setAccessibilityTrusted(true);
  }
  pid_t app(const std::string& bundleID, const std::string& name, const std::vector<Item>& items) {
    const pid_t pid = driver.launchApp(bundleID, name);
    driver.setAXTree(pid, tree(items));
    return pid;
  }
  // Only the candidates of the applications a test made.
  std::vector<Candidate> ofTests() {
    std::vector<Candidate> out;
    for (auto& candidate : enumerateDodiRerItems()) {
      if (candidate.bundleID.starts_with("test.") || candidate.bundleID.starts_with("com.apple.controlcenter")) {
        out.push_back(std::move(candidate));
      }
    }
    return out;
  }
};

TEST_F(QuickSearchDodiRerSourceTest, TitlesFollowTheItemsOfEachApplication) {
  app("test.one", "One", {{"Status"}});
  app("test.sync", "Syncer", {{"Sync"}, {"Backup"}});
  app("test.half", "Half", {{"Detail"}, {std::nullopt}});
  app("test.dup", "Dup", {{"Same"}, {"Same"}, {std::nullopt}, {std::nullopt}});
  app("test.titled", "Titled", {{"", "From title"}, {std::nullopt, ""}});
  // The same detail in composed and decomposed form is one item, so the application has one.
  app("test.accent", "Accent", {{"Caf\u00E9"}, {"Cafe\u0301"}});
  app("test.extra", "Extra", {{"Wi-Fi", std::nullopt, platform::Rect::make(100, 0, 22, 24), {"AXPress"}, "com.apple.menuextra.wifi"},
                              {std::nullopt, std::nullopt, platform::Rect::make(100, 0, 22, 24), {"AXPress"}, "com.apple.menuextra.x"}});
  app("com.apple.controlcenter", "Control Center", {{"Battery"}});
  const std::vector<Candidate> expected = {
      {"One", "test.one", "Status", false},
      {"Syncer - Sync", "test.sync", "Sync", false},
      {"Syncer - Backup", "test.sync", "Backup", false},
      {"Half - Detail", "test.half", "Detail", false},
      {"Half", "test.half", std::nullopt, false},
      {"Dup - Same", "test.dup", "Same", false},
      {"Dup", "test.dup", std::nullopt, false},
      {"Titled - From title", "test.titled", "From title", false},
      {"Titled", "test.titled", std::nullopt, false},
      {"Accent", "test.accent", "Caf\u00E9", false},
      {"Wi-Fi", "test.extra", "Wi-Fi", false},
      {"Extra", "test.extra", std::nullopt, false},
      {"Battery", "com.apple.controlcenter", "Battery", false},
  };
  EXPECT_EQ(ofTests(), expected);
}

TEST_F(QuickSearchDodiRerSourceTest, OnlyPressableVisibleSizedItemsOfOtherApplicationsAreOffered) {
  app("test.geometry", "Geometry",
      {{"narrow", std::nullopt, platform::Rect::make(10, 0, 0.5, 24)},
       {"flat", std::nullopt, platform::Rect::make(10, 0, 20, 0.5)},
       {"low", std::nullopt, platform::Rect::make(10, 81, 20, 24)},
       {"edge", std::nullopt, platform::Rect::make(10, 80, 20, 24)},
       {"mute", std::nullopt, platform::Rect::make(10, 0, 20, 24), {"AXShowMenu"}},
       {"left", std::nullopt, platform::Rect::make(-40, 0, 20, 24)}});
  const std::vector<Candidate> expected = {
      {"Geometry - edge", "test.geometry", "edge", false},
      {"Geometry - left", "test.geometry", "left", true},
  };
  EXPECT_EQ(ofTests(), expected);

  // Items of the program itself never show, and nothing without trust.
  driver.setAXTree(platform::ProcessInfo::processIdentifier(), tree({{"Own"}}));
  for (const auto& candidate : enumerateDodiRerItems()) EXPECT_NE(candidate.detail, "Own");
  driver.setAccessibilityTrusted(false);
  EXPECT_TRUE(enumerateDodiRerItems().empty());
}

TEST_F(QuickSearchDodiRerSourceTest, WrongTypesCountAsMissing) {
  const pid_t pid = app("test.odd", "Odd", {{"Kept"}});
  driver.setAXFault(pid, "AXDescription", sim::AXFault::wrongType);
  EXPECT_EQ(ofTests(), (std::vector<Candidate>{{"Odd", "test.odd", std::nullopt, false}}));
  driver.setAXFault(pid, "AXDescription", std::nullopt);
  driver.setAXFault(pid, "AXChildren", sim::AXFault::wrongType);
  EXPECT_TRUE(ofTests().empty());
}

TEST_F(QuickSearchDodiRerSourceTest, ResolveByDetailThenTheFirstPressableItem) {
  const pid_t pid = app("test.res", "Res",
                        {{"Caf\u00E9", std::nullopt, platform::Rect::make(0, 0, 20, 20), {"AXShowMenu"}},
                         {"Other"},
                         {std::nullopt}});
  const auto nodeOf = [](const std::optional<platform::AXElement>& element) {
    return element ? std::optional(element->node()) : std::nullopt;
  };
  const auto children = platform::AXElement::application(pid).attribute("AXExtrasDodiRer")->element()->attribute("AXChildren")->elements();
  ASSERT_TRUE(children && children->size() == 3);
  // A decomposed "é" is the same detail.
  EXPECT_EQ(nodeOf(resolveDodiRerTarget("test.res", "Cafe\u0301")), (*children)[0].node());
  EXPECT_EQ(nodeOf(resolveDodiRerTarget("test.res", std::nullopt)), (*children)[2].node());
  // A detail no item has any more: the first pressable one.
  EXPECT_EQ(nodeOf(resolveDodiRerTarget("test.res", "Gone")), (*children)[1].node());
  EXPECT_FALSE(resolveDodiRerTarget("test.none", "Other"));
}

}  // namespace
