#pragma once

#include "launchers/AppFolder.h"
#include "launchers/FolderPlacement.h"
#include "platform/Icon.h"
#include "platform/Uuid.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The records of the Apps panel and the pure rule that turns one opening's data, the folder
// shown and the search text into the panel's rows.

// One application that may be listed; `bundleID` is the key of every lookup.
struct AppsPanelApp {
  std::string name;
  std::string bundleID;
  friend bool operator==(const AppsPanelApp&, const AppsPanelApp&) = default;
};

// Everything the panel shows during one opening.
struct AppsPanelSnapshot {
  std::vector<AppFolder> folders;
  FolderPlacement placement = FolderPlacement::top;
  std::vector<AppsPanelApp> apps;
  std::set<std::string> running;
  std::map<std::string, std::string> urlByID;
  std::map<std::string, platform::ImageRef> iconByID;
  std::map<platform::Uuid, platform::ImageRef> folderIconByID;

  // No folders, placement top, no apps.
  static const AppsPanelSnapshot& empty();
};

struct AppsPanelRow {
  enum class Kind { folder, app, back };
  Kind kind = Kind::back;
  // folder
  platform::Uuid folderID;
  int memberCount = 0;  // listed members, installed or not
  // folder and app
  std::string name;
  // app
  std::string bundleID;
  bool isRunning = false;

  static AppsPanelRow folder(platform::Uuid id, std::string name, int memberCount);
  static AppsPanelRow app(std::string name, std::string bundleID, bool isRunning);
  static AppsPanelRow back();
  friend bool operator==(const AppsPanelRow&, const AppsPanelRow&) = default;
};

// One table row as the panel shows it.
struct AppsDisplayRow {
  AppsPanelRow row;
  std::string title;
  std::optional<platform::Icon> icon;
  bool isRunning = false;
  bool isFolder = false;
  bool isBack = false;
};

// Search (a query not blank after trimming): every app ranked by the quick-search scorer.
// Inside a folder that exists: Back, then the members that are apps, in member order. Top
// level: folders and the apps in no folder, ordered by the placement.
std::vector<AppsPanelRow> appsPanelRows(const std::vector<AppFolder>& folders, FolderPlacement placement,
                                        const std::vector<AppsPanelApp>& apps, const std::set<std::string>& running,
                                        const std::optional<platform::Uuid>& currentFolder, const std::string& query);

// The ⌘ number a display row at `index` shows: index + 1 for the first nine rows, never on Back.
std::optional<int> appsPanelShortcut(int index, const AppsPanelRow& row);
