/*
 * Decides from first-seen times whether photographs must wait. Nothing is stored here: note builds
 * the next map from the previous one, and the caller has to pass that result into later calls for
 * the times to survive. The other queries compare the map with the given time and treat
 * kDistantPast as not having appeared.
 */
#include "menu-bar/copies/DodiRerQuietLogic.h"

#include <algorithm>

namespace DodiRerQuietLogic {

NoteResult note(const Appeared& before, bool firstNote, const std::set<std::uint32_t>& present, platform::Date now) {
  NoteResult result{before, {}};
  // Seeding comes before the loop below, which then finds these ids already recorded and does not
  // report them as new.
  if (firstNote) {
    for (const auto id : present) result.appeared[id] = platform::kDistantPast;
  }
  // Forgetting an absent display makes it count as new, with a fresh time, when it returns.
  std::erase_if(result.appeared, [&](const auto& entry) { return !present.contains(entry.first); });
  for (const auto id : present) {
    if (result.appeared.contains(id)) continue;
    result.appeared[id] = now;
    result.newlyAppeared.push_back(id);
  }
  return result;
}

std::optional<platform::Date> appearedAt(const Appeared& appeared, std::uint32_t id) {
  const auto found = appeared.find(id);
  if (found == appeared.end() || found->second == platform::kDistantPast) return std::nullopt;
  return found->second;
}

bool appeared(const Appeared& appeared, std::uint32_t id, platform::TimeInterval within, platform::Date now) {
  const auto at = appearedAt(appeared, id);
  return at && within > now - *at;
}

bool mustStayQuiet(const Appeared& appeared, const std::vector<std::uint32_t>& displays, bool filtered,
                   std::uint32_t mainDisplay, platform::Date now, const SwitchQuery& switchSet) {
  if (switchSet("noquiet")) return false;
  std::vector<std::uint32_t> fresh;
  for (const auto& [id, at] : appeared) {
    // The switch is asked for every such entry, even one present from the start.
    const bool longHold = id != mainDisplay && filtered && switchSet("quiet30");
    const platform::TimeInterval hold = longHold ? kLongHold : kHold;
    // The comparison is strict: a display seen 3.9 s ago is still held, one seen exactly 4 s ago
    // is not.
    if (at != platform::kDistantPast && hold > now - at) fresh.push_back(id);
  }
  if (fresh.empty()) return false;
  // With this switch one fresh display silences every request, even one for other displays.
  if (switchSet("quietall")) return true;
  return std::ranges::any_of(displays, [&](std::uint32_t id) { return std::ranges::find(fresh, id) != fresh.end(); });
}

std::string appearedLine(std::uint32_t id) {
  return "CAPTURE display " + std::to_string(id) + " just appeared - no photo of it for 4 s (macOS clears its grey bar first)";
}

}  // namespace DodiRerQuietLogic
