#pragma once

#include "usage/AIProvider.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace usage {

// Which providers' headlines lead the menu-bar badge.
namespace DodiRerHeadline {

// The providers that can lead, in order.
inline constexpr std::array<AIProvider, 3> capable = {AIProvider::claude, AIProvider::codex, AIProvider::copilot};

// The ordered identifiers that lead: the enabled primary and secondary picks, or, with
// "auto" or no enabled pick, the (at most two) busiest enabled providers by severity.
std::vector<std::string> resolve(const std::string& primary, const std::string& secondary,
                                 const std::set<std::string>& enabled, const std::map<std::string, int>& severity);

}  // namespace DodiRerHeadline

}  // namespace usage
