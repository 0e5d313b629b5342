#include "mail/controller/GmailController.h"

#include "app/AppSettings.h"
#include "app/NotificationPermissionAsk.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/accounts/MailAccounts.h"
#include "mail/controller/actions/MailRowActions.h"
#include "mail/controller/commands/MailCommandPanel.h"
#include "mail/controller/dropdown/MailDropDown.h"
#include "mail/controller/dropdown/MailSearchSession.h"
#include "mail/controller/dropdown/MarkAllReadSweeps.h"
#include "mail/controller/icon/MailStatusIcon.h"
#include "mail/controller/polling/MailPolling.h"
#include "mail/controller/reader/MailReading.h"
#include "mail/controller/send/MailSending.h"
#include "mail/imap/IMAPMailProvider.h"
#include "mail/model/MailProvider.h"

#include <string>

namespace mail {

GmailController::GmailController(GmailNotifier& notifier, WindowCoordinator& windowCoordinator,
                                 ProviderFactory makeProvider)
    : notifier_(notifier),
      windows_(windowCoordinator),
      accounts_(makeAccounts(std::move(makeProvider))),
      commands_(makeCommandPanel()) {
  sending_ = makeSending();
  polling_ = makePolling();
  reading_ = makeReading();
  makeSignInProvider = [](MailProviderKind kind, const std::string& address, const std::string& password) {
    return std::shared_ptr<MailProvider>(IMAPMailProvider::make(kind, address, password));
  };
  statusIcon_ = makeStatusIcon();
  accounts_->loadConfigs();
  search_ = makeSearch();
  actions_ = makeRowActions();
  dropDown_ = makeDropDown();
  installDropDown();
  markAllRead_ = makeMarkAllRead();

  std::weak_ptr<bool> alive = alive_;
  auto& settings = AppSettings::shared();
  settings.onChange = [this, alive] {
    if (alive.lock()) applySettings();
  };
  settings.onMailAccountVisibilityChange = [this, alive] {
    if (alive.lock()) dropDown_->onMailAccountVisibilityChange();
  };

  statusIcon_->wireButton();

  accounts_->bootstrap();

  notifier_.setOnAction([this, alive](GmailRowAction action, const std::string& accountId, const std::string& gmailId) {
    if (alive.lock()) handleNotificationAction(action, accountId, gmailId);
  });
  notifier_.setOnOpen([this, alive](const std::string& accountId, const std::string& messageID) {
    if (!alive.lock()) return;
    const auto header = messageID.empty() ? std::nullopt : std::optional<std::string>(messageID);
    openURL(messageWebURL(header, provider(accountId)));
  });
  notifier_.drainPendingOpen();

  updateIcon();

  if (accounts_->state() == State::signedIn) {
    if (notifier_.hasBundle() && notifier_.enabled()) NotificationPermissionAsk::requestIfNeeded();
    restaggerPollers();
    for (const auto& ctx : activeContexts()) initialLoad(ctx.account.id());
  }
  polling_->observeSleepWake();
  sending_->restore();
}

GmailController::~GmailController() { tearDown(); }

void GmailController::applySettings() {
  updateIcon();
  if (accounts_->state() != State::signedIn) return;
  restaggerPollers();
  polling_->refreshEligible();
}

void GmailController::refillIfShown() {
  if (popoverShown()) populatePopover();
}

void GmailController::updateViews() {
  updateIcon();
  refillIfShown();
}

void GmailController::tearDown() {
  polling_->stopAccounts();
  dropDown_->closeForTearDown();
  sending_->hideUndoPopover();
  sending_->stopOutboxTimer();
  commands_->closeForTearDown();
  reading_->closeReader();
  polling_->removeObservers();
  if (alive_) {
    notifier_.setOnAction(nullptr);
    notifier_.setOnOpen(nullptr);
    auto& settings = AppSettings::shared();
    settings.onChange = nullptr;
    settings.onMailAccountVisibilityChange = nullptr;
  }
  statusIcon_->remove();
  alive_.reset();
}

}  // namespace mail
