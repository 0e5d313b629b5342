#pragma once

#include "platform/Uuid.h"

#include <optional>
#include <string>
#include <vector>

// A user-made folder of applications.
struct AppFolder {
  platform::Uuid id;
  std::string name;
  std::vector<std::string> memberPaths;
  std::optional<std::string> glyph;
  std::optional<std::string> colorHex;
  friend bool operator==(const AppFolder&, const AppFolder&) = default;
};
