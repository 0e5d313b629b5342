#pragma once

#include "launchers/LauncherPanelController.h"

// The apps panel: a searchable list of applications and folders.
class AppsPanelController : public LauncherPanelController {
 public:
  void open(platform::View* anchor, std::optional<platform::Uuid> folder = std::nullopt,
            std::optional<platform::Rect> anchorRect = std::nullopt);
};
