#include "launchers/AppsPanelRows.h"

#include <gtest/gtest.h>

namespace {

using Kind = AppsPanelRow::Kind;

AppFolder folder(const char* id, std::string name, std::vector<std::string> members) {
  return AppFolder{*platform::Uuid::fromString(id), std::move(name), std::move(members), std::nullopt, std::nullopt};
}

// "F:name(count)", "A:name*" (running) or "Back".
std::vector<std::string> describe(const std::vector<AppsPanelRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    switch (row.kind) {
      case Kind::folder:
        out.push_back("F:" + row.name + "(" + std::to_string(row.memberCount) + ")");
        break;
      case Kind::app:
        out.push_back("A:" + row.name + (row.isRunning ? "*" : ""));
        break;
      case Kind::back:
        out.push_back("Back");
        break;
    }
  }
  return out;
}

TEST(AppsPanelRowsTest, TopLevelFolderAndSearchRows) {
  const char* games = "11111111-1111-4111-8111-111111111111";
  const char* empty = "22222222-2222-4222-8222-222222222222";
  const std::vector<AppFolder> folders = {folder(games, "Games", {"com.chess", "com.gone", "com.dup"}),
                                          folder(empty, "Empty", {"com.gone"})};
  const std::vector<AppsPanelApp> apps = {{"apple", "com.apple"},  {"Banana", "com.banana"}, {"Chess", "com.chess"},
                                          {"games", "com.games"},  {"Dup One", "com.dup"},   {"Dup Two", "com.dup"},
                                          {"Safari", "com.safari"}};
  const std::set<std::string> running = {"com.safari", "com.chess"};
  const auto gamesID = platform::Uuid::fromString(games);
  struct Case {
    const char* name;
    FolderPlacement placement;
    std::optional<platform::Uuid> folder;
    std::string query;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"top: folders first, filed apps left out", FolderPlacement::top, std::nullopt, "",
       {"F:Games(3)", "F:Empty(1)", "A:apple", "A:Banana", "A:games", "A:Safari*"}},
      {"bottom: apps first", FolderPlacement::bottom, std::nullopt, " \n",
       {"A:apple", "A:Banana", "A:games", "A:Safari*", "F:Games(3)", "F:Empty(1)"}},
      {"alpha: one stable, case-blind order, the folder before the app of its name", FolderPlacement::alpha,
       std::nullopt, "", {"A:apple", "A:Banana", "F:Empty(1)", "F:Games(3)", "A:games", "A:Safari*"}},
      {"inside a folder: Back, installed members in member order, the first app of an identity",
       FolderPlacement::top, gamesID, "", {"Back", "A:Chess*", "A:Dup One"}},
      {"a folder with no installed member shows Back alone", FolderPlacement::top, platform::Uuid::fromString(empty),
       "", {"Back"}},
      {"a folder that is gone shows the top level", FolderPlacement::bottom, platform::Uuid::random(), "",
       {"A:apple", "A:Banana", "A:games", "A:Safari*", "F:Games(3)", "F:Empty(1)"}},
      {"search ranks every app, folders aside, even inside a folder", FolderPlacement::top, gamesID, " a ",
       {"A:apple", "A:games", "A:Banana", "A:Safari*"}},
      {"no match", FolderPlacement::top, std::nullopt, "zzz", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(appsPanelRows(folders, c.placement, apps, running, c.folder, c.query)), c.rows) << c.name;
  }
  // With no folders every app is loose, duplicates included.
  EXPECT_EQ(describe(appsPanelRows({}, FolderPlacement::top, apps, {}, std::nullopt, "")).size(), apps.size());
}

TEST(AppsPanelRowsTest, ShortcutsNumberTheFirstNineRowsButNeverBack) {
  const auto app = AppsPanelRow::app("A", "a", false);
  EXPECT_EQ(appsPanelShortcut(0, app), 1);
  EXPECT_EQ(appsPanelShortcut(8, app), 9);
  EXPECT_EQ(appsPanelShortcut(9, app), std::nullopt);
  EXPECT_EQ(appsPanelShortcut(0, AppsPanelRow::back()), std::nullopt);
  EXPECT_EQ(appsPanelShortcut(1, app), 2);  // inside a folder the first app shows 2
}

}  // namespace
