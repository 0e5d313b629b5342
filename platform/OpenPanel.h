#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The system's panel for choosing files or folders, run modally.
struct OpenPanel {
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
  std::string prompt;   // the confirm button's title
  std::string message;  // the line above the browser

  // The chosen paths (standardised); none when the user cancelled.
  std::optional<std::vector<std::string>> runModal() const;
};

}  // namespace platform
