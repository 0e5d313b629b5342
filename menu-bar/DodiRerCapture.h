#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <optional>
#include <vector>

// The bar photographer. Its type-level state remembers when each display appeared, so that
// no photograph is taken of a display whose grey bar the system has not cleared yet.
class DodiRerCapture {
 public:
  // Records the current screens; at launch and whenever the set of screens really changed.
  static void noteScreens();
  static std::optional<platform::Date> appearedAt(std::uint32_t displayID);
  static bool appeared(std::uint32_t displayID, platform::TimeInterval within);
  // True while photographs of these displays must wait.
  static bool mustStayQuiet(const std::vector<std::uint32_t>& displays, bool filtered);
  static platform::Date lastScreenChange();

  static void resetForTesting();
};
