#include "search/QuickSearchController.h"

#include "app/AppSettings.h"
#include "app/GlobalHotKey.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/SystemLocations.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/SystemRoot.h"
#include "search/QuickSearchPanelController.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kOptionMask = 2048;

std::vector<std::string> ids(const std::vector<SearchSource>& sources) {
  std::vector<std::string> out;
  for (const auto& source : sources) out.push_back(source.spec.id);
  return out;
}

std::vector<std::string> titles(const std::vector<QuickSearchItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.title);
  return out;
}

const SearchSource* find(const std::vector<SearchSource>& sources, const std::string& id) {
  for (const auto& source : sources) {
    if (source.spec.id == id) return &source;
  }
  return nullptr;
}

class QuickSearchControllerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GlobalHotKey::resetForTesting();
    driver.addDisplay({0, 0, 1440, 900}, 2);
    editor = driver.launchApp("com.example.editor", "Editor");
    driver.activateApp(editor);
  }
  void TearDown() override {
    GlobalHotKey::resetForTesting();
    WorldTest::TearDown();
  }
  pid_t frontmost() {
    const auto front = platform::Workspace::frontmostApplication();
    return front ? front->processIdentifier : -1;
  }
  pid_t editor = 0;
};

TEST_F(QuickSearchControllerTest, SectionsComeInTheirOrderWithTheirSpecs) {
  ASSERT_TRUE(sim::installBundle("/Applications", "Tally", "com.example.tally"));
  QuickSearchController search;
  EXPECT_EQ(ids(search.buildSources()), (std::vector<std::string>{"apps", "settings"}));

  driver.setAccessibilityTrusted(true);
  const pid_t tally = driver.launchApp("com.example.tally", "Tally");
  driver.setAXTree(tally, sim::AXNode{.role = "AXApplication",
                                      .extrasBar = {sim::AXNode{.role = "AXMenuBar",
                                                                .children = {sim::AXNode{.role = "AXMenuBarItem",
                                                                                         .description = "Sync",
                                                                                         .frame = platform::Rect::make(900, 0, 22, 24),
                                                                                         .actions = {"AXPress"}}}}}});
  // Without the hook nothing is enumerated.
  EXPECT_EQ(ids(search.buildSources()), (std::vector<std::string>{"apps", "settings"}));

  std::vector<std::string> pressed;
  search.onActivateDodiRerItem = [&](const std::string& bundleID, const std::optional<std::string>& detail, bool) {
    pressed.push_back(bundleID + "/" + detail.value_or(""));
  };
  search.foldersProvider = [] { return std::vector<AppFolder>{{platform::Uuid(), "Work", {"Mail"}, {}, {}}}; };
  search.snippetsProvider = [] { return std::vector<ClipboardSnippetSummary>{{platform::Uuid(), "hello", {}}}; };
  std::vector<std::string> asked;
  search.clipboardEntriesProvider = [&](const std::string& query, std::size_t) {
    asked.push_back(query);
    return std::vector<ClipboardEntrySummary>{};
  };
  const auto sources = search.buildSources();
  EXPECT_EQ(ids(sources), (std::vector<std::string>{"apps", "dodirer", "settings", "folders", "snippets", "clipboard"}));
  const SearchSectionSpec specs[] = {QuickSearchController::appsSpec,     QuickSearchController::dodiRerSpec,
                                     QuickSearchController::settingsSpec, QuickSearchController::foldersSpec,
                                     QuickSearchController::snippetsSpec, QuickSearchController::clipboardSpec};
  const std::tuple<int, int, SectionRanking, bool> expected[] = {
      {0, 6, SectionRanking::fuzzyTitle, false},  {5, 12, SectionRanking::fuzzyTitle, true},
      {10, 6, SectionRanking::preRanked, false},  {20, 5, SectionRanking::fuzzyTitle, false},
      {30, 4, SectionRanking::fuzzyTitle, false}, {40, 5, SectionRanking::preRanked, false}};
  for (std::size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(sources[i].spec, specs[i]);
    EXPECT_EQ(std::make_tuple(specs[i].order, specs[i].cap, specs[i].ranking, specs[i].hideOnEmptyUnscoped), expected[i]);
  }
  const auto bar = find(sources, "dodirer")->items("");
  ASSERT_EQ(titles(bar), (std::vector<std::string>{"Tally"}));
  EXPECT_EQ(bar[0].subtitle, "Menu Bar");
  bar[0].activate();
  EXPECT_EQ(pressed, (std::vector<std::string>{"com.example.tally/Sync"}));

  // A query of spaces and a tab: no settings rows, and the clipboard hears it as typed.
  EXPECT_TRUE(find(sources, "settings")->items("  \t ").empty());
  (void)find(sources, "clipboard")->items("  \t ");
  EXPECT_EQ(asked, (std::vector<std::string>{"  \t "}));
  const auto panes = find(sources, "settings")->items("batt");
  ASSERT_FALSE(panes.empty());
  EXPECT_EQ(panes[0].title, "Battery");
  EXPECT_EQ(panes[0].subtitle, "Settings");
  EXPECT_TRUE(panes[0].iconProvider());

  // Trusted, hooked, but nothing on the bar: no menu-bar section.
  driver.quitApp(tally);
  EXPECT_EQ(find(search.buildSources(), "dodirer"), nullptr);
}

TEST_F(QuickSearchControllerTest, ApplicationsAreListedOncePerNameInCollationOrder) {
  ASSERT_TRUE(sim::installBundle("/Applications", "Gamma", "t.gamma"));
  ASSERT_TRUE(sim::installBundle("/Applications", "beta", "t.beta"));
  ASSERT_TRUE(sim::installBundle("/System/Applications", "BETA", "t.beta2"));
  ASSERT_TRUE(sim::installBundle("/System/Applications/Utilities", "Alpha", "t.alpha"));
  // Not exactly "app", and nothing inside a bundle is looked at.
  ASSERT_TRUE(platform::Files::createFolders(platform::SystemLocations::path("/Applications") + "/Notes.APP", 0755));
  ASSERT_TRUE(platform::Files::createFolders(platform::SystemLocations::path("/Applications") + "/Gamma.app/Inner.app", 0755));
  AppSettings::shared().recordAppLaunch("Gamma");
  QuickSearchController search;
  const auto items = search.installedAppItems();
  EXPECT_EQ(titles(items), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
  for (const auto& item : items) {
    EXPECT_FALSE(item.restoresFocus);
    EXPECT_EQ(item.frecency, item.title == "Gamma" ? 100 : 0) << item.title;
    const auto icon = item.iconProvider();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), (platform::Size{32, 32}));
  }
  items[1].activate();
  EXPECT_EQ(AppSettings::shared().appLaunchStats().at("beta").count, 1);
}

TEST_F(QuickSearchControllerTest, RowTextsForFoldersAndSnippets) {
  struct Case {
    std::string text;
    std::string title;
  };
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {eighty, eighty},
      {eighty + "y", eighty + "\u2026"},
      {"one\ntwo\tthree", "one two three"},
      {" \t padded \t", "padded"},
      {std::string(79, 'x') + "\u00E9\u00E9", std::string(79, 'x') + "\u00E9\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuickSearchController::snippetTitle(c.text), c.title) << c.text;
  EXPECT_EQ(QuickSearchController::folderSubtitle(1), "1 App");
  EXPECT_EQ(QuickSearchController::folderSubtitle(0), "0 Apps");
  EXPECT_EQ(QuickSearchController::folderSubtitle(2), "2 Apps");
}

TEST_F(QuickSearchControllerTest, HotKeyRegistersOnlyWithAModifierAndReportsClashes) {
  auto& store = platform::Defaults::standard();
  store.set("settings.quickSearchHotkeyModifiers", std::int64_t{0});
  {
    QuickSearchController search;
    EXPECT_EQ(search.hotKey(), nullptr);
    EXPECT_FALSE(AppSettings::shared().quickSearchHotkeyConflict);
  }
  store.remove("settings.quickSearchHotkeyModifiers");
  driver.claimHotKeyElsewhere(49, kOptionMask);
  {
    QuickSearchController search;
    EXPECT_EQ(search.hotKey(), nullptr);
    EXPECT_TRUE(AppSettings::shared().quickSearchHotkeyConflict);
  }
}

TEST_F(QuickSearchControllerTest, TheHotKeyOpensOnTheNextTurnAndClosesWithFocusBack) {
  QuickSearchController search;
  ASSERT_NE(search.hotKey(), nullptr);
  int shortcutOpens = 0;
  search.onShortcutOpen = [&] { ++shortcutOpens; };
  search.openPanel(nullptr);
  EXPECT_FALSE(search.panelController().shown);  // only scheduled
  driver.runUntilIdle();
  EXPECT_TRUE(search.panelController().shown);
  EXPECT_EQ(shortcutOpens, 1);

  driver.activateApp(getpid());
  driver.pressHotKey(49, kOptionMask);
  driver.runUntilIdle();
  EXPECT_FALSE(search.panelController().shown);
  EXPECT_EQ(frontmost(), editor);
  EXPECT_EQ(shortcutOpens, 1);

  // A shortcut hook that opens the panel itself makes the shortcut close it again.
  search.onShortcutOpen = [&] { search.panelController().open(nullptr); };
  search.openPanel(nullptr);
  driver.runUntilIdle();
  EXPECT_FALSE(search.panelController().shown);
}

}  // namespace
