#pragma once

#include "menu-bar/BarRowIcon.h"
#include "platform/Geometry.h"

#include <optional>
#include <string>

// One entry of the manager's item cache (the manager's `BarItem`): a reading with its key,
// the name and the picture the lists show. A remembered item has a zero frame.
struct DodiRerBarItem {
  std::string key;
  std::string bundleID;
  std::string appName;
  std::optional<std::string> detail;
  std::optional<std::string> identifier;
  bool isSystem = false;
  bool hidden = false;
  std::string displayName;
  BarRowIcon rowIcon;
  platform::Rect frame;

  friend bool operator==(const DodiRerBarItem&, const DodiRerBarItem&) = default;
};
