/*
 * Checks the plain functions behind the launcher's rows and menus, which take values and return
 * strings or lists without touching a window. They fall into three groups: merging and labelling
 * search hits, turning typed text into a Spotlight name pattern, and building the choices, labels,
 * widths and scripts for item actions. Most tests are tables of inputs and exact results, so a
 * change in order, wording or escaping shows up directly.
 */
#include "launchers/AppItemActions.h"
#include "launchers/FolderItemActions.h"
#include "launchers/FoldersGlobalSearch.h"
#include "launchers/FoldersRecursiveSearch.h"
#include "launchers/FoldersSubtitles.h"
#include "platform/MetadataQuery.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The default depth is that of a deeper hit; entries of the folder itself pass 1.
FoldersSearchHit folder(std::string name, std::string path, int depth = 2) { return {std::move(name), std::move(path), true, depth}; }
FoldersSearchHit file(std::string name, std::string path, int depth = 2) { return {std::move(name), std::move(path), false, depth}; }

TEST(FoldersRecursiveMergedRowsTest, ImmediateFirstEachListRankedByItselfFirstPathWinsAndCapped) {
  // "report" scores lower than "rep" in the immediate list but still comes before every deeper hit.
  const std::vector<FoldersSearchHit> immediate{file("my-report.txt", "/h/my-report.txt", 1), folder("rep", "/h/rep", 1),
                                                file("zzz", "/h/zzz", 1)};
  // The second hit has the path of the immediate folder "rep" and is dropped although its name
  // differs. The first shares only the name and stays, because duplicates are told by path.
  const std::vector<FoldersSearchHit> deeper{folder("rep", "/h/a/rep"), file("rep.md", "/h/rep"), file("repo", "/h/a/b/repo")};
  const auto rows = foldersRecursiveMergedRows(immediate, deeper, "rep", 60);
  EXPECT_THAT(rows, ElementsAre(FoldersPanelRow::folder("rep", "/h/rep"), FoldersPanelRow::file("my-report.txt", "/h/my-report.txt"),
                                FoldersPanelRow::folder("rep", "/h/a/rep"), FoldersPanelRow::file("repo", "/h/a/b/repo")));
  // The cap cuts the merged list from the end, so the deeper hits are lost first.
  EXPECT_THAT(foldersRecursiveMergedRows(immediate, deeper, "rep", 2),
              ElementsAre(FoldersPanelRow::folder("rep", "/h/rep"), FoldersPanelRow::file("my-report.txt", "/h/my-report.txt")));
  EXPECT_TRUE(foldersRecursiveMergedRows(immediate, deeper, "rep", 0).empty());
}

TEST(FoldersSubtitlesTest, RelativeAndGlobalSubtitles) {
  struct Case {
    const char* path;
    const char* root;
    const char* relative;
  } relative[] = {
      {"/h/cur/a/b/x.txt", "/h/cur", "a/b"},
      {"/h/cur/x.txt", "/h/cur/", ""},  // an entry of the folder itself
      {"/elsewhere/a/x", "/h/cur", ""},
      {"/h/current/x", "/h/cur", ""},  // a prefix of a name is not a parent
  };
  for (const Case& c : relative) EXPECT_EQ(foldersSearchRelativeDir(c.path, c.root), c.relative) << c.path;
  EXPECT_EQ(foldersGlobalSubtitle("/Users/me/notes.txt", "/Users/me"), "~");
  EXPECT_EQ(foldersGlobalSubtitle("/Users/me/Documents/Reports/q.pdf", "/Users/me/"), "~/Documents/Reports");
  EXPECT_EQ(foldersGlobalSubtitle("/Applications/Mail.app", "/Users/me"), "/Applications");
  // The home folder has to match as a whole path component: "/Users/me" is a prefix of
  // "/Users/meek" but not its parent, so no "~" is used.
  EXPECT_EQ(foldersGlobalSubtitle("/Users/meek/x", "/Users/me"), "/Users/meek");
  // The parent is the root of the disk, for which there is no subtitle at all.
  EXPECT_EQ(foldersGlobalSubtitle("/etc", "/Users/me"), std::nullopt);
}

TEST(FoldersSpotlightPatternTest, WildcardsAndBackslashesAreSearchedLiterally) {
  struct Case {
    const char* text;
    std::optional<std::string> pattern;
  } cases[] = {
      {"  repo ", "*repo*"},
      {"   ", std::nullopt},
      {"\u00A0\u3000\u2028", std::nullopt},
      {"\u3000repo\u00A0", "*repo*"},
      {"a*b", "*a\\*b*"},
      {"wh?", "*wh\\?*"},
      {"c:\\x", "*c:\\\\x*"},
      {"\\*", "*\\\\\\**"},
  };
  for (const Case& c : cases) EXPECT_EQ(foldersSpotlightNamePattern(c.text), c.pattern) << c.text;

  using platform::MetadataQuery;
  // Runs the escaped patterns through the matcher itself, to show that both sides agree on the
  // escaping: a typed star matches a star and nothing else.
  EXPECT_TRUE(MetadataQuery::likeMatches(*foldersSpotlightNamePattern("a*b"), "xa*by"));
  EXPECT_FALSE(MetadataQuery::likeMatches(*foldersSpotlightNamePattern("a*b"), "axxb"));
  EXPECT_FALSE(MetadataQuery::likeMatches(*foldersSpotlightNamePattern("wh?"), "who"));
  EXPECT_TRUE(MetadataQuery::likeMatches(*foldersSpotlightNamePattern("c:\\x"), "c:\\x.txt"));
  EXPECT_TRUE(MetadataQuery::likeMatches(*foldersSpotlightNamePattern("cafe"), "Le CAFÉ.txt"));  // case and diacritics
  // Unescaped wildcards still work: "?" takes exactly one character, so "rpo" fails for want of
  // one between "r" and "p".
  EXPECT_TRUE(MetadataQuery::likeMatches("r?po*", "repos"));
  EXPECT_FALSE(MetadataQuery::likeMatches("r?po", "rpo"));
}

TEST(OpenWithChoicesTest, DefaultFirstThenByNameIgnoringCaseEachPathOnce) {
  // "/A/Beta.app" is listed twice and offered once, while "/C/Beta.app" has the same name but
  // another path and stays. The default is in the list too and must not show up a second time.
  const std::vector<std::string> apps{"/A/zed.app", "/A/Beta.app", "/B/alpha.app", "/A/Beta.app", "/C/Beta.app", "/A/Default.app"};
  EXPECT_THAT(openWithChoices(apps, std::string("/A/Default.app")),
              ElementsAre(OpenWithChoice{"Default", "/A/Default.app"}, OpenWithChoice{"alpha", "/B/alpha.app"},
                          OpenWithChoice{"Beta", "/A/Beta.app"}, OpenWithChoice{"Beta", "/C/Beta.app"},
                          OpenWithChoice{"zed", "/A/zed.app"}));
  EXPECT_TRUE(openWithChoices({}, std::nullopt).empty());
  // A default that the list does not contain is offered all the same.
  EXPECT_THAT(openWithChoices({}, std::string("/X/Only.app")), ElementsAre(OpenWithChoice{"Only", "/X/Only.app"}));
}

TEST(FolderActionLabelsTest, FixedLabelsByKindThenOpenWith) {
  const std::vector<OpenWithChoice> choices{{"Preview", "/A/Preview.app"}};
  // The last argument is the favourite state, and an empty optional leaves the favourites item
  // out. For a file the state is ignored, as the fourth check shows.
  EXPECT_THAT(folderActionLabels(true, choices, true),
              ElementsAre("Open In Finder", "Remove From Favorites", "Open With \u201CPreview\u201D"));
  EXPECT_THAT(folderActionLabels(true, {}, false), ElementsAre("Open In Finder", "Add To Favorites"));
  EXPECT_THAT(folderActionLabels(true, {}, std::nullopt), ElementsAre("Open In Finder"));
  EXPECT_THAT(folderActionLabels(false, choices, true), ElementsAre("Reveal In Finder", "Open With \u201CPreview\u201D"));
  // Rows: 36 with an icon, 14 without, 26 at the right, within 180…380.
  EXPECT_EQ(folderActionRowWidth(200.2, true), 263);
  EXPECT_EQ(folderActionRowWidth(200.2, false), 241);
  EXPECT_EQ(folderActionRowWidth(10, false), 180);
  EXPECT_EQ(folderActionRowWidth(900, true), 380);
}

TEST(AppActionSectionsTest, SectionsFollowFoldersAndRunning) {
  using Sections = std::vector<std::vector<std::string>>;
  const std::vector<std::string> first{"Open", "Show Package Contents", "Reveal In Finder", "Get Info"};
  // The fields are the running state, the folder the application is in, and the other folders it
  // could go to. Sections that would be empty are left out, so "Hide" and "Quit" appear only while
  // the application runs.
  EXPECT_EQ(appActionSections({false, std::nullopt, {}}),
            (Sections{first, {"Move To A New Folder\u2026"}, {"Move To Trash"}, {"Manage Folders\u2026"}}));
  EXPECT_EQ(appActionSections({true, std::nullopt, {"Dev", "Art"}}),
            (Sections{first,
                      {"Add To \u201CDev\u201D", "Add To \u201CArt\u201D", "Move To A New Folder\u2026"},
                      {"Hide", "Quit"},
                      {"Move To Trash"},
                      {"Manage Folders\u2026"}}));
  // Index 1 is the folder section. Once the application is in a folder, that folder is offered for
  // removal and the others read "Move To" instead of "Add To".
  EXPECT_EQ(appActionSections({false, "Dev", {}})[1],
            (std::vector<std::string>{"Remove From \u201CDev\u201D", "Move To A New Folder\u2026"}));
  EXPECT_EQ(appActionSections({false, "Dev", {"Art"}})[1],
            (std::vector<std::string>{"Remove From \u201CDev\u201D", "Move To \u201CArt\u201D", "Move To A New Folder\u2026"}));
}

TEST(FinderGetInfoScriptTest, AnyPathStaysOneStringLiteral) {
  EXPECT_EQ(finderGetInfoScript("/Applications/Mail.app"),
            "tell application \"Finder\"\nactivate\nopen information window of (POSIX file \"/Applications/Mail.app\" as "
            "alias)\nend tell");
  struct Case {
    const char* path;
    const char* literal;
  } cases[] = {
      {"/a\"b", "/a\\\"b"},
      {"/a\\b", "/a\\\\b"},
      {"/a\\\"b", "/a\\\\\\\"b"},  // the backslash doubled first, then the quote escaped
      {"/line\nfeed", "/line\nfeed"},
  };
  for (const Case& c : cases) {
    // The search text includes the closing quote and the words after it, so the match also proves
    // that the literal ends where the path does.
    EXPECT_NE(finderGetInfoScript(c.path).find("POSIX file \"" + std::string(c.literal) + "\" as alias"), std::string::npos)
        << c.path;
  }
}

}  // namespace
