#pragma once

#include "platform/Time.h"

#include <optional>

namespace usage {

// One Codex limit window as the views show it.
struct CodexWindow {
  int windowMinutes = 0;
  int percent = 0;  // whole percent used
  std::optional<platform::Date> resetAt;

  friend bool operator==(const CodexWindow&, const CodexWindow&) = default;
};

}  // namespace usage
