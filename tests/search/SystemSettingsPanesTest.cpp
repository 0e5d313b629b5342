#include "search/SystemSettingsPanes.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> titles(const std::vector<SystemSettingsPane>& panes) {
  std::vector<std::string> out;
  for (const auto& pane : panes) out.push_back(pane.title);
  return out;
}

TEST(SystemSettingsPanesTest, CatalogueHoldsTwentyThreePanes) {
  const auto& panes = systemSettingsPanes();
  ASSERT_EQ(panes.size(), 23u);
  std::size_t keywords = 0;
  for (const auto& pane : panes) {
    keywords += pane.keywords.size();
    EXPECT_TRUE(pane.urlString.starts_with("x-apple.systempreferences:com.apple.")) << pane.title;
  }
  EXPECT_EQ(keywords, 102u);
  EXPECT_EQ(panes[0], (SystemSettingsPane{"Wi-Fi", {"wifi", "wi-fi", "wireless", "internet"},
                                          "x-apple.systempreferences:com.apple.wifi-settings-extension",
                                          "/System/Library/ExtensionKit/Extensions/Wi-Fi.appex", "wifi"}));
  EXPECT_EQ(panes[5].title, "Battery");
  EXPECT_EQ(panes[5].iconBundlePath, "");
  EXPECT_EQ(panes[22].urlString, "x-apple.systempreferences:com.apple.systempreferences.GeneralSettings");
  EXPECT_EQ(panes[22].iconBundlePath, "");
  EXPECT_EQ(&panes, &systemSettingsPanes());
}

TEST(SystemSettingsPanesTest, BlankQueryGivesEveryPaneInOrder) {
  EXPECT_EQ(systemSettingsPaneMatches(" \t ", systemSettingsPanes()), systemSettingsPanes());
}

TEST(SystemSettingsPanesTest, MatchesTakeTheBestScoreAndTieByPosition) {
  const auto& panes = systemSettingsPanes();
  // Both reach "menu bar" through the same keyword.
  EXPECT_EQ(titles(systemSettingsPaneMatches("menu bar", panes)), (std::vector<std::string>{"Desktop & Dock", "Control Center"}));
  // "Wi-Fi" is exact on the title (4995) and on a keyword; "wifi" on a keyword only.
  const auto wifi = systemSettingsPaneMatches("  wifi\t", panes);
  ASSERT_FALSE(wifi.empty());
  EXPECT_EQ(wifi.front().title, "Wi-Fi");
  EXPECT_TRUE(systemSettingsPaneMatches("qqq", panes).empty());
  // Scroll is a keyword of two panes; Trackpad comes first in the catalogue.
  const auto scroll = titles(systemSettingsPaneMatches("scroll", panes));
  ASSERT_GE(scroll.size(), 2u);
  EXPECT_EQ(scroll[0], "Trackpad");
  EXPECT_EQ(scroll[1], "Mouse");
}

TEST(SystemSettingsPanesTest, TheCatalogueMatchesAsAnyCopyOfItDoes) {
  // The catalogue's keys are folded once and kept; a copy is folded on each call.
  const std::vector<SystemSettingsPane> copy = systemSettingsPanes();
  for (const char* query : {"w", "wifi", "Sound", "menu bar", "scr", "priv sec", "dnd", "x", "\u00E9t\u00E9", "  GEN  "}) {
    EXPECT_EQ(systemSettingsPaneMatches(query, systemSettingsPanes()), systemSettingsPaneMatches(query, copy)) << query;
  }
}

TEST(SystemSettingsPanesTest, AnyListIsMatchedByItsOwnPositions) {
  const std::vector<SystemSettingsPane> panes{{"Sound B", {"audio"}, "x-apple.systempreferences:b", "", "b"},
                                              {"Sound A", {}, "x-apple.systempreferences:a", "", "a"},
                                              {"Other", {"sound"}, "x-apple.systempreferences:c", "", "c"}};
  // Other is exact on its keyword; the two titles tie and keep their positions.
  EXPECT_EQ(titles(systemSettingsPaneMatches("sound", panes)), (std::vector<std::string>{"Other", "Sound B", "Sound A"}));
}

}  // namespace
