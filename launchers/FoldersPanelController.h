#pragma once

#include "launchers/LauncherPanelController.h"

// The folders panel: the contents of the Folders start folder.
class FoldersPanelController : public LauncherPanelController {
 public:
  void open(platform::View* anchor, std::optional<platform::Rect> anchorRect = std::nullopt);
};
