#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Window;

// The system's panel for choosing files or folders, run modally or as a sheet on a window.
struct OpenPanel {
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
  std::string prompt;   // the confirm button's title
  std::string message;  // the line above the browser

  // The chosen paths (standardised); none when the user cancelled.
  std::optional<std::vector<std::string>> runModal() const;
  // The same answer, on a later turn of the main queue, while the panel hangs from `window`.
  void beginSheetModal(Window& window, std::function<void(std::optional<std::vector<std::string>>)> completion) const;
};

}  // namespace platform
