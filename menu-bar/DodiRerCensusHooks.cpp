/*
 * Supplies the census with names and pictures for bar items. The path and icon lookups answer with
 * nothing for every argument, while the display name and row icon are worked out from the reading.
 */
#include "menu-bar/DodiRerCensusHooks.h"

#include "menu-bar/DodiRerCoverItems.h"
#include "menu-bar/DodiRerManagerController.h"


std::optional<std::string> censusExecutablePath(const platform::RunningApplication&) { return std::nullopt; }

platform::ImageRef censusHostIcon(const platform::RunningApplication&) { return {}; }

std::optional<platform::ImageRef> censusApplicationIcon(const std::string&) { return std::nullopt; }

std::string censusDisplayName(const DodiRerManagerController& manager, const std::string& key,
                              const DodiRerRawReading& raw, bool multi) {
  // A custom name wins over the derived one, but an empty custom name counts as none.
  if (const auto custom = manager.customNames.find(key); custom != manager.customNames.end() && !custom->second.empty()) {
    return custom->second;
  }
  return DodiRerCoverItems::barItemOwnerName(raw.bundleID, raw.appName, raw.detail, multi);
}

BarRowIcon censusRowIcon(const DodiRerManagerController&, const std::string&, const std::string&,
                         const DodiRerRawReading& raw) {
  // System items get the gear even when the reading carries an icon; for others the icon may be
  // empty.
  if (raw.isSystem) return BarRowIcon::symbol("gearshape");
  return BarRowIcon::app(raw.appIcon);
}
