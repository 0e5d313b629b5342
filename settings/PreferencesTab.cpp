#include "settings/PreferencesTab.h"

const char* preferencesTabName(PreferencesTab tab) {
  switch (tab) {
    case PreferencesTab::general: return "general";
    case PreferencesTab::dodiRer: return "dodiRer";
    case PreferencesTab::gmail: return "gmail";
    case PreferencesTab::aiBar: return "aiBar";
    case PreferencesTab::apps: return "apps";
    case PreferencesTab::folders: return "folders";
    case PreferencesTab::clipboard: return "clipboard";
    case PreferencesTab::notes: return "notes";
    case PreferencesTab::search: return "search";
    case PreferencesTab::help: return "help";
    case PreferencesTab::about: return "about";
  }
  return "general";
}
