#pragma once

// The panes of the settings window.
enum class PreferencesTab { general, dodiRer, gmail, aiBar, apps, folders, clipboard, notes, search, help, about };

// The pane's name as the window and diagnostics call it.
const char* preferencesTabName(PreferencesTab tab);
