/*
 * Answers how a settings pane is named, labelled, drawn and grouped. One table holds the name,
 * label, symbol and tile colour, and a pane's raw value is its index there. Only the lookup by
 * name has to search.
 */
#include "app/PreferencesTab.h"

#include <cstring>

namespace {

struct TabInfo {
  const char* name;
  const char* label;
  const char* symbol;
  platform::Color tile;
};

// The rows must follow the enumeration's order and match it in number, because `info` indexes with
// the raw value and checks nothing. A pane inserted in the middle needs its row at the same
// position.
constexpr TabInfo kInfo[] = {
    {"general", "General", "gearshape", {0.55, 0.56, 0.58, 1}},
    {"dodiRer", "Menu Bar", "dodirer.rectangle", {0.133, 0.06, 0.5, 1}},
    {"gmail", "Mail", "envelope", {0.11, 0.38, 0.92, 1}},
    {"aiBar", "RU Raz", "gauge.with.dots.needle.50percent", {0.683, 0.311, 0.74, 1}},
    {"apps", "Apps", "square.grid.2x2", {0.97, 0.586, 0.116, 1}},
    {"folders", "Folders", "folder", {0.138, 0.633, 0.92, 1}},
    {"clipboard", "Clipboard", "list.clipboard", {0.132, 0.66, 0.308, 1}},
    {"notes", "Notes", "note.text", {0.46, 0.298, 0.175, 1}},
    {"search", "Quick Search", "magnifyingglass", {0.94, 0.263, 0.534, 1}},
    {"help", "Help", "questionmark.circle", {0.133, 0.72, 0.74, 1}},
    {"about", "About", "info.circle", {0.88, 0.216, 0.194, 1}},
};

const TabInfo& info(PreferencesTab tab) { return kInfo[preferencesTabRawValue(tab)]; }

}  // namespace

std::optional<PreferencesTab> preferencesTabFromRawValue(int raw) {
  // With eleven panes, 10 gives `about`, while 11 and -1 give none.
  if (raw < 0 || raw >= static_cast<int>(kAllPreferencesTabs.size())) return std::nullopt;
  return kAllPreferencesTabs[static_cast<std::size_t>(raw)];
}

const char* preferencesTabName(PreferencesTab tab) { return info(tab).name; }

std::optional<PreferencesTab> preferencesTabNamed(const char* name) {
  for (const PreferencesTab tab : kAllPreferencesTabs) {
    // An exact, case-sensitive match on the name, not the label: "gmail" is found and "Mail" is
    // not. `name` must not be null.
    if (std::strcmp(info(tab).name, name) == 0) return tab;
  }
  return std::nullopt;
}

const char* preferencesTabLabel(PreferencesTab tab) { return info(tab).label; }
const char* preferencesTabSymbol(PreferencesTab tab) { return info(tab).symbol; }
platform::Color preferencesTabTileColor(PreferencesTab tab) { return info(tab).tile; }

const char* preferencesTabGroup(PreferencesTab tab) {
  switch (tab) {
    case PreferencesTab::general:
    case PreferencesTab::dodiRer: return "General";
    case PreferencesTab::help:
    case PreferencesTab::about: return "Quorvel";
    // A new pane lands in Features unless it gets a case of its own above.
    default: return "Features";
  }
}
