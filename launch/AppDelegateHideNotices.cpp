// Makes the hide notices' family and hands the manager's notices on to it.

#include "launch/AppDelegate.h"

#include "app/FolderPromptPopover.h"
#include "launch/notices/HideNotices.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/panels/LaunchPanels.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/StatusItem.h"

std::unique_ptr<HideNotices> AppDelegate::makeHideNotices() {
  HideNotices::Needs needs{
      .prompt = [this]() -> FolderPromptPopover& { return panels_->declutterPrompt(); },
      .chevron = [this]() -> platform::StatusButton* {
        if (!dodiRerManager_ || !dodiRerManager_->controlItem) return nullptr;
        return dodiRerManager_->controlItem->button();
      },
      .ensuredChevron = [this]() -> platform::StatusButton* {
        DodiRerManagerController& manager = ensureDodiRerManager();
        return manager.controlItem ? manager.controlItem->button() : nullptr;
      },
      .scheduleRehomeCheck = [this](platform::TimeInterval after,
                                    bool readChevron) { rehome_->scheduleCheck(after, readChevron); },
      .ownIconsLeftOfSeparator = [this] { return ownIconsLeftOfSeparator(); },
  };
  return std::make_unique<HideNotices>(std::move(needs));
}

void AppDelegate::presentHideNotice(const HideNotice& notice) { hideNotices_->presentHideNotice(notice); }

void AppDelegate::closeStaleVisibleNotice() { hideNotices_->closeStaleVisibleNotice(); }

void AppDelegate::closeStalePackingNotice() { hideNotices_->closeStalePackingNotice(); }

void AppDelegate::warnDeclutterStayedRevealed() { hideNotices_->warnDeclutterStayedRevealed(); }

