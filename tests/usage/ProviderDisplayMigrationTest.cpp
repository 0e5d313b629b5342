#include "usage/ProviderDisplayMigration.h"

#include "usage/BadgeFormat.h"
#include "usage/DodiRerHeadline.h"

#include <gtest/gtest.h>

using namespace usage;

namespace {

using Kind = UsageProviderKind;
using Configs = std::map<Kind, ProviderDisplayConfig>;

TEST(ProviderDisplayMigrationTest, ConfigsFromTheOlderSettings) {
  struct Case {
    const char* name;
    std::map<Kind, bool> enabled;
    const char* primary;
    const char* secondary;
    ProviderDisplayConfig claude, codex, copilot;
  };
  const Case cases[] = {
      {"defaults", {{Kind::claude, true}, {Kind::codex, true}}, "claude", "none",
       {true, true, true}, {true, false, true}, {false, false, false}},
      {"both slots", {{Kind::claude, true}, {Kind::codex, true}}, "claude", "codex",
       {true, true, true}, {true, true, true}, {false, false, false}},
      {"auto takes the first two tracked", {{Kind::claude, true}, {Kind::codex, true}, {Kind::copilot, true}}, "auto",
       "codex", {true, true, true}, {true, true, true}, {true, false, true}},
      {"auto with Codex and Copilot", {{Kind::codex, true}, {Kind::copilot, true}}, "auto", "none",
       {false, false, false}, {true, true, true}, {true, true, true}},
      {"a slot may name an untracked provider", {{Kind::claude, true}}, "codex", "auto",
       {true, false, true}, {false, true, false}, {false, false, false}},
      {"unknown identifiers have no effect", {}, "gemini", "none",
       {false, false, false}, {false, false, false}, {false, false, false}},
  };
  for (const auto& c : cases) {
    const auto configs = ProviderDisplayMigration::configs(c.enabled, c.primary, c.secondary);
    ASSERT_EQ(configs.size(), 3u) << c.name;
    EXPECT_EQ(configs.at(Kind::claude), c.claude) << c.name;
    EXPECT_EQ(configs.at(Kind::codex), c.codex) << c.name;
    EXPECT_EQ(configs.at(Kind::copilot), c.copilot) << c.name;
  }
}

TEST(ProviderDisplayMigrationTest, BadgeLeadersAreTheFirstTwoEnabledInBar) {
  const ProviderDisplayConfig on{true, true, true};
  const std::pair<Configs, std::vector<std::string>> cases[] = {
      {ProviderDisplayMigration::configs({{Kind::claude, true}, {Kind::codex, true}}, "claude", "none"), {"claude"}},
      {ProviderDisplayMigration::configs({{Kind::claude, true}, {Kind::codex, true}}, "claude", "codex"),
       {"claude", "codex"}},
      {ProviderDisplayMigration::configs({{Kind::codex, false}}, "codex", "none"), {}},
      {{{Kind::claude, on}, {Kind::codex, on}, {Kind::copilot, on}}, {"claude", "codex"}},
      {{{Kind::copilot, on}}, {"copilot"}},
  };
  for (const auto& [configs, expected] : cases) {
    EXPECT_EQ(ProviderDisplayMigration::dodiRerPicks(configs, {{"codex", 90}}), expected);
  }
}

TEST(ProviderDisplayMigrationTest, HeadlineResolution) {
  const std::set<std::string> all{"claude", "codex", "copilot"};
  using DodiRerHeadline::resolve;
  EXPECT_EQ(resolve("auto", "none", all, {{"claude", 50}, {"codex", 80}}), (std::vector<std::string>{"codex", "claude"}));
  EXPECT_EQ(resolve("auto", "none", all, {{"claude", 50}, {"codex", 50}}), (std::vector<std::string>{"claude", "codex"}));
  EXPECT_EQ(resolve("auto", "none", all, {}), (std::vector<std::string>{"claude", "codex"}));
  // A provider without a severity counts as -1 once any severity is known.
  EXPECT_EQ(resolve("auto", "none", all, {{"copilot", 0}}), (std::vector<std::string>{"copilot", "claude"}));
  EXPECT_EQ(resolve("auto", "none", {"copilot"}, {}), (std::vector<std::string>{"copilot"}));
  EXPECT_EQ(resolve("auto", "none", {}, {}), (std::vector<std::string>{}));
  EXPECT_EQ(resolve("codex", "codex", {"codex"}, {}), (std::vector<std::string>{"codex"}));
  EXPECT_EQ(resolve("claude", "none", {"codex", "copilot"}, {{"copilot", 9}}),
            (std::vector<std::string>{"copilot", "codex"}));
  EXPECT_EQ(resolve("gemini", "none", {"gemini"}, {}), (std::vector<std::string>{"gemini"}));
}

TEST(ProviderDisplayMigrationTest, BadgeBodies) {
  const std::string thin = "\u2009\u00B7\u2009";
  EXPECT_EQ(body(BadgeFormat::percentTime, "42%", "2h", false), "42%" + thin + "2h");
  EXPECT_EQ(body(BadgeFormat::percentTime, "42%", "2h", true), "42%");
  EXPECT_EQ(body(BadgeFormat::percentTime, "42%", std::nullopt, false), "42%");
  EXPECT_EQ(body(BadgeFormat::percent, "42%", "2h", false), "42%");
  EXPECT_EQ(body(BadgeFormat::timeLeft, "42%", std::nullopt, false), "42%");
  EXPECT_EQ(body(BadgeFormat::timeLeft, "42%", "2h", true), "2h");
}

}  // namespace
