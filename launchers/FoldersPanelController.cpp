#include "launchers/FoldersPanelController.h"

void FoldersPanelController::open(platform::View* anchor, std::optional<platform::Rect> anchorRect) {
  show(Opening{anchor, std::nullopt, anchorRect});
}
