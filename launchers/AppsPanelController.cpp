#include "launchers/AppsPanelController.h"

void AppsPanelController::open(platform::View* anchor, std::optional<platform::Uuid> folder,
                               std::optional<platform::Rect> anchorRect) {
  show(Opening{anchor, folder, anchorRect});
}
