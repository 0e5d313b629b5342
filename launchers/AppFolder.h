#pragma once

#include "platform/Uuid.h"

#include <optional>
#include <string>
#include <vector>

// A user-made folder of applications. Members are application identities as the installed
// applications give them: a bundle identifier, or the full path of a bundle without one.
struct AppFolder {
  platform::Uuid id;
  std::string name;
  std::vector<std::string> members;
  std::optional<std::string> glyph;
  std::optional<std::string> colorHex;
  friend bool operator==(const AppFolder&, const AppFolder&) = default;
};
