#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <optional>
#include <string>

// One Accessibility reading of another application's bar item, before it has a key and a name.
// The manager knows it as its `Raw`.
struct DodiRerBarRaw {
  std::string bundleID;  // the owner key: bundle identifier, else "exe:" name
  std::string appName;
  std::optional<std::string> detail;  // the item's description, else its title
  std::optional<std::string> identifier;
  bool isSystem = false;
  bool hidden = false;
  platform::ImageRef appIcon;
  platform::Rect frame;  // Accessibility space: top-left origin, y down
};
