#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Window;

// The system's panel that asks where to save a file. Answers the chosen path, or none when
// the user cancels; a sheet answers on a later turn of the main queue.
struct SavePanel {
  std::string title;
  bool canCreateDirectories = false;
  bool isExtensionHidden = true;
  // Type identifiers (see TypeRegistry) the saved file may have.
  std::vector<std::string> allowedContentTypes;
  std::string nameFieldStringValue;

  std::optional<std::string> runModal() const;
  void beginSheetModal(Window& window, std::function<void(std::optional<std::string>)> completion) const;
};

}  // namespace platform
