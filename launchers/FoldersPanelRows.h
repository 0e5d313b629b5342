#pragma once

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
