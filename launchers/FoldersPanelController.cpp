#include "launchers/FoldersPanelController.h"

#include "platform/Event.h"
#include "platform/TextField.h"

FoldersPanelController::FoldersPanelController()
    : LauncherPanelController(Chrome{"Search Files", "Folders Settings", "Folders Settings…",
                                     "↩ open   space look   ⇧↩ everywhere   ⌘1–9 pick   esc back", "Empty Folder"}) {}

void FoldersPanelController::open(platform::View* anchor, std::optional<platform::Rect> anchorRect) {
  beginOpening(anchor, anchorRect);
  position(anchor);
  presentPanel(-1);
}

bool FoldersPanelController::handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string&) {
  if ((modifierFlags & platform::ModifierFlag::deviceIndependent) != 0) return false;
  if (keyCode != platform::KeyCode::escape) return false;
  close(true);
  return true;
}
