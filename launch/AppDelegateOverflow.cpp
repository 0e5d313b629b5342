// Makes the overflow watch and the screen changes' family and hands their entry points on.

#include "launch/AppDelegate.h"

#include "app/FolderPromptPopover.h"
#include "launch/overflow/OverflowWatch.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/panels/LaunchPanels.h"
#include "launch/screens/ScreenChanges.h"

#include <vector>

std::unique_ptr<OverflowWatch> AppDelegate::makeOverflowWatch() {
  OverflowWatch::Needs needs{
      .ownedButtonFrames = [this] { return ownedButtonFrames(); },
      .hubExists = [this] { return dodiRerHub_ != nullptr; },
      .prompt = [this]() -> FolderPromptPopover& { return panels_->overflowPrompt(); },
      .scheduleRehomeCheck = [this](platform::TimeInterval after,
                                    bool readChevron) { rehome_->scheduleCheck(after, readChevron); },
  };
  return std::make_unique<OverflowWatch>(std::move(needs));
}

std::unique_ptr<ScreenChanges> AppDelegate::makeScreenChanges() {
  ScreenChanges::Needs needs{
      .manager = [this] { return dodiRerManager_.get(); },
      .rehomeScreensChanged = [this] { rehome_->screensChanged(); },
      .scheduleOverflowCheck = [this] { overflowWatch_->scheduleCheck(); },
  };
  return std::make_unique<ScreenChanges>(std::move(needs));
}

void AppDelegate::screenParametersChanged() { screenChanges_->screenParametersChanged(); }

void AppDelegate::replanOnActivation() { screenChanges_->replanOnActivation(); }
