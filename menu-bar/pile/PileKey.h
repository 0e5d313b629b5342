#pragma once

#include <optional>
#include <string>

struct DodiRerBarItem;

// How the overflow pile names an icon across censuses: its owner, U+0001, then its
// Accessibility identifier, else its detail, else nothing. The census's own list keys can
// change with neighbours; these do not.
namespace PileKey {

[[nodiscard]] std::string of(const DodiRerBarItem& item);
[[nodiscard]] std::string of(const std::string& bundleID, const std::optional<std::string>& identifier,
                             const std::optional<std::string>& detail);
// The key as log lines show it, U+0001 written as "/".
[[nodiscard]] std::string shown(std::string key);

}  // namespace PileKey
