#pragma once

#include <string>

#include "settings/SettingsDetailController.h"

// One feature's global-shortcut section: its keys, callback, texts and conflict flag.
struct SettingsDetailController::ShortcutSection {
  std::string header;
  std::string enabledKey;
  std::string keyCodeKey;
  std::string modifiersKey;
  std::function<void()> AppSettings::*hotKeyChange = nullptr;
  std::string caption;
  std::string clashName;
  std::string clashTail;
  bool AppSettings::*conflict = nullptr;
};
