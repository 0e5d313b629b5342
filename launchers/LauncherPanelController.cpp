#include "launchers/LauncherPanelController.h"

#include "platform/Workspace.h"

void LauncherPanelController::show(Opening opening) {
  if (const auto front = platform::Workspace::frontmostApplication()) previousApp = front->processIdentifier;
  opening.placement = DodiRerDrawnAnchor::placement(opening.anchor);
  openings.push_back(opening);
  shown = true;
}

void LauncherPanelController::close(bool restoreFocus) {
  if (!shown) return;
  shown = false;
  if (restoreFocus && previousApp) platform::Workspace::activate(*previousApp);
}

