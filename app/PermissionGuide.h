#pragma once

#include <string>

// The one wording of where a missing system permission is switched on.
namespace PermissionGuide {

enum class Page { accessibility, inputMonitoring, automation, screenRecording };

// "System Settings ▸ Privacy & Security ▸ <page>", with no-break spaces inside each name.
// `macOS27` is true when the system's major version is above 26.
std::string path(Page page, bool macOS27);
// One sentence: where to go and what to switch on there.
std::string steps(Page page, bool macOS27);
// Why Finder automation matters, and where to switch it on.
std::string finderOffText(bool macOS27);

}  // namespace PermissionGuide
