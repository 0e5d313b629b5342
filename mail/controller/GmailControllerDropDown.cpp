#include "mail/controller/GmailController.h"

#include "mail/controller/commands/MailCommandPanel.h"
#include "mail/controller/dropdown/MailDropDown.h"
#include "mail/controller/icon/MailStatusIcon.h"
#include "mail/model/GmailRowAction.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/InputState.h"
#include "platform/SharedApplication.h"

namespace mail {

namespace {

bool isSecondaryClick(const std::optional<platform::Event>& event) {
  if (!event) return false;
  return event->type == platform::EventType::rightMouseDown || event->type == platform::EventType::rightMouseUp ||
         (event->modifierFlags & platform::ModifierFlag::control) != 0;
}


}  // namespace

std::unique_ptr<MailDropDown> GmailController::makeDropDown() {
  return std::make_unique<MailDropDown>(MailDropDown::Needs{
      .alive = alive_,
      .accounts = *accounts_,
      .search = *search_,
      .lastChecked = [this] { return lastChecked(); },
      .outboxSummary = [this] { return outboxSummary(); },
      .rememberInboxList = [this](const std::vector<Envelope>& list) { rememberInboxList(list); },
      .updateIcon = [this] { updateIcon(); },
  });
}

void GmailController::installDropDown() {
  std::weak_ptr<bool> alive = alive_;
  // Each callback does nothing once the controller is gone.
  auto weakly = [this, alive](auto body) {
    return [this, alive, body](auto&&... args) {
      if (alive.lock()) body(*this, std::forward<decltype(args)>(args)...);
    };
  };
  auto closing = [weakly](void (*then)(GmailController&)) {
    return weakly([then](GmailController& self) {
      self.dropDown_->close();
      then(self);
    });
  };
  auto& vc = dropDown_->view();
  vc.onOpen = weakly([](GmailController& self, const Envelope& envelope) { self.openReader(envelope); });
  vc.onOpenAttachment = weakly(
      [](GmailController& self, const Envelope& envelope, platform::Point at) { self.openAttachmentFromList(envelope, at); });
  vc.onAction =
      weakly([](GmailController& self, GmailRowAction action, const Envelope& envelope) { self.perform(action, envelope); });
  vc.onCheckNow = weakly([](GmailController& self) { self.refreshNow(); });
  vc.onEscape = weakly([](GmailController& self) { self.dropDown_->close(); });
  vc.onGoToInbox = closing([](GmailController& self) { self.openInbox(); });
  vc.onCompose = closing([](GmailController& self) { self.openCompose(); });
  vc.onSearchQuery = weakly([](GmailController& self, const std::string& query) { self.runSearch(query); });
  vc.onSettings = closing([](GmailController& self) {
    if (self.onOpenSettings) self.onOpenSettings(PreferencesTab::gmail);
  });
  vc.onAddAccount = closing([](GmailController& self) { self.addAccount(); });
  vc.onReconnect = weakly([](GmailController& self, const std::string& id) {
    self.dropDown_->close();
    self.reconnectAccount(id);
  });
  vc.onSelectAccount = weakly([](GmailController& self, const std::optional<std::string>& id) {
    self.dropDown_->selectAccount(id);
  });
  vc.onToggleAccountFolder = weakly([](GmailController& self, const std::optional<std::string>& id) {
    self.dropDown_->toggleAccountFolder(id);
  });
  vc.onDeleteAccount =
      weakly([](GmailController& self, const std::string& id) { self.confirmDeleteAccountFromDropdown(id); });
  vc.onQuit = weakly([](GmailController&) { platform::SharedApplication::terminate(); });
  vc.onResize = weakly([](GmailController& self, platform::Size size) { self.dropDown_->onPopoverResize(size); });
  vc.onAccountMenuClosed = weakly([](GmailController& self) { self.dropDown_->onAccountMenuClosed(); });
}


void GmailController::statusItemClicked() {
  auto* button = statusIcon_->button();
  if (isSecondaryClick(platform::InputState::currentEvent())) {
    dropDown_->forgetDismissal();
    toggleCommandPanel(button);
    return;
  }
  commands_->forgetDismissal();
  if (button) openPopover(button);
}


platform::Popover& GmailController::popover() const { return dropDown_->popover(); }
GmailPopoverViewController& GmailController::popoverVC() const { return dropDown_->view(); }
bool GmailController::popoverShown() const { return dropDown_->shown(); }
void GmailController::openPopover(platform::StatusButton* from) { dropDown_->openPopover(from); }
void GmailController::populatePopover() { dropDown_->populate(); }
std::vector<Envelope> GmailController::displayedEnvelopes() const { return dropDown_->displayedEnvelopes(); }
std::optional<std::string> GmailController::activeAccountFilter() const { return dropDown_->activeAccountFilter(); }
std::vector<AccountFilterItem> GmailController::accountFilterItems() const { return dropDown_->accountFilterItems(); }
std::string GmailController::accountHeaderText() const { return dropDown_->accountHeaderText(); }
std::vector<ReconnectRow> GmailController::reconnectRows() const { return dropDown_->reconnectRows(); }

}  // namespace mail
