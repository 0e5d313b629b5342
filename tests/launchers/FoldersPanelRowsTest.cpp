/*
 * Checks the row list and the shortcut numbers that the folders panel derives from a plain listing
 * of entries, with no window or disk involved. Each case hands a listing and a query to
 * foldersPanelRows, and describe flattens the rows to short strings so that kind, name and order
 * are compared in one step. The shortcut test passes such rows on to foldersPanelShortcuts, which
 * gives one optional number per row, at the row's own index.
 */
#include "launchers/FoldersPanelRows.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<FoldersPanelEntry>;
using Texts = std::vector<std::string>;

// The path is derived from the name, so entries with distinct names also get distinct paths.
Entries entries(const Texts& names) {
  Entries out;
  for (const auto& name : names) out.push_back({name, "/x/" + name});
  return out;
}

// "H:title", "D:name" for a folder, "F:name" for a file, "Back", "Settings", "Quit".
Texts describe(const std::vector<FoldersPanelRow>& rows) {
  Texts out;
  for (const auto& row : rows) {
    switch (row.kind) {
      case FoldersPanelRow::Kind::header: out.push_back("H:" + row.name); break;
      case FoldersPanelRow::Kind::folder: out.push_back("D:" + row.name); break;
      case FoldersPanelRow::Kind::file: out.push_back("F:" + row.name); break;
      case FoldersPanelRow::Kind::back: out.push_back("Back"); break;
      case FoldersPanelRow::Kind::settings: out.push_back("Settings"); break;
      case FoldersPanelRow::Kind::quit: out.push_back("Quit"); break;
    }
  }
  return out;
}

TEST(FoldersPanelRowsTest, BrowsingAndFiltering) {
  // After the two entry lists come filesFirst, atRoot and canGoBack, then favorites and recents.
  // canGoBack is set here although the panel is at its root, so the first case shows that atRoot
  // wins and no Back row appears.
  const FoldersPanelListing root{entries({"Docs"}), entries({"a.txt"}), false, true, true,
                                 entries({"Work"}), entries({"Music"})};
  FoldersPanelListing bare = root;
  bare.favorites.clear();
  bare.recents.clear();
  FoldersPanelListing inside = bare;
  inside.atRoot = false;
  FoldersPanelListing insideFilesFirst = inside;
  insideFilesFirst.filesFirst = true;
  FoldersPanelListing topOfTree = inside;
  topOfTree.canGoBack = false;
  // "notes" and "Notes" differ only in case and tie for the query "note", while "Other" does not
  // match and drops out.
  const FoldersPanelListing ties{entries({"notes", "Other"}), entries({"Notes", "note"}), false, false, true, {}, {}};

  struct Case {
    const char* what;
    // Held by reference, so the listings above have to outlive the case table.
    const FoldersPanelListing& listing;
    std::string query;
    Texts expected;
  };
  const std::vector<Case> cases{
      {"root with quick access, never Back", root, "",
       {"H:Favorites", "D:Work", "H:Recents", "D:Music", "D:Docs", "F:a.txt", "Settings", "Quit"}},
      {"root without quick access", bare, "", {"D:Docs", "F:a.txt", "Settings", "Quit"}},
      {"spaces only browse", bare, " \t\n", {"D:Docs", "F:a.txt", "Settings", "Quit"}},
      {"no-break space only browses", bare, "\u00A0", {"D:Docs", "F:a.txt", "Settings", "Quit"}},
      {"ideographic space only browses", bare, "\u3000", {"D:Docs", "F:a.txt", "Settings", "Quit"}},
      {"line separator only browses", bare, "\u2028", {"D:Docs", "F:a.txt", "Settings", "Quit"}},
      {"filter trimmed of no-break spaces", root, "\u00A0do\u3000", {"D:Docs"}},
      {"inside", inside, "", {"Back", "D:Docs", "F:a.txt"}},
      {"files first", insideFilesFirst, "", {"Back", "F:a.txt", "D:Docs"}},
      {"no Back without history", topOfTree, "", {"D:Docs", "F:a.txt"}},
      {"filter drops quick access and commands", root, " do ", {"D:Docs"}},
      {"nothing matches", root, "zzz", {}},
      // The better score leads even for a file; on equal scores and names the folder comes first.
      {"ranking", ties, "note", {"F:note", "D:notes", "F:Notes"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(foldersPanelRows(c.listing, c.query)), c.expected) << c.what;
}

TEST(FoldersPanelRowsTest, ShortcutsSkipHeadersAndBack) {
  FoldersPanelListing root{{}, {}, false, true, false, entries({"Work"}), {}};
  const auto atRoot = foldersPanelShortcuts(foldersPanelRows(root, ""));
  EXPECT_EQ(atRoot, (std::vector<std::optional<int>>{std::nullopt, 1, 2, 3}));  // header, Work, Settings, Quit

  // Twelve folders plus Back make thirteen rows, more than the nine numbers on offer.
  FoldersPanelListing twelve{entries({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}), {}, false, false, true, {}, {}};
  const auto inside = foldersPanelShortcuts(foldersPanelRows(twelve, ""));
  ASSERT_EQ(inside.size(), 13u);
  EXPECT_EQ(inside[0], std::nullopt);
  // Back sits at index 0, so row index and shortcut coincide here: "a" gets 1 and "i" gets 9,
  // while "j" to "l" get none.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(inside[static_cast<std::size_t>(i)], i);
  for (std::size_t i = 10; i < 13; ++i) EXPECT_EQ(inside[i], std::nullopt);
}

}  // namespace
