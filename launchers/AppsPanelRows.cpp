#include "launchers/AppsPanelRows.h"

#include "app/LocalizedNameOrder.h"
#include "app/TextTrim.h"
#include "search/QuickSearchMatch.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

const AppsPanelSnapshot& AppsPanelSnapshot::empty() {
  static const auto* snapshot = new AppsPanelSnapshot();
  return *snapshot;
}

AppsPanelRow AppsPanelRow::folder(platform::Uuid id, std::string name, int memberCount) {
  AppsPanelRow row;
  row.kind = Kind::folder;
  row.folderID = id;
  row.name = std::move(name);
  row.memberCount = memberCount;
  return row;
}

AppsPanelRow AppsPanelRow::app(std::string name, std::string bundleID, bool isRunning) {
  AppsPanelRow row;
  row.kind = Kind::app;
  row.name = std::move(name);
  row.bundleID = std::move(bundleID);
  row.isRunning = isRunning;
  return row;
}

AppsPanelRow AppsPanelRow::back() { return AppsPanelRow{}; }

std::vector<AppsPanelRow> appsPanelRows(const std::vector<AppFolder>& folders, FolderPlacement placement,
                                        const std::vector<AppsPanelApp>& apps, const std::set<std::string>& running,
                                        const std::optional<platform::Uuid>& currentFolder, const std::string& query) {
  auto appRow = [&running](const AppsPanelApp& app) {
    return AppsPanelRow::app(app.name, app.bundleID, running.contains(app.bundleID));
  };
  std::vector<AppsPanelRow> rows;

  const std::string trimmed = TextTrim::whitespaceAndNewlines(query);
  if (!trimmed.empty()) {
    for (const auto& app : quickSearchSort(apps, trimmed, [](const AppsPanelApp& app) { return app.name; })) {
      rows.push_back(appRow(app));
    }
    return rows;
  }

  const auto shown = currentFolder ? std::ranges::find(folders, *currentFolder, &AppFolder::id) : folders.end();
  if (shown != folders.end()) {
    std::unordered_map<std::string, const AppsPanelApp*> byID;
    for (const auto& app : apps) byID.try_emplace(app.bundleID, &app);
    rows.push_back(AppsPanelRow::back());
    for (const auto& member : shown->members) {
      if (const auto found = byID.find(member); found != byID.end()) rows.push_back(appRow(*found->second));
    }
    return rows;
  }

  std::unordered_set<std::string> filed;
  for (const auto& folder : folders) filed.insert(folder.members.begin(), folder.members.end());
  std::vector<AppsPanelRow> folderRows;
  for (const auto& folder : folders) {
    folderRows.push_back(AppsPanelRow::folder(folder.id, folder.name, static_cast<int>(folder.members.size())));
  }
  std::vector<AppsPanelRow> appRows;
  for (const auto& app : apps) {
    if (!filed.contains(app.bundleID)) appRows.push_back(appRow(app));
  }
  switch (placement) {
    case FolderPlacement::top:
      rows = std::move(folderRows);
      rows.insert(rows.end(), appRows.begin(), appRows.end());
      break;
    case FolderPlacement::bottom:
      rows = std::move(appRows);
      rows.insert(rows.end(), folderRows.begin(), folderRows.end());
      break;
    case FolderPlacement::alpha: {
      rows = std::move(folderRows);
      rows.insert(rows.end(), appRows.begin(), appRows.end());
      const LocalizedNameOrder order;
      std::ranges::stable_sort(rows, [&order](const AppsPanelRow& a, const AppsPanelRow& b) { return order.less(a.name, b.name); });
      break;
    }
  }
  return rows;
}

std::optional<int> appsPanelShortcut(int index, const AppsPanelRow& row) {
  if (index < 0 || index > 8 || row.kind == AppsPanelRow::Kind::back) return std::nullopt;
  return index + 1;
}
