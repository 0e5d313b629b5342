/*
 * Picks bar items and icons by position or ownership, names their owners, and chooses the most
 * believable of several remembered colours. The functions work on the values passed in and keep
 * nothing between calls but one fixed identifier set. The list functions gather matches into local
 * copies, sort those and return their strings, leaving the caller's lists untouched.
 */
#include "menu-bar/cover/DodiRerCoverItems.h"

#include <algorithm>
#include <cstdlib>

namespace DodiRerCoverItems {

const std::set<std::string>& alwaysOnBarIdentifiers() {
  static const std::set<std::string> ids{
      "com.apple.menuextra.audiovideo",    "com.apple.menuextra.battery",     "com.apple.menuextra.clock",
      "com.apple.menuextra.controlcenter", "com.apple.menuextra.now-playing",
  };
  return ids;
}

// An item belongs by its middle, left edge included and right edge excluded, so regions meeting at
// 200 never both claim an item centred there. Equal middles keep their input order.
std::vector<std::string> coveredItemKeys(const CoverRegion& region, const std::vector<KeyedMid>& items) {
  std::vector<KeyedMid> kept;
  for (const auto& item : items)
    if (region.minX <= item.midX && item.midX < region.maxX) kept.push_back(item);
  std::stable_sort(kept.begin(), kept.end(), [](const KeyedMid& a, const KeyedMid& b) { return a.midX < b.midX; });
  std::vector<std::string> keys;
  keys.reserve(kept.size());
  for (auto& item : kept) keys.push_back(std::move(item.key));
  return keys;
}

std::vector<std::string> coverEatsOwnIcons(const CoverRegion& region, const std::vector<OwnIcon>& ownIcons,
                                           double margin) {
  // Touching does not count as overlap: for 100 to 200 with margin 2, an icon ending at 102 is
  // left out and one ending at 103 is named.
  const double lo = region.minX + margin;
  const double hi = region.maxX - margin;
  std::vector<OwnIcon> eaten;
  for (const auto& icon : ownIcons)
    if (icon.minX < hi && icon.maxX > lo) eaten.push_back(icon);
  std::stable_sort(eaten.begin(), eaten.end(), [](const OwnIcon& a, const OwnIcon& b) { return a.minX < b.minX; });
  std::vector<std::string> names;
  names.reserve(eaten.size());
  for (auto& icon : eaten) names.push_back(std::move(icon.name));
  return names;
}

std::vector<std::string> rememberedRowKeys(const std::vector<std::string>& members,
                                           const std::map<std::string, std::string>& owners,
                                           const std::set<std::string>& read, const std::set<std::string>& running) {
  std::vector<std::string> kept;
  for (const auto& key : members) {
    if (read.contains(key)) continue;
    const auto owner = owners.find(key);
    // A key with no known owner is dropped just like one whose owner is not running.
    if (owner == owners.end() || !running.contains(owner->second)) continue;
    kept.push_back(key);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

std::string barItemOwnerName(const std::string& bundleID, const std::string& appName,
                             const std::optional<std::string>& detail, bool multi) {
  if (bundleID == "com.apple.DodiRerAgent" && detail && !detail->empty()) return *detail;
  const std::string name = bundleID == "com.apple.weather.menu" ? std::string("Weather") : appName;
  if (multi && detail) return name + " - " + *detail;
  return name;
}

}  // namespace DodiRerCoverItems

namespace BarColourHistory {

namespace {

bool agree(const std::vector<int>& a, const std::vector<int>& b, long long limit) {
  const std::size_t common = std::min(a.size(), b.size());
  long long worst = 0;
  for (std::size_t i = 0; i < common; ++i)
    worst = std::max(worst, std::llabs(static_cast<long long>(a[i]) - static_cast<long long>(b[i])));
  // Entries past the shorter sample are ignored; with none in common, the samples agree unless the
  // limit is negative.
  return common == 0 ? limit >= 0 : worst <= limit;
}

}  // namespace

std::optional<std::vector<int>> likely(const std::vector<std::vector<int>>& history,
                                       const std::optional<std::vector<int>>& flat, int tolerance) {
  if (history.empty()) return std::nullopt;
  const long long limit = 2LL * tolerance;
  for (auto candidate = history.rbegin(); candidate != history.rend(); ++candidate) {
    std::size_t count = 0;
    for (const auto& sample : history)
      if (agree(*candidate, sample, limit)) ++count;
    // The candidate's own vote counts. With tolerance 3 the limit is 6, so for 10, 12, 40 the
    // newest gets one vote of three and fails, then 12 gets two and is returned.
    if (2 * count > history.size()) return *candidate;
  }
  if (!flat) return history.back();
  // Without a majority, the newest sample that stands apart from the flat colour wins.
  for (auto sample = history.rbegin(); sample != history.rend(); ++sample)
    if (!agree(*sample, *flat, limit)) return *sample;
  return history.back();
}

}  // namespace BarColourHistory
