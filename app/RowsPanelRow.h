#pragma once

#include "platform/Icon.h"

#include <optional>
#include <string>
#include <vector>

enum class RowsPanelSettingsTab { general, dodiRer };

// What a row of the rows panel is. The panel itself only tells `submenu` apart; every other
// kind goes to the owner.
struct RowsPanelRowKind {
  enum class Case { settingsLink, url, action, submenu, checkForUpdates, quit, none };
  Case kind = Case::none;
  RowsPanelSettingsTab tab = RowsPanelSettingsTab::general;  // settingsLink
  std::string url;                                           // url

  static RowsPanelRowKind settingsLink(RowsPanelSettingsTab tab) { return {Case::settingsLink, tab, {}}; }
  static RowsPanelRowKind link(std::string url) { return {Case::url, RowsPanelSettingsTab::general, std::move(url)}; }
  static RowsPanelRowKind action() { return {Case::action, RowsPanelSettingsTab::general, {}}; }
  static RowsPanelRowKind submenu() { return {Case::submenu, RowsPanelSettingsTab::general, {}}; }
  static RowsPanelRowKind checkForUpdates() { return {Case::checkForUpdates, RowsPanelSettingsTab::general, {}}; }
  static RowsPanelRowKind quit() { return {Case::quit, RowsPanelSettingsTab::general, {}}; }
  static RowsPanelRowKind none() { return {}; }
  bool isSubmenu() const { return kind == Case::submenu; }
  friend bool operator==(const RowsPanelRowKind& a, const RowsPanelRowKind& b) {
    return a.kind == b.kind && (a.kind != Case::settingsLink || a.tab == b.tab) && (a.kind != Case::url || a.url == b.url);
  }
};

// One row of the rows panel, compared field by field.
struct RowsPanelRow {
  static constexpr const char* kBackId = "rows.back";

  std::string id;
  std::string title;
  std::optional<std::string> iconKey = {};
  bool isHeader = false;
  bool isSeparator = false;
  bool isDisabled = false;
  bool isChecked = false;
  std::optional<std::string> shortcut = {};  // kept for the owner; the panel does not draw it
  std::optional<std::string> subtitle = {};
  RowsPanelRowKind kind = RowsPanelRowKind::none();

  // The row put in front of every level below the top.
  static RowsPanelRow back() { return RowsPanelRow{kBackId, "Back", "chevron.left", false, false, false, false, {}, {}, RowsPanelRowKind::action()}; }
  static RowsPanelRow separator(std::string id) {
    RowsPanelRow row{std::move(id), ""};
    row.isSeparator = true;
    return row;
  }
  // The rows several drop-downs share, and the status line that cannot be picked (every
  // placeholder has the same id).
  static constexpr const char* kPlaceholderId = "rows.placeholder";
  static RowsPanelRow separator() { return separator("rows.separator"); }
  static RowsPanelRow settings() {
    return RowsPanelRow{"rows.settings", "Settings…", "gearshape", false, false, false, false, {}, {},
                        RowsPanelRowKind::settingsLink(RowsPanelSettingsTab::dodiRer)};
  }
  static RowsPanelRow checkForUpdates() {
    return RowsPanelRow{"rows.updates", "Check For Updates…", "arrow.triangle.2.circlepath", false, false, false,
                        false, {}, {}, RowsPanelRowKind::checkForUpdates()};
  }
  static RowsPanelRow quit() {
    return RowsPanelRow{"rows.quit", "Quit Quorvel", "power", false, false, false, false, {}, {}, RowsPanelRowKind::quit()};
  }
  static RowsPanelRow placeholder(std::string title) {
    RowsPanelRow row{kPlaceholderId, std::move(title)};
    row.isDisabled = true;
    return row;
  }
  friend bool operator==(const RowsPanelRow&, const RowsPanelRow&) = default;
};

// A row as the table shows it, with its icon resolved once when its level was built.
struct RowsDisplayRow {
  RowsPanelRow row;
  std::optional<platform::Icon> icon;
};
