#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/DodiRerDrawnAnchor.h"
#include "platform/Geometry.h"
#include "platform/Uuid.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
class View;
}

// What the Apps and Folders panels share as the shell drives them.
// Placeholder: it remembers how it was opened; the panels' lists come with the launchers.
class LauncherPanelController {
 public:
  struct Opening {
    platform::View* anchor = nullptr;
    std::optional<platform::Uuid> folder;
    std::optional<platform::Rect> anchorRect;
    // Where the drawn anchors send a panel opened from `anchor`, asked at the opening.
    DodiRerDrawnAnchor::Placement placement;
  };

  virtual ~LauncherPanelController() = default;

  void close(bool restoreFocus);

  bool shown = false;
  AnchorDismissGuard dismissGuard;
  std::optional<pid_t> previousApp;
  // Every opening, oldest first.
  std::vector<Opening> openings;

 protected:
  void show(Opening opening);
};
