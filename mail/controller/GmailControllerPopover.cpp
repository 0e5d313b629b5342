#include "app/AppSettings.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/model/GmailRowAction.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/Popover.h"
#include "platform/SharedApplication.h"

#include <algorithm>

namespace mail {

void GmailController::installDropDown() {
  popoverVC_ = std::make_unique<GmailPopoverViewController>();
  popover_->setBehavior(platform::PopoverBehavior::applicationDefined);
  popover_->setContentViewController(popoverVC_.get());

  std::weak_ptr<bool> alive = alive_;
  // Each callback does nothing once the controller is gone.
  auto weakly = [this, alive](auto body) {
    return [this, alive, body](auto&&... args) {
      if (alive.lock()) body(*this, std::forward<decltype(args)>(args)...);
    };
  };
  auto closing = [weakly](void (*then)(GmailController&)) {
    return weakly([then](GmailController& self) {
      self.popover_->close();
      then(self);
    });
  };
  auto& vc = *popoverVC_;
  vc.onOpen = weakly([](GmailController& self, const Envelope& envelope) { self.openReader(envelope); });
  vc.onOpenAttachment = weakly(
      [](GmailController& self, const Envelope& envelope, platform::Point at) { self.openAttachmentFromList(envelope, at); });
  vc.onAction =
      weakly([](GmailController& self, GmailRowAction action, const Envelope& envelope) { self.perform(action, envelope); });
  vc.onCheckNow = weakly([](GmailController& self) { self.refreshNow(); });
  vc.onEscape = weakly([](GmailController& self) { self.popover_->close(); });
  vc.onGoToInbox = closing([](GmailController& self) { self.openInbox(); });
  vc.onCompose = closing([](GmailController& self) { self.openCompose(); });
  vc.onSearchQuery = weakly([](GmailController& self, const std::string& query) { self.runSearch(query); });
  vc.onSettings = closing([](GmailController& self) {
    if (self.onOpenSettings) self.onOpenSettings(PreferencesTab::gmail);
  });
  vc.onAddAccount = closing([](GmailController& self) { self.addAccount(); });
  vc.onReconnect = weakly([](GmailController& self, const std::string& id) {
    self.popover_->close();
    self.reconnectAccount(id);
  });
  vc.onSelectAccount = weakly([](GmailController& self, const std::optional<std::string>& id) {
    self.selectedAccountId_ = id;
    if (self.popoverShown()) self.populatePopover();
  });
  vc.onToggleAccountFolder =
      weakly([](GmailController& self, const std::optional<std::string>& id) { self.toggleAccountFolder(id); });
  vc.onDeleteAccount = weakly([](GmailController& self, const std::string& id) { self.confirmDeleteAccountFromDropdown(id); });
  vc.onQuit = weakly([](GmailController&) { platform::SharedApplication::terminate(); });
  vc.onResize = weakly([](GmailController& self, platform::Size size) { self.onPopoverResize(size); });
  vc.onAccountMenuClosed = weakly([](GmailController& self) { self.onAccountMenuClosed(); });
}

bool GmailController::popoverShown() const { return popover_ && popover_->isShown(); }

void GmailController::onPopoverResize(platform::Size size) {
  const auto current = popover_->contentSize();
  if (current.width == size.width && current.height == size.height) return;
  const bool animates = popover_->animates();
  popover_->setAnimates(false);
  popover_->setContentSize(size);
  popover_->setAnimates(animates);
}

void GmailController::toggleAccountFolder(const std::optional<std::string>& id) {
  auto& settings = AppSettings::shared();
  std::set<std::string> hidden;
  if (id) {
    hidden = settings.dropdownHiddenMailAccounts();
    if (!hidden.erase(*id)) hidden.insert(*id);
  }
  // The store tells the visibility handler, which refills or defers.
  settings.setDropdownHiddenMailAccounts(hidden);
}

void GmailController::onMailAccountVisibilityChange() {
  updateIcon();
  if (popoverVC_ && popoverVC_->isAccountMenuTracking()) {
    pendingMenuFolderRefresh_ = true;
    return;
  }
  if (popoverShown()) populatePopover();
}

void GmailController::onAccountMenuClosed() {
  if (!pendingMenuFolderRefresh_) return;
  pendingMenuFolderRefresh_ = false;
  if (popoverShown()) populatePopover();
}


}  // namespace mail
