#pragma once

#include <string>
#include <vector>

namespace platform {

enum class AlertStyle { informational, warning, critical };

// A modal alert. `runModal` answers the index of the chosen button (0 is the first).
struct Alert {
  AlertStyle style = AlertStyle::warning;
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;

  int runModal() const;
};

}  // namespace platform
