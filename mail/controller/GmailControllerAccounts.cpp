#include "mail/controller/GmailController.h"

#include "mail/controller/accounts/MailAccounts.h"
#include "mail/controller/dropdown/MailDropDown.h"
#include "mail/controller/polling/MailPolling.h"
#include "mail/model/SignInResult.h"

#include <utility>

namespace mail {

std::unique_ptr<MailAccounts> GmailController::makeAccounts(ProviderFactory makeProvider) {
  return std::make_unique<MailAccounts>(MailAccounts::Needs{
      .alive = alive_,
      .notifier = notifier_,
      .makeProvider = std::move(makeProvider),
      .makeSignInProvider = [this](MailProviderKind kind, const std::string& address,
                                   const std::string& password) { return makeSignInProvider(kind, address, password); },
      .restaggerPollers = [this] { restaggerPollers(); },
      .initialLoad = [this](const std::string& id) { initialLoad(id); },
      .stopPolling = [this](const std::string& id) { polling_->stopAccount(id); },
      .forgetPolling = [this](const std::string& id) { polling_->forgetAccount(id); },
      .closeReaderIfAccount = [this](const std::string& id) { closeReaderIfAccount(id); },
      .dropOutbox = [this](const std::string& id) { dropOutbox(id); },
      .failOutbox = [this](const std::string& id) { failOutbox(id); },
      .updateIcon = [this] { updateIcon(); },
      .refillIfShown = [this] { refillIfShown(); },
      .closeDropDownIfShown =
          [this] {
            if (popoverShown()) dropDown_->close();
          },
  });
}

std::shared_ptr<MailProvider> GmailController::makeProvider(const Account& account) const {
  return accounts_->makeProvider(account);
}
std::shared_ptr<MailProvider> GmailController::makePendingProvider(MailProviderKind kind) const {
  return accounts_->makePendingProvider(kind);
}
std::vector<GmailController::AccountContext> GmailController::sortedContexts() const {
  return accounts_->sortedContexts();
}
std::vector<GmailController::AccountContext> GmailController::activeContexts() const {
  return accounts_->activeContexts();
}
std::vector<GmailController::AccountContext> GmailController::visibleContexts() const {
  return accounts_->visibleContexts();
}
std::vector<GmailController::AccountContext> GmailController::folderContexts() const {
  return accounts_->folderContexts();
}
MailProviderKind GmailController::provider(const std::optional<std::string>& accountId) const {
  return accounts_->provider(accountId);
}
const GmailController::AccountContext* GmailController::context(const std::string& sub) const {
  return accounts_->context(sub);
}
const GmailController::AccountContext* GmailController::contextForNotification(const std::string& accountId) const {
  return accounts_->contextForNotification(accountId);
}
std::int64_t GmailController::totalUnread() const { return accounts_->totalUnread(); }
std::string GmailController::accountLabel(const Account& account) const { return accounts_->accountLabel(account); }
std::vector<ComposeAccount> GmailController::composeAccountSnapshot() const {
  return accounts_->composeAccountSnapshot();
}
std::vector<SettingsAccountRow> GmailController::settingsAccountSnapshot() const {
  return accounts_->settingsAccountSnapshot();
}
GmailController::State GmailController::state() const { return accounts_->state(); }
const std::optional<std::string>& GmailController::statusLine() const { return accounts_->statusLine(); }
const std::map<std::string, GmailController::AccountContext>& GmailController::contexts() const {
  return accounts_->contexts();
}
AccountStore& GmailController::store() const { return accounts_->store(); }

void GmailController::addAccount() { accounts_->addAccount(); }
void GmailController::addOutlookAccount() { accounts_->addOutlookAccount(); }
void GmailController::adoptAccount(const std::shared_ptr<MailProvider>& api, MailProviderKind kind,
                                   const SignInResult& result) {
  accounts_->adoptAccount(api, kind, result);
}
void GmailController::reconnectAccount(const std::string& id) { accounts_->reconnectAccount(id); }
void GmailController::signOut(const std::string& sub) { accounts_->signOut(sub); }
void GmailController::signOutPrimary() { accounts_->signOutPrimary(); }
void GmailController::confirmDeleteAccountFromDropdown(const std::string& id) {
  accounts_->confirmDeleteAccountFromDropdown(id);
}
void GmailController::handleAccountSignedOut(const std::string& sub, QueuedSendsOnSignOut queued) {
  accounts_->handleAccountSignedOut(sub, queued);
}
void GmailController::beginAddIMAPAccount(MailProviderKind kind) { accounts_->beginAddIMAPAccount(kind); }
void GmailController::openIMAPHelp() { accounts_->openIMAPHelp(); }
const std::optional<MailProviderKind>& GmailController::imapHelpProvider() const {
  return accounts_->imapHelpProvider();
}
bool GmailController::imapHelpEmailFieldSet() const { return accounts_->imapHelpEmailFieldSet(); }

}  // namespace mail
