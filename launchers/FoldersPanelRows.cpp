/*
 * Turns a listing of folders and files into the rows that the panel's table shows.
 * foldersPanelRows picks and orders the rows, either as ranked matches of a query or as the
 * browsing layout. foldersDisplayRows then numbers them through foldersPanelShortcuts and adds
 * title, subtitle and icon. Shortcuts and display rows run parallel to the row vector, so one
 * index means the same row in all three. Nothing is kept between calls.
 */
#include "launchers/FoldersPanelRows.h"

#include "app/TextTrim.h"
#include "launchers/FoldersSubtitles.h"
#include "search/QuickSearchMatch.h"

namespace {

// Points into the caller's listing, which outlives the sort, and carries the folder flag because
// an entry does not say which kind it is.
struct Tagged {
  const FoldersPanelEntry* entry;
  bool isFolder;
};

void appendEntries(std::vector<FoldersPanelRow>& rows, const std::vector<FoldersPanelEntry>& entries, bool folders) {
  for (const auto& entry : entries) {
    rows.push_back(folders ? FoldersPanelRow::folder(entry.name, entry.path) : FoldersPanelRow::file(entry.name, entry.path));
  }
}

}  // namespace

std::vector<FoldersPanelRow> foldersPanelRows(const FoldersPanelListing& listing, const std::string& query) {
  std::vector<FoldersPanelRow> rows;
  const std::string q = TextTrim::whitespaceAndNewlines(query);
  if (!q.empty()) {
    std::vector<Tagged> candidates;
    candidates.reserve(listing.folders.size() + listing.files.size());
    // Folders go in before files, so a ranking that keeps the order of equals lists them first.
    for (const auto& entry : listing.folders) candidates.push_back({&entry, true});
    for (const auto& entry : listing.files) candidates.push_back({&entry, false});
    for (const Tagged& hit : quickSearchSort(candidates, q, [](const Tagged& t) { return t.entry->name; })) {
      appendEntries(rows, {*hit.entry}, hit.isFolder);
    }
    return rows;
  }
  if (listing.atRoot) {
    if (!listing.favorites.empty()) {
      rows.push_back(FoldersPanelRow::header("Favorites"));
      appendEntries(rows, listing.favorites, true);
    }
    if (!listing.recents.empty()) {
      rows.push_back(FoldersPanelRow::header("Recents"));
      appendEntries(rows, listing.recents, true);
    }
  } else if (listing.canGoBack) {
    // Back is reached only away from the root; at the root canGoBack has no effect.
    rows.push_back(FoldersPanelRow::back());
  }
  // The last argument tells which kind the passed list holds, so it has to flip together with the
  // list. With filesFirst set, the files go in with false here and the folders with true on the
  // next line.
  appendEntries(rows, listing.filesFirst ? listing.files : listing.folders, !listing.filesFirst);
  appendEntries(rows, listing.filesFirst ? listing.folders : listing.files, listing.filesFirst);
  if (listing.atRoot) {
    rows.push_back(FoldersPanelRow::settings());
    rows.push_back(FoldersPanelRow::quit());
  }
  return rows;
}

// Skipped rows use up no digit: header, folder, folder, header, file gives none, 1, 2, none, 3.
// Settings and Quit do take one when they fall within the first nine, and the rows after the ninth
// keep the empty value they were created with.
std::vector<std::optional<int>> foldersPanelShortcuts(const std::vector<FoldersPanelRow>& rows) {
  std::vector<std::optional<int>> shortcuts(rows.size());
  int next = 1;
  for (std::size_t i = 0; i < rows.size() && next <= 9; ++i) {
    if (rows[i].kind == FoldersPanelRow::Kind::header || rows[i].kind == FoldersPanelRow::Kind::back) continue;
    shortcuts[i] = next++;
  }
  return shortcuts;
}

std::optional<std::string> FoldersSubtitleStyle::subtitle(const std::string& entryPath) const {
  switch (kind) {
    case Kind::relative: {
      std::string relative = foldersSearchRelativeDir(entryPath, path);
      // An entry directly in the searched folder has an empty relative path, which becomes no
      // subtitle instead of a blank second line.
      if (relative.empty()) return std::nullopt;
      return relative;
    }
    case Kind::global:
      return foldersGlobalSubtitle(entryPath, path);
    case Kind::none:
      break;
  }
  return std::nullopt;
}

std::vector<FoldersDisplayRow> foldersDisplayRows(const std::vector<FoldersPanelRow>& rows, const FoldersSubtitleStyle& style,
                                                  const std::function<std::optional<platform::Icon>(const FoldersPanelRow&)>& iconFor) {
  const auto shortcuts = foldersPanelShortcuts(rows);
  std::vector<FoldersDisplayRow> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FoldersPanelRow& row = rows[i];
    FoldersDisplayRow display;
    // The whole row is kept beside the display fields, so that a click or a preview can get the
    // kind and path back from the table's row index.
    display.row = row;
    switch (row.kind) {
      case FoldersPanelRow::Kind::header:
        display.title = row.name;
        display.isHeader = true;
        break;
      case FoldersPanelRow::Kind::folder:
      case FoldersPanelRow::Kind::file:
        display.title = row.name;
        display.isFolder = row.kind == FoldersPanelRow::Kind::folder;
        display.subtitle = style.subtitle(row.path);
        break;
      case FoldersPanelRow::Kind::back:
        display.title = "Back";
        display.isBack = true;
        break;
      case FoldersPanelRow::Kind::settings:
        display.title = "Settings";
        break;
      case FoldersPanelRow::Kind::quit:
        display.title = "Quit";
        break;
    }
    // iconFor may be an empty function, and the rows then have no pictures; it is not called for
    // headers.
    if (!display.isHeader && iconFor) display.icon = iconFor(row);
    display.shortcut = shortcuts[i];
    out.push_back(std::move(display));
  }
  return out;
}
