#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/PreferencesTab.h"
#include "mail/controller/accounts/MailAccountContext.h"
#include "mail/controller/accounts/MailSignInState.h"
#include "mail/controller/accounts/QueuedSendsOnSignOut.h"
#include "mail/controller/icon/MailIconPixels.h"
#include "mail/controller/reader/PendingAttachmentOpen.h"
#include "mail/gmail/GmailConfig.h"
#include "mail/graph/OutlookConfig.h"
#include "mail/message/ComposeDraft.h"
#include "mail/message/QueuedSend.h"
#include "mail/model/Account.h"
#include "mail/model/Envelope.h"
#include "mail/model/GmailFullMessage.h"
#include "mail/model/GmailLabel.h"
#include "mail/model/MailAttachment.h"
#include "mail/model/MailProviderKind.h"
#include "mail/model/SendAccount.h"
#include "mail/model/SettingsAccountRow.h"
#include "mail/windows/compose/ComposeAccount.h"
#include "mail/windows/dropdown/AccountFilterItem.h"
#include "mail/windows/dropdown/ReconnectRow.h"
#include "platform/Appearance.h"
#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class RowsPanelController;
struct RowsPanelRow;
struct GmailCommandAccount;
class WindowCoordinator;

namespace platform {
struct Icon;
struct Point;
struct Size;
class MenuItem;
class Popover;
class StatusButton;
class StatusItem;
class Timer;
class WorkItem;
class View;
}  // namespace platform

namespace mail {

class AccountStore;
class AttachmentPeekPanel;
class GmailReadView;
class GmailNotifier;
class GmailPopoverViewController;
enum class GmailRowAction;
class MailProvider;
class MailboxWatch;
class MailAccounts;
class MailCommandPanel;
class MailDropDown;
class MailPolling;
class MailRowActions;
class MailReading;
class MailSearchSession;
class MarkAllReadSweeps;
class MailSending;
class MailStatusIcon;
struct GmailFullMessage;
struct MailError;
struct SignInResult;
class UndoSendPopover;
enum class SendOutcome;

// The mail feature: its status item, one context per usable account, the poll and push
// cycle, new-mail detection and the unread badge. Main thread only. Every timer, task and
// observer it starts holds it through a liveness token, so none outlives it.
class GmailController {
 public:
  using State = MailSignInState;

  // One usable account and what the controller knows of it.
  using AccountContext = MailAccountContext;

  // What the icon shows; a change is announced to the menu-bar manager.
  using IconPixels = MailIconPixels;

  // Makes the provider of a stored account.
  using ProviderFactory = std::function<std::shared_ptr<MailProvider>(const Account&)>;

  // Without `makeProvider` the stored accounts get the configured Gmail, Outlook and IMAP
  // providers; tests hand in recording ones.
  GmailController(GmailNotifier& notifier, WindowCoordinator& windowCoordinator, ProviderFactory makeProvider = {});
  ~GmailController();
  GmailController(const GmailController&) = delete;
  GmailController& operator=(const GmailController&) = delete;

  std::function<void(PreferencesTab)> onOpenSettings;

  void tearDown();
  void applySettings();

  // The accounts and their flows (accounts/MailAccounts.h).
  std::shared_ptr<MailProvider> makeProvider(const Account& account) const;
  std::shared_ptr<MailProvider> makePendingProvider(MailProviderKind kind) const;

  std::vector<AccountContext> sortedContexts() const;
  std::vector<AccountContext> activeContexts() const;
  std::vector<AccountContext> visibleContexts() const;
  std::vector<AccountContext> folderContexts() const;
  MailProviderKind provider(const std::optional<std::string>& accountId) const;

  // Polling, refresh and push (polling/MailPolling.h).
  void restaggerPollers();
  void refresh(const std::string& sub);
  void refreshNow();
  void initialLoad(const std::string& sub);
  using QueuedSendsOnSignOut = mail::QueuedSendsOnSignOut;
  void handleAccountSignedOut(const std::string& sub, QueuedSendsOnSignOut queued = QueuedSendsOnSignOut::drop);
  // Attempts every queued message that is due.
  void processOutbox();
  // Closes the reader when it shows (or is fetching) a message of the account.
  void closeReaderIfAccount(const std::string& sub);
  // Drops the account's queued sends and undo holds; the caller updates the views.
  void dropOutbox(const std::string& forId);
  // Marks the account's queued sends as failed; undo holds go on to the outbox as usual.
  void failOutbox(const std::string& forId);

  // Known addresses.
  void rememberInboxList(const std::vector<Envelope>& list);
  void rememberInboxAddresses(const std::vector<std::optional<std::string>>& headers);

  // The status icon.
  void updateIcon();
  std::int64_t totalUnread() const;
  int outboxSending() const;
  int outboxFailed() const;
  std::optional<std::string> outboxSummary() const;
  static std::optional<std::string> outboxSummary(int sending, int failed);
  // The drawn envelope and a system symbol, each with an optional count, sized to the
  // program's other status icons.
  static platform::Icon gmailMark(const std::optional<std::string>& count, bool dark, bool colored);
  static platform::Icon gmailSymbolMark(const std::string& symbol, const std::optional<std::string>& count, bool dark,
                                        bool colored);
  const std::optional<IconPixels>& lastIconPixels() const;
  // Whether the status button's appearance best matches the dark one of light and dark.
  static bool isDarkAppearance(platform::AppearanceName name);

  void openPopover(platform::StatusButton* from);

  std::vector<ComposeAccount> composeAccountSnapshot() const;
  std::vector<SettingsAccountRow> settingsAccountSnapshot() const;
  void signOut(const std::string& sub);
  void reconnectAccount(const std::string& id);
  void addAccount();

  // A count a tester asked the icon to show in place of the real unread total; none: the real one.
  std::optional<int> testUnreadCount;

  State state() const;
  const std::optional<std::string>& statusLine() const;
  // When any account's list last came back, as a date.
  const std::optional<double>& lastChecked() const;
  const std::map<std::string, AccountContext>& contexts() const;
  AccountStore& store() const;
  platform::StatusItem* statusItem() const;
  platform::Popover& popover() const;
  RowsPanelController& commandPanel() const;

 private:
  [[nodiscard]] std::unique_ptr<MailStatusIcon> makeStatusIcon();
  [[nodiscard]] std::unique_ptr<MailPolling> makePolling();
  AccountContext* context(const std::string& sub);

  GmailNotifier& notifier_;
  WindowCoordinator& windows_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<MailStatusIcon> statusIcon_;
  std::unique_ptr<MailDropDown> dropDown_;
  std::unique_ptr<MailAccounts> accounts_;
  std::unique_ptr<MailPolling> polling_;
  std::unique_ptr<MarkAllReadSweeps> markAllRead_;
  std::unique_ptr<MailCommandPanel> commands_;

 public:
  GmailPopoverViewController& popoverVC() const;
  // Refills the drop-down from the controller's state.
  void populatePopover();
  // What the drop-down's callbacks reach; the empty ones are filled with their features.
  void openReader(const Envelope& envelope);
  void openAttachmentFromList(const Envelope& envelope, platform::Point at);
  void perform(GmailRowAction action, const Envelope& envelope);
  void openInbox();
  void openCompose();
  void runSearch(const std::string& query);
  void confirmDeleteAccountFromDropdown(const std::string& id);

 private:
  [[nodiscard]] std::unique_ptr<MailDropDown> makeDropDown();
  [[nodiscard]] std::unique_ptr<MailCommandPanel> makeCommandPanel();
  // Assigns the drop-down's callbacks, each holding the controller weakly.
  void installDropDown();
  bool popoverShown() const;

 public:
  // The command panel of a right click or Control-click on the mail item
  // (commands/MailCommandPanel.h), with its callbacks in place.
  RowsPanelController& gmailCommandPanel();
  // Opens the panel under the button, or closes it when it is shown.
  void toggleCommandPanel(platform::StatusButton* button);
  std::vector<RowsPanelRow> gmailCommandTopRows() const;
  std::optional<std::vector<RowsPanelRow>> gmailCommandChildren(const RowsPanelRow& row) const;
  void dispatchGmailCommand(const RowsPanelRow& row);
  std::string headerText() const;

  // The reader beside the drop-down and attachments opened from the list (reader/MailReading.h).
  std::shared_ptr<GmailReadView> currentReader() const;
  const std::optional<std::string>& currentReaderKey() const;
  using PendingAttachmentOpen = mail::PendingAttachmentOpen;
  void attachmentPicked(platform::MenuItem& sender);
  void openCachedAttachment(const MailAttachment& attachment, const std::string& accountId, const std::string& messageId,
                            std::shared_ptr<MailProvider> api, platform::Point at);
  const std::optional<PendingAttachmentOpen>& pendingAttachmentOpen() const;
  AttachmentPeekPanel* attachmentPeek() const;

 private:
  [[nodiscard]] std::unique_ptr<MailReading> makeReading();
  std::unique_ptr<MailReading> reading_;
 public:
  // The status button's action: a secondary click toggles the command panel, any other the list.
  void statusItemClicked();
  std::vector<Envelope> displayedEnvelopes() const;
  std::optional<std::string> activeAccountFilter() const;
  std::vector<AccountFilterItem> accountFilterItems() const;
  std::string accountHeaderText() const;
  std::vector<ReconnectRow> reconnectRows() const;
  std::string accountLabel(const Account& account) const;
  // Search over every listed or found message (dropdown/MailSearchSession.h).
  void ingestIntoCorpus(const std::vector<Envelope>& envelopes);
  static std::string corpusKey(const Envelope& envelope);
  const std::map<std::string, Envelope>& searchCorpus() const;

  bool searching() const;
  const std::optional<std::vector<Envelope>>& searchResults() const;

  // Notice buttons and web links.
  const AccountContext* contextForNotification(const std::string& accountId) const;
  void handleNotificationAction(GmailRowAction action, const std::string& accountId, const std::string& gmailId);
  static std::string messageWebURL(const std::optional<std::string>& messageID, MailProviderKind provider);
  static std::string labelWebURL(const std::string& name, MailProviderKind provider);
  void openURL(const std::string& url);

  void markAllRead(const std::vector<std::string>& accountIds);
  const std::set<std::string>& markingAllRead() const;

 private:
  [[nodiscard]] std::unique_ptr<MarkAllReadSweeps> makeMarkAllRead();

  [[nodiscard]] std::unique_ptr<MailSearchSession> makeSearch();
  std::unique_ptr<MailSearchSession> search_;
  [[nodiscard]] std::unique_ptr<MailRowActions> makeRowActions();
  std::unique_ptr<MailRowActions> actions_;
 public:
  // Adding, reconnecting and removing accounts.
  void addOutlookAccount();
  // Adopts an account whose provider has just signed in.
  void adoptAccount(const std::shared_ptr<MailProvider>& api, MailProviderKind kind, const SignInResult& result);
  void signOutPrimary();
  // Makes the form's sign-in provider from the kind, address and typed password; set by the
  // constructor to make an IMAP provider, which tests replace with one that records.
  using SignInProviderFactory =
      std::function<std::shared_ptr<MailProvider>(MailProviderKind, const std::string&, const std::string&)>;
  SignInProviderFactory makeSignInProvider;
  // The form that adds the kinds reached over IMAP and SMTP with an app password.
  void beginAddIMAPAccount(MailProviderKind kind);
  void openIMAPHelp();
  const std::optional<MailProviderKind>& imapHelpProvider() const;
  bool imapHelpEmailFieldSet() const;

  // Compose, reply and forward.
  void openCompose(ComposeDraft draft);
  void reply(const Envelope& envelope, bool all);
  void forward(const GmailFullMessage& message);

  // Sending, undo send and the outbox (send/MailSending.h): the compose window's Send hands its
  // draft here; no text means accepted.
  using SendAnswer = std::function<void(std::optional<std::string>)>;
  void send(const ComposeDraft& draft, SendAnswer answer);
  std::string buildRaw(const ComposeDraft& draft) const;
  void rememberRecipients(const ComposeDraft& draft);
  void cancelUndoSend(const std::string& holdId);
  void deliverPendingUndoSend(const std::string& holdId);
  const std::map<std::string, PendingUndoSend>& pendingUndoSends() const;
  UndoSendPopover* undoPopover() const;
  void enqueueOutbox(QueuedSend message);
  void retryOutboxNow();
  void retryFailedSends();
  void discardFailedSends();
  const std::vector<QueuedSend>& outbox() const;
  const std::shared_ptr<platform::Timer>& outboxTimer() const;

 private:
  void refreshAllAccounts();
  [[nodiscard]] std::unique_ptr<MailAccounts> makeAccounts(ProviderFactory makeProvider);
  [[nodiscard]] std::unique_ptr<MailSending> makeSending();

  std::unique_ptr<MailSending> sending_;
};

}  // namespace mail
