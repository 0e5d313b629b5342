#pragma once

#include "menu-bar/cover/CoverRefusal.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Which items a cover region holds, which own icons it would run into, and how owners are named.
namespace DodiRerCoverItems {

struct KeyedMid {
  std::string key;
  double midX = 0;
};

struct OwnIcon {
  std::string name;
  double minX = 0;
  double maxX = 0;
};

// System items that always stay on the bar.
[[nodiscard]] const std::set<std::string>& alwaysOnBarIdentifiers();

[[nodiscard]] std::vector<std::string> coveredItemKeys(const CoverRegion& region, const std::vector<KeyedMid>& items);
[[nodiscard]] std::vector<std::string> coverEatsOwnIcons(const CoverRegion& region,
                                                         const std::vector<OwnIcon>& ownIcons, double margin);
[[nodiscard]] std::vector<std::string> rememberedRowKeys(const std::vector<std::string>& members,
                                                         const std::map<std::string, std::string>& owners,
                                                         const std::set<std::string>& read,
                                                         const std::set<std::string>& running);
[[nodiscard]] std::string barItemOwnerName(const std::string& bundleID, const std::string& appName,
                                           const std::optional<std::string>& detail, bool multi);

}  // namespace DodiRerCoverItems

// The colour a bar most likely shows, from remembered samples (oldest first).
namespace BarColourHistory {
[[nodiscard]] std::optional<std::vector<int>> likely(const std::vector<std::vector<int>>& history,
                                                     const std::optional<std::vector<int>>& flat, int tolerance);
}  // namespace BarColourHistory
