/*
 * Checks how panel rows become display rows, and the path functions on their own. A display row
 * keeps its source row and adds a title, flags, a shortcut number, an icon from the callback and a
 * subtitle worked out from the path and the style.
 */
#include "launchers/FoldersPanelRows.h"
#include "launchers/FoldersPath.h"
#include "launchers/FoldersSubtitles.h"

#include <gtest/gtest.h>

namespace {

// Numbering counts only rows that can be picked: the header and Back take none, so "Docs" at index
// 2 gets 1 and "Quit" at index 5 gets 4.
TEST(FoldersDisplayRowsTest, EachKindBecomesItsDisplayRowWithShortcutsPastHeadersAndBack) {
  const std::vector<FoldersPanelRow> rows{FoldersPanelRow::header("Favorites"), FoldersPanelRow::back(),
                                          FoldersPanelRow::folder("Docs", "/u/Docs"), FoldersPanelRow::file("a.txt", "/u/a.txt"),
                                          FoldersPanelRow::settings(), FoldersPanelRow::quit()};
  std::vector<FoldersPanelRow::Kind> askedIcons;
  const auto display = foldersDisplayRows(rows, FoldersSubtitleStyle::none(), [&](const FoldersPanelRow& row) {
    askedIcons.push_back(row.kind);
    return std::optional<platform::Icon>();
  });
  // The loop below indexes both lists together, so a difference in size has to stop the test here.
  ASSERT_EQ(display.size(), rows.size());
  struct Expected {
    std::string title;
    bool isFolder, isBack, isHeader;
    std::optional<int> shortcut;
  };
  const Expected expected[] = {{"Favorites", false, false, true, std::nullopt}, {"Back", false, true, false, std::nullopt},
                               {"Docs", true, false, false, 1},                 {"a.txt", false, false, false, 2},
                               {"Settings", false, false, false, 3},            {"Quit", false, false, false, 4}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(display[i].row, rows[i]) << i;
    EXPECT_EQ(display[i].title, expected[i].title) << i;
    EXPECT_EQ(display[i].isFolder, expected[i].isFolder) << i;
    EXPECT_EQ(display[i].isBack, expected[i].isBack) << i;
    EXPECT_EQ(display[i].isHeader, expected[i].isHeader) << i;
    EXPECT_EQ(display[i].shortcut, expected[i].shortcut) << i;
    EXPECT_EQ(display[i].subtitle, std::nullopt) << i;
  }
  EXPECT_EQ(askedIcons.size(), 5u);  // headers have no picture
}

TEST(FoldersDisplayRowsTest, SubtitlesFollowTheStyle) {
  struct Case {
    FoldersSubtitleStyle style;
    std::string path;
    std::optional<std::string> subtitle;
  };
  // The subtitle is the file's folder, shortened by the style's base: "/u/w/a/b/x.txt" under
  // "/u/w" leaves "a/b", and a file directly in "/u/w" leaves nothing. The base must match whole
  // components, so "/u/wide" is not inside "/u/w", nor "/Users/meg" inside "/Users/me". The global
  // style falls back to the full folder path, except for files directly in "/".
  const Case cases[] = {
      {FoldersSubtitleStyle::relative("/u/w"), "/u/w/a/b/x.txt", "a/b"},
      {FoldersSubtitleStyle::relative("/u/w/"), "/u/w/x.txt", std::nullopt},
      {FoldersSubtitleStyle::relative("/u/w"), "/elsewhere/x.txt", std::nullopt},
      {FoldersSubtitleStyle::relative("/u/w"), "/u/wide/x.txt", std::nullopt},
      {FoldersSubtitleStyle::global("/Users/me"), "/Users/me/x.txt", "~"},
      {FoldersSubtitleStyle::global("/Users/me/"), "/Users/me/Documents/Reports/x.txt", "~/Documents/Reports"},
      {FoldersSubtitleStyle::global("/Users/me"), "/Users/meg/x.txt", "/Users/meg"},
      {FoldersSubtitleStyle::global("/Users/me"), "/Applications/Mail.app", "/Applications"},
      {FoldersSubtitleStyle::global("/Users/me"), "/x.txt", std::nullopt},
      {FoldersSubtitleStyle::none(), "/u/w/a/x.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto display = foldersDisplayRows({FoldersPanelRow::file("x", c.path)}, c.style, {});
    EXPECT_EQ(display.front().subtitle, c.subtitle) << c.path << " under " << c.style.path;
  }
}

TEST(FoldersDisplayRowsTest, PathsCompareInStandardForm) {
  struct Case {
    std::string path, standardized, parent, last;
  };
  // In "/a//b/./c/.." the doubled slash and "." drop out and ".." cancels "c", leaving "/a/b". The
  // parent and last component are taken from that form, so the last is "b" and not "..". Going up
  // from the root stays at the root.
  const Case cases[] = {
      {"/", "/", "/", "/"},
      {"/a/", "/a", "/", "a"},
      {"/a//b/./c/..", "/a/b", "/a", "b"},
      {"/..", "/", "/", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldersPath::standardized(c.path), c.standardized) << c.path;
    EXPECT_EQ(FoldersPath::parent(c.path), c.parent) << c.path;
    EXPECT_EQ(FoldersPath::lastComponent(c.path), c.last) << c.path;
  }
}

}  // namespace
