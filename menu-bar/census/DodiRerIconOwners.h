#pragma once

#include "menu-bar/chevron/BarRowIcon.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {
struct RunningApplication;
}

// Who owns bar icons, and the names and symbols used for items nothing better describes.
// The manager's census, lists and pile ask these directly; none keeps anything between calls.
namespace DodiRerIconOwners {

// "exe:" and the file name of the executable, or "exe:pid" and the process id without one.
[[nodiscard]] std::string executableOwnerKey(const platform::RunningApplication& app);
// The bundle identifier, else the executable key.
[[nodiscard]] std::string ownerKey(const platform::RunningApplication& app);

// Owner keys of the running applications that are not background-only.
[[nodiscard]] std::set<std::string> iconOwners();
// Every running application under its bundle identifier and under its executable key; where
// two share a key the first in the workspace's order keeps it.
[[nodiscard]] std::map<std::string, pid_t> runningOwners();

// The last "."-piece of an identifier as words: "-" splits, each word's first character upper-cased.
[[nodiscard]] std::string prettifyIdentifier(std::string_view identifier);
// A symbol for a system item from words in its name or its identifier; none when no word matches.
[[nodiscard]] std::optional<BarRowIcon> iconForName(std::string_view name);
[[nodiscard]] std::optional<BarRowIcon> iconForIdentifier(std::string_view identifier);

}  // namespace DodiRerIconOwners
