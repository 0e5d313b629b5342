#pragma once

#include "menu-bar/chevron/BarRowIcon.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <optional>
#include <string>

// One reading of another application's bar item, as the census takes it from Accessibility.
// The frame is global, top-left, y down.
struct DodiRerRawReading {
  std::string bundleID;  // the owner key: bundle identifier, or "exe:" and the executable's name
  std::string appName;
  std::optional<std::string> detail;      // description, else title
  std::optional<std::string> identifier;  // non-empty Accessibility identifier
  bool isSystem = false;
  bool hidden = false;  // left of x = 0
  platform::ImageRef appIcon = {};
  platform::Rect frame = {};
};

// One entry of the manager's item cache: a reading with the key the manager lists it under,
// the name and the icon its rows show.
struct DodiRerBarItem {
  std::string key;
  std::string bundleID;
  std::string appName;
  std::optional<std::string> detail;
  std::optional<std::string> identifier;
  bool isSystem = false;
  bool hidden = false;
  std::string displayName;
  BarRowIcon rowIcon = {};
  platform::Rect frame = {};

  friend bool operator==(const DodiRerBarItem&, const DodiRerBarItem&) = default;
};
