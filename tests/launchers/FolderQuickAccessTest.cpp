/*
 * Compares whole results of the functions behind favourite and recent folders and of the folder
 * sort. The lists and the home folder go in as arguments, so the cases need no set-up. Folders
 * match by normalised path, so "/a/", " /a" and "/a" count as one below.
 */
#include "launchers/FolderQuickAccess.h"
#include "launchers/FolderSort.h"

#include <gtest/gtest.h>

namespace {

using Paths = std::vector<std::string>;
namespace QA = FolderQuickAccess;

// White space is trimmed before the slash is cut: "  /Users/ann/\n" must lose its line break
// before its slash stands last. A lone "/" stays, or the root would turn into an empty path.
TEST(FolderQuickAccessTest, NormalisedFormAndDisplayName) {
  struct Case {
    std::string path, normal, name;
  };
  const std::vector<Case> cases{
      {"/Users/ann", "/Users/ann", "Home"},
      {"  /Users/ann/\n", "/Users/ann", "Home"},
      {"/", "/", "/"},
      {" / ", "/", "/"},
      {"/Users/ann/Work/", "/Users/ann/Work", "Work"},
      {"/a//", "/a/", "a"},  // one "/" only
      {"/Users/Ann", "/Users/Ann", "Ann"},  // case counts
      {"", "", ""},
      // Every Unicode white space and line break goes from the ends.
      {"\u00A0/Users/ann/Work/\u3000\u2028", "/Users/ann/Work", "Work"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QA::normalized(c.path), c.normal) << c.path;
    EXPECT_EQ(QA::displayName(c.path, "/Users/ann/"), c.name) << c.path;
  }
}

TEST(FolderQuickAccessTest, FavouritesToggleAddAndTest) {
  const Paths stored{"/a/", "/b", " /a"};
  // Every form of the folder goes; the others keep their stored form.
  EXPECT_EQ(QA::toggleFavorite("/a", stored), (Paths{"/b"}));
  // The inner call removes "/b/" and leaves {"/x"}; the outer one finds no match and appends "/b",
  // so toggling twice moves a folder to the end in normalised form.
  EXPECT_EQ(QA::toggleFavorite("/b/", QA::toggleFavorite("/b", {"/b/", "/x"})), (Paths{"/x", "/b"}));
  EXPECT_EQ(QA::toggleFavorite("/c/ ", stored), (Paths{"/a/", "/b", " /a", "/c"}));
  EXPECT_TRUE(QA::isFavorite("/a", stored));
  EXPECT_FALSE(QA::isFavorite("/A", stored));
  // Blank paths and folders already present give back the stored list untouched, with both forms
  // of "/a".
  for (const std::string unchanged : {"", "  \n", "\u00A0\u2028", "/b/", "/a"}) {
    EXPECT_EQ(QA::addFavorite(unchanged, stored), stored) << unchanged;
  }
  EXPECT_EQ(QA::addFavorite(" /c/", stored), (Paths{"/a/", "/b", " /a", "/c"}));
}

TEST(FolderQuickAccessTest, MoveFavourite) {
  const Paths three{"a", "b", "c"};
  struct Case {
    std::ptrdiff_t from, to;
    Paths expected;
  };
  // The target is the index in the finished list: for 0 to 2, "a" leaves {"b", "c"} and goes in at
  // 2. Index 3 equals the size and changes nothing.
  const std::vector<Case> cases{
      {0, 2, {"b", "c", "a"}}, {2, 0, {"c", "a", "b"}}, {1, 1, three},
      {-1, 0, three},          {0, 3, three},           {3, 0, three},
  };
  for (const auto& c : cases) EXPECT_EQ(QA::moveFavorite(three, c.from, c.to), c.expected) << c.from << "->" << c.to;
}

TEST(FolderQuickAccessTest, RecordingAndShowingRecents) {
  Paths recents;
  for (int i = 1; i <= 9; ++i) recents = QA::recordRecent("/f" + std::to_string(i), recents, 8);
  EXPECT_EQ(recents, (Paths{"/f9", "/f8", "/f7", "/f6", "/f5", "/f4", "/f3", "/f2"}));  // the oldest went
  EXPECT_EQ(QA::recordRecent("/f5/", recents, 8), (Paths{"/f5", "/f9", "/f8", "/f7", "/f6", "/f4", "/f3", "/f2"}));
  // Stored forms are rewritten normalised; empty entries go; an empty path only caps.
  EXPECT_EQ(QA::recordRecent("/n", {" /m/", "", "/n/"}, 8), (Paths{"/n", "/m"}));
  EXPECT_EQ(QA::recordRecent(" ", {"/a", "/b", "/c"}, 2), (Paths{"/a", "/b"}));
  // A limit of 0 means no limit, and here "/b/" even keeps its stored form.
  EXPECT_EQ(QA::recordRecent(" ", {"/a", "/b/"}, 0), (Paths{"/a", "/b/"}));

  // The second list hides its folders by normalised form, so " /a" hides "/a/"; the repeated "/b"
  // stays.
  EXPECT_EQ(QA::recentsForDisplay({"/a/", "/b", " ", "/c", "/b"}, {" /a"}, 0), (Paths{"/b", "/c", "/b"}));
  EXPECT_EQ(QA::recentsForDisplay({"/a", "/b", "/c"}, {}, 2), (Paths{"/a", "/b"}));
}

TEST(FolderSortTest, OrdersByNameDateAndSize) {
  // name, modified, size
  const std::vector<FolderSortItem<std::string>> items{
      {"beta", 10, 0, "beta"},    {"Alpha", 20, 5, "Alpha"}, {"alpha", 20, 5, "alpha"},
      {"gamma", 30, 0, "gamma"},  {"delta", 10, 9, "delta"},
  };
  struct Case {
    FoldersSortOrder order;
    std::vector<std::string> expected;
  };
  // Dates run newest first and sizes largest first.
  const std::vector<Case> cases{
      // names equal but for case keep their listing order
      {FoldersSortOrder::name, {"Alpha", "alpha", "beta", "delta", "gamma"}},
      {FoldersSortOrder::dateModified, {"gamma", "Alpha", "alpha", "beta", "delta"}},
      {FoldersSortOrder::size, {"delta", "Alpha", "alpha", "beta", "gamma"}},
  };
  for (const auto& c : cases) EXPECT_EQ(folderSorted(items, c.order), c.expected) << rawValue(c.order);
}

}  // namespace
