#pragma once

#include "mail/controller/accounts/MailAccountContext.h"
#include "mail/controller/accounts/MailSignInState.h"
#include "mail/controller/accounts/QueuedSendsOnSignOut.h"
#include "mail/gmail/GmailConfig.h"
#include "mail/graph/OutlookConfig.h"
#include "mail/model/MailProviderKind.h"
#include "mail/model/SettingsAccountRow.h"
#include "mail/windows/compose/ComposeAccount.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class View;
}  // namespace platform

namespace mail {

class AccountStore;
class GmailNotifier;
struct SignInResult;

// The mail accounts: one context per usable account, the account store and the provider
// configurations, and the flows that add, reconnect, sign out and remove accounts (the provider
// choice, the browser sign-in and the app-password form). Made and owned by the mail
// controller, which passes in what the accounts need of the polling, the outbox, the reader and
// the views; main thread only.
class MailAccounts {
 public:
  using State = MailSignInState;
  // Makes the provider of a stored account.
  using ProviderFactory = std::function<std::shared_ptr<MailProvider>(const Account&)>;
  // Makes the form's sign-in provider from the kind, address and typed password.
  using SignInProviderFactory =
      std::function<std::shared_ptr<MailProvider>(MailProviderKind, const std::string&, const std::string&)>;

  struct Needs {
    // Expires when the controller tears down: sign-ins and the remove alert then do nothing.
    std::weak_ptr<bool> alive;
    GmailNotifier& notifier;
    // Without one, the stored accounts get the configured Gmail, Outlook and IMAP providers.
    ProviderFactory makeProvider;
    SignInProviderFactory makeSignInProvider;
    // The polling starts again over the accounts; an adopted account loads its profile and list.
    std::function<void()> restaggerPollers;
    std::function<void(const std::string&)> initialLoad;
    // The account's polling stops (taken out to be signed in again) or is forgotten (gone, or
    // back afresh).
    std::function<void(const std::string&)> stopPolling;
    std::function<void(const std::string&)> forgetPolling;
    // The account goes: its reader closes, its outbox is dropped or failed.
    std::function<void(const std::string&)> closeReaderIfAccount;
    std::function<void(const std::string&)> dropOutbox;
    std::function<void(const std::string&)> failOutbox;
    std::function<void()> updateIcon;
    // The drop-down: refilled when shown, closed when shown.
    std::function<void()> refillIfShown;
    std::function<void()> closeDropDownIfShown;
  };

  explicit MailAccounts(Needs needs);
  ~MailAccounts();
  MailAccounts(const MailAccounts&) = delete;
  MailAccounts& operator=(const MailAccounts&) = delete;

  // Reads the Gmail and Outlook client configurations.
  void loadConfigs();
  // A context for every stored account whose provider can be made.
  void bootstrap();
  std::shared_ptr<MailProvider> makeProvider(const Account& account) const;
  // The provider of a stored account as the configuration gives it.
  std::shared_ptr<MailProvider> makeConfiguredProvider(const Account& account) const;
  std::shared_ptr<MailProvider> makePendingProvider(MailProviderKind kind) const;

  std::vector<MailAccountContext> sortedContexts() const;
  std::vector<MailAccountContext> activeContexts() const;
  std::vector<MailAccountContext> visibleContexts() const;
  std::vector<MailAccountContext> folderContexts() const;
  MailProviderKind provider(const std::optional<std::string>& accountId) const;
  const MailAccountContext* context(const std::string& sub) const;
  const MailAccountContext* contextForNotification(const std::string& accountId) const;
  std::int64_t totalUnread() const;
  std::string accountLabel(const Account& account) const;
  std::vector<ComposeAccount> composeAccountSnapshot() const;
  std::vector<SettingsAccountRow> settingsAccountSnapshot() const;

  // The other families change an account's context only through these; an unknown id changes
  // nothing. The unread count never goes below zero.
  void setListed(const std::string& id, std::vector<Envelope> envelopes, std::int64_t unreadCount);
  // The address the profile gave, stored with the account.
  void setEmail(const std::string& id, const std::string& email);
  void setLabels(const std::string& id, std::vector<GmailLabel> labels);
  // Whether the listed message changed; the unread count follows it.
  bool setListedUnread(const std::string& id, const std::string& messageId, bool unread);
  // Where the listed message stood, none when it was not listed; an unread one leaves the count.
  std::optional<std::size_t> removeListed(const std::string& id, const std::string& messageId);
  // Puts a removed message back where it stood, or last when the list is shorter now.
  void restoreListed(const std::string& id, std::size_t at, const Envelope& envelope);
  // Mark All Read: no unread count, every listed message read, or gone when only unread ones are listed.
  void markAllListedRead(const std::string& id, bool keepListed);

  // Adding, reconnecting and removing accounts.
  void addAccount();
  void addOutlookAccount();
  void chooseGmailMethod();
  void beginAddAccount(MailProviderKind kind);
  // Adopts an account whose provider has just signed in.
  void adoptAccount(const std::shared_ptr<MailProvider>& api, MailProviderKind kind, const SignInResult& result);
  void reconnectAccount(const std::string& id);
  void signOut(const std::string& sub);
  void signOutPrimary();
  // A menu item's represented object: an account id, anything else is ignored.
  void signOutAccount(const std::optional<std::string>& representedObject);
  void confirmDeleteAccountFromDropdown(const std::string& id);
  // The account's credential lapsed: it is kept, marked to be signed in again.
  void handleAccountSignedOut(const std::string& sub, QueuedSendsOnSignOut queued);

  // The form that adds the kinds reached over IMAP and SMTP with an app password.
  void beginAddIMAPAccount(MailProviderKind kind);
  void openIMAPHelp();
  void openTwoStepHelp();
  const std::optional<MailProviderKind>& imapHelpProvider() const { return imapHelpProvider_; }
  bool imapHelpEmailFieldSet() const { return !imapHelpEmailField_.expired(); }

  State state() const { return state_; }
  const std::optional<std::string>& statusLine() const { return statusLine_; }
  const std::map<std::string, MailAccountContext>& contexts() const { return contexts_; }
  AccountStore& store() const { return *store_; }

 private:
  MailAccountContext* find(const std::string& id);
  void signInFailed();
  void runIMAPSignIn(const std::shared_ptr<MailProvider>& api, MailProviderKind kind, const std::string& password);
  void openIMAPHelpPage(bool twoStep);

  Needs needs_;
  std::unique_ptr<AccountStore> store_;
  std::optional<GmailConfig> config_;
  std::optional<OutlookConfig> outlookConfig_;
  std::map<std::string, MailAccountContext> contexts_;
  State state_ = State::signedOut;
  std::optional<std::string> statusLine_;
  std::optional<MailProviderKind> imapHelpProvider_;
  std::weak_ptr<platform::View> imapHelpEmailField_;
};

}  // namespace mail
