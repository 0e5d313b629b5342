// Launcher services that live on the delegate: the status items' clicks and the start folder.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "launch/panels/LaunchPanels.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

#include <algorithm>

std::string AppDelegate::foldersStartURL() const {
  const auto start = AppSettings::shared().store().string("settings.foldersStartPath");
  // A start folder that is gone or is a file would leave the launcher with nothing to list.
  return start && !start->empty() && platform::Files::isFolder(*start) ? *start : platform::Paths::home();
}

void AppDelegate::foldersIconClicked(bool secondary) {
  platform::StatusButton* button = foldersItem_ ? foldersItem_->button() : nullptr;
  if (!button) return;
  panels_->launcherClicked(false, secondary, button, std::nullopt);
}

void AppDelegate::appsIconClicked(bool secondary) {
  platform::StatusButton* button = appsItem_ ? appsItem_->button() : nullptr;
  if (!button) return;
  panels_->launcherClicked(true, secondary, button, std::nullopt);
}
