#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class View;
class Window;

enum class AlertStyle { informational, warning, critical };

// An alert. `runModal` answers the index of the chosen button (0 is the first); a sheet
// answers through its completion, on a later turn of the main queue. An accessory view
// (a field, a check box) shows under the texts and stays with the caller, who reads it after.
struct Alert {
  AlertStyle style = AlertStyle::warning;
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;
  std::shared_ptr<View> accessoryView = {};
  // Per button, the key that answers it ("\r" Return, "\x1b" Escape); empty for the default.
  std::vector<std::string> buttonKeyEquivalents = {};

  int runModal() const;
  void beginSheetModal(Window& window, std::function<void(int)> completion) const;
};

}  // namespace platform
