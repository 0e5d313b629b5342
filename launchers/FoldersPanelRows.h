#pragma once

#include "platform/Icon.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One listed folder or file.
struct FoldersPanelEntry {
  std::string name;
  std::string path;
  bool operator==(const FoldersPanelEntry&) const = default;
};

// One row of the Folders panel's list.
struct FoldersPanelRow {
  enum class Kind { header, folder, file, back, settings, quit };
  Kind kind = Kind::back;
  std::string name;  // the header's title, or the entry's name
  std::string path;

  static FoldersPanelRow header(std::string title) { return {Kind::header, std::move(title), {}}; }
  static FoldersPanelRow folder(std::string name, std::string path) { return {Kind::folder, std::move(name), std::move(path)}; }
  static FoldersPanelRow file(std::string name, std::string path) { return {Kind::file, std::move(name), std::move(path)}; }
  static FoldersPanelRow back() { return {Kind::back, {}, {}}; }
  static FoldersPanelRow settings() { return {Kind::settings, {}, {}}; }
  static FoldersPanelRow quit() { return {Kind::quit, {}, {}}; }
  bool operator==(const FoldersPanelRow&) const = default;
};

struct FoldersPanelListing {
  std::vector<FoldersPanelEntry> folders;
  std::vector<FoldersPanelEntry> files;
  bool filesFirst = false;
  bool atRoot = false;
  bool canGoBack = false;
  std::vector<FoldersPanelEntry> favorites;
  std::vector<FoldersPanelEntry> recents;
};

// What the panel lists: while `query` (trimmed) is not empty, only the matching entries, best
// first and folders before files on equal terms; otherwise the quick-access sections, Back,
// Settings and Quit around the entries as the browser's place asks.
std::vector<FoldersPanelRow> foldersPanelRows(const FoldersPanelListing& listing, const std::string& query);

// The ⌘-digit of each row: 1 to 9 for the first nine rows that are neither headers nor Back.
std::vector<std::optional<int>> foldersPanelShortcuts(const std::vector<FoldersPanelRow>& rows);

// How folder and file rows get their second line: below the folder searched, relative to the
// home folder, or not at all (while browsing).
struct FoldersSubtitleStyle {
  enum class Kind { relative, global, none };
  Kind kind = Kind::none;
  std::string path;  // the folder searched, or the home folder

  static FoldersSubtitleStyle relative(std::string root) { return {Kind::relative, std::move(root)}; }
  static FoldersSubtitleStyle global(std::string home) { return {Kind::global, std::move(home)}; }
  static FoldersSubtitleStyle none() { return {}; }
  // The subtitle of an entry at `path`; none when the style gives an empty one.
  std::optional<std::string> subtitle(const std::string& entryPath) const;
};

// What the table shows for one row.
struct FoldersDisplayRow {
  FoldersPanelRow row;
  std::string title;
  std::optional<platform::Icon> icon;
  bool isFolder = false;
  bool isBack = false;
  bool isHeader = false;
  std::optional<int> shortcut;
  std::optional<std::string> subtitle;
};

// The rows as the table shows them, with their shortcuts; `iconFor` gives each row its picture.
std::vector<FoldersDisplayRow> foldersDisplayRows(const std::vector<FoldersPanelRow>& rows, const FoldersSubtitleStyle& style,
                                                  const std::function<std::optional<platform::Icon>(const FoldersPanelRow&)>& iconFor);
