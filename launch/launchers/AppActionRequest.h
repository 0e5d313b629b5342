#pragma once

#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/Uuid.h"
#include "platform/WeakRef.h"

#include <optional>
#include <string>

namespace platform {
class View;
}

// What a right click on an app row of the Apps menu hands to the item actions, and what
// putting the listing back reads.
struct AppActionRequest {
  std::string name;
  std::string url;
  std::string member;  // bundle identifier, or the path of a member stored as a path
  std::optional<platform::Uuid> inFolder;
  bool isRunning = false;
  platform::WeakRef<platform::Menu> menu;
};

// Where a prompt about an app folder hangs.
struct PromptAnchor {
  platform::View* button = nullptr;
  std::optional<platform::Rect> rect;
};
