#pragma once

#include "platform/Color.h"

#include <array>
#include <optional>

// The panes of the settings window, in sidebar order; the raw value is the position.
enum class PreferencesTab { general, dodiRer, gmail, aiBar, apps, folders, clipboard, notes, search, help, about };

inline constexpr std::array<PreferencesTab, 11> kAllPreferencesTabs = {
    PreferencesTab::general, PreferencesTab::dodiRer, PreferencesTab::gmail,     PreferencesTab::aiBar,
    PreferencesTab::apps,    PreferencesTab::folders, PreferencesTab::clipboard, PreferencesTab::notes,
    PreferencesTab::search,  PreferencesTab::help,    PreferencesTab::about};

inline int preferencesTabRawValue(PreferencesTab tab) { return static_cast<int>(tab); }
// None outside 0...10.
std::optional<PreferencesTab> preferencesTabFromRawValue(int raw);
// The case name, as the console and diagnostics call the pane.
const char* preferencesTabName(PreferencesTab tab);
std::optional<PreferencesTab> preferencesTabNamed(const char* name);
// What the sidebar shows.
const char* preferencesTabLabel(PreferencesTab tab);
const char* preferencesTabSymbol(PreferencesTab tab);
platform::Color preferencesTabTileColor(PreferencesTab tab);
// The sidebar group the pane is listed under.
const char* preferencesTabGroup(PreferencesTab tab);
