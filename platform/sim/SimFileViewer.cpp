#include "platform/Workspace.h"
#include "platform/sim/Desktop.h"

namespace platform {

void Workspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) sim::Desktop::shared().record("reveal " + path);
}

}  // namespace platform
