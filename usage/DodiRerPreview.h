#pragma once

#include <map>
#include <string>
#include <vector>

namespace usage {

// What the menu-bar badge would show now, for the settings window's preview.
struct DodiRerPreview {
  std::string badgeText;
  // Provider identifiers whose headlines lead the badge, in badge order.
  std::vector<std::string> leadIDs;
  // Each provider's short headline, by identifier.
  std::map<std::string, std::string> perHeadline;
};

}  // namespace usage
