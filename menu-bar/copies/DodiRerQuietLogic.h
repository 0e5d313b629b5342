#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The quiet rule: a display that has just appeared shows a grey bar that the system clears
// first, so no photograph is taken of it for a few seconds.
namespace DodiRerQuietLogic {

inline constexpr platform::TimeInterval kHold = 4.0;
inline constexpr platform::TimeInterval kLongHold = 30.0;

using Appeared = std::map<std::uint32_t, platform::Date>;  // kDistantPast: present from the start

// Asks a diagnostics test switch; each call that finds it set is logged by the asker.
using SwitchQuery = std::function<bool(const std::string&)>;

struct NoteResult {
  Appeared appeared;
  std::vector<std::uint32_t> newlyAppeared;  // to be logged, in ascending order
};

// Records the present displays: all of them in the distant past on the first note, new
// ones at `now` afterwards; displays that went away are forgotten.
NoteResult note(const Appeared& before, bool firstNote, const std::set<std::uint32_t>& present, platform::Date now);

std::optional<platform::Date> appearedAt(const Appeared& appeared, std::uint32_t id);
bool appeared(const Appeared& appeared, std::uint32_t id, platform::TimeInterval within, platform::Date now);

bool mustStayQuiet(const Appeared& appeared, const std::vector<std::uint32_t>& displays, bool filtered,
                   std::uint32_t mainDisplay, platform::Date now, const SwitchQuery& switchSet);

std::string appearedLine(std::uint32_t id);

}  // namespace DodiRerQuietLogic
