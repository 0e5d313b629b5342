#pragma once

#include <string>

// Whether the program may read the files only Full Disk Access opens, and the System Settings
// page that grants it. The answer is inferred by opening a few protected files.
namespace FullDiskAccess {

inline constexpr const char* kSettingsPaneURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
const std::string& settingsPaneURL();

// True when any of the protected files opens for reading (nothing is read from it).
bool isGranted();

}  // namespace FullDiskAccess
