#pragma once

#include "app/PreferencesTab.h"
#include "mail/controller/accounts/MailAccountContext.h"
#include "mail/controller/accounts/MailSignInState.h"
#include "mail/controller/accounts/QueuedSendsOnSignOut.h"
#include "mail/controller/icon/MailIconPixels.h"
#include "mail/controller/reader/PendingAttachmentOpen.h"
#include "mail/message/ComposeDraft.h"
#include "mail/message/QueuedSend.h"
#include "mail/model/Account.h"
#include "mail/model/Envelope.h"
#include "mail/model/MailAttachment.h"
#include "mail/model/MailProviderKind.h"
#include "mail/model/SettingsAccountRow.h"
#include "mail/windows/compose/ComposeAccount.h"
#include "mail/windows/dropdown/AccountFilterItem.h"
#include "mail/windows/dropdown/ReconnectRow.h"
#include "platform/Appearance.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class RowsPanelController;
struct RowsPanelRow;
class WindowCoordinator;

namespace platform {
struct Icon;
class MenuItem;
class Popover;
class StatusButton;
class StatusItem;
class Timer;
}  // namespace platform

namespace mail {

class AccountStore;
class AttachmentPeekPanel;
class GmailNotifier;
class GmailPopoverViewController;
class GmailReadView;
class MailAccounts;
class MailCommandPanel;
class MailDropDown;
class MailPolling;
class MailProvider;
class MailReading;
class MailRowActions;
class MailSearchSession;
class MailSending;
class MailStatusIcon;
class MarkAllReadSweeps;
class UndoSendPopover;
enum class GmailRowAction;
struct GmailFullMessage;
struct SignInResult;

// The mail feature: its status item, one context per usable account, the poll and push
// cycle, new-mail detection and the unread badge. Main thread only. Every timer, task and
// observer it starts holds it through a liveness token, so none outlives it.
//
// It keeps the notifier, the window coordinator, the liveness token and the application's
// hooks; all other state belongs to a family, a class with its own header under
// mail/controller/, made by a `make…` function with what it needs of the others (its `Needs`):
//   icon/MailStatusIcon  accounts/MailAccounts  polling/MailPolling  send/MailSending
//   reader/MailReading  dropdown/{MailDropDown,MailSearchSession,MarkAllReadSweeps}
//   actions/MailRowActions  commands/MailCommandPanel
// The controller's own files (GmailController<Name>.cpp) make the families and hand the names
// below on to them; it routes the notices, wires the drop-down's callbacks and opens compose
// and web links itself.
class GmailController {
 public:
  using State = MailSignInState;
  // One usable account and what the controller knows of it.
  using AccountContext = MailAccountContext;
  // What the icon shows; a change is announced to the menu-bar manager.
  using IconPixels = MailIconPixels;
  using QueuedSendsOnSignOut = mail::QueuedSendsOnSignOut;
  using PendingAttachmentOpen = mail::PendingAttachmentOpen;
  // Makes the provider of a stored account.
  using ProviderFactory = std::function<std::shared_ptr<MailProvider>(const Account&)>;
  // Makes the form's sign-in provider from the kind, address and typed password.
  using SignInProviderFactory =
      std::function<std::shared_ptr<MailProvider>(MailProviderKind, const std::string&, const std::string&)>;

  // Without `makeProvider` the stored accounts get the configured Gmail, Outlook and IMAP
  // providers; tests hand in recording ones.
  GmailController(GmailNotifier& notifier, WindowCoordinator& windowCoordinator, ProviderFactory makeProvider = {});
  ~GmailController();
  GmailController(const GmailController&) = delete;
  GmailController& operator=(const GmailController&) = delete;

  // ======================= The application's hooks =======================
  std::function<void(PreferencesTab)> onOpenSettings;
  // Set by the constructor to make an IMAP provider, which tests replace with one that records.
  SignInProviderFactory makeSignInProvider;
  // A count a tester asked the icon to show in place of the real unread total; none: the real one.
  std::optional<int> testUnreadCount;

  void tearDown();
  void applySettings();

  // ======================= Handed on to the families =======================

  // --- Accounts and sign-in (accounts/MailAccounts.h) ---
  std::shared_ptr<MailProvider> makeProvider(const Account& account) const;
  std::shared_ptr<MailProvider> makePendingProvider(MailProviderKind kind) const;
  std::vector<AccountContext> sortedContexts() const;
  std::vector<AccountContext> activeContexts() const;
  std::vector<AccountContext> visibleContexts() const;
  std::vector<AccountContext> folderContexts() const;
  MailProviderKind provider(const std::optional<std::string>& accountId) const;
  const AccountContext* contextForNotification(const std::string& accountId) const;
  std::int64_t totalUnread() const;
  std::string accountLabel(const Account& account) const;
  std::vector<ComposeAccount> composeAccountSnapshot() const;
  std::vector<SettingsAccountRow> settingsAccountSnapshot() const;
  State state() const;
  const std::optional<std::string>& statusLine() const;
  const std::map<std::string, AccountContext>& contexts() const;
  AccountStore& store() const;
  void addAccount();
  void addOutlookAccount();
  // Adopts an account whose provider has just signed in.
  void adoptAccount(const std::shared_ptr<MailProvider>& api, MailProviderKind kind, const SignInResult& result);
  void reconnectAccount(const std::string& id);
  void signOut(const std::string& sub);
  void signOutPrimary();
  void confirmDeleteAccountFromDropdown(const std::string& id);
  void handleAccountSignedOut(const std::string& sub, QueuedSendsOnSignOut queued = QueuedSendsOnSignOut::drop);
  // The form that adds the kinds reached over IMAP and SMTP with an app password.
  void beginAddIMAPAccount(MailProviderKind kind);
  void openIMAPHelp();
  const std::optional<MailProviderKind>& imapHelpProvider() const;
  bool imapHelpEmailFieldSet() const;

  // --- Polling, refresh, push and known addresses (polling/MailPolling.h) ---
  void restaggerPollers();
  void refresh(const std::string& sub);
  void refreshNow();
  void initialLoad(const std::string& sub);
  void rememberInboxList(const std::vector<Envelope>& list);
  void rememberInboxAddresses(const std::vector<std::optional<std::string>>& headers);
  // When any account's list last came back, as a date.
  const std::optional<double>& lastChecked() const;
  // Each account's poll timer, inbox watch and new-mail detection.
  const MailPolling& polling() const { return *polling_; }

  // --- Sending, undo send and the outbox (send/MailSending.h) ---
  // The compose window's Send hands its draft here; no text means accepted.
  using SendAnswer = std::function<void(std::optional<std::string>)>;
  void send(const ComposeDraft& draft, SendAnswer answer);
  std::optional<std::string> buildRaw(const ComposeDraft& draft) const;
  void rememberRecipients(const ComposeDraft& draft);
  void cancelUndoSend(const std::string& holdId);
  void deliverPendingUndoSend(const std::string& holdId);
  const std::map<std::string, PendingUndoSend>& pendingUndoSends() const;
  UndoSendPopover* undoPopover() const;
  void enqueueOutbox(QueuedSend message);
  // Attempts every queued message that is due.
  void processOutbox();
  void retryOutboxNow();
  void retryFailedSends();
  void discardFailedSends();
  // Drops the account's queued sends and undo holds; the caller updates the views.
  void dropOutbox(const std::string& forId);
  // Marks the account's queued sends as failed; undo holds go on to the outbox as usual.
  void failOutbox(const std::string& forId);
  const std::vector<QueuedSend>& outbox() const;
  const std::shared_ptr<platform::Timer>& outboxTimer() const;
  int outboxSending() const;
  int outboxFailed() const;
  std::optional<std::string> outboxSummary() const;
  static std::optional<std::string> outboxSummary(int sending, int failed);
  // The program quits: `done` runs once the sends that are out have their answers and the
  // outbox is on disk, within `limit` seconds.
  void finishBeforeQuit(double limit, std::function<void()> done);

  // --- The reader and attachments opened from the list (reader/MailReading.h) ---
  void openReader(const Envelope& envelope);
  // Closes the reader when it shows (or is fetching) a message of the account.
  void closeReaderIfAccount(const std::string& sub);
  std::shared_ptr<GmailReadView> currentReader() const;
  const std::optional<std::string>& currentReaderKey() const;
  void openAttachmentFromList(const Envelope& envelope, platform::Point at);
  void attachmentPicked(platform::MenuItem& sender);
  void openCachedAttachment(const MailAttachment& attachment, const std::string& accountId, const std::string& messageId,
                            std::shared_ptr<MailProvider> api, platform::Point at);
  const std::optional<PendingAttachmentOpen>& pendingAttachmentOpen() const;
  AttachmentPeekPanel* attachmentPeek() const;

  // --- The drop-down (dropdown/MailDropDown.h), its search and Mark All Read ---
  platform::Popover& popover() const;
  GmailPopoverViewController& popoverVC() const;
  void openPopover(platform::StatusButton* from);
  // Refills the drop-down from the controller's state.
  void populatePopover();
  std::vector<Envelope> displayedEnvelopes() const;
  std::optional<std::string> activeAccountFilter() const;
  std::vector<AccountFilterItem> accountFilterItems() const;
  std::string accountHeaderText() const;
  std::vector<ReconnectRow> reconnectRows() const;
  void runSearch(const std::string& query);
  bool searching() const;
  const std::optional<std::vector<Envelope>>& searchResults() const;
  // Search over every listed or found message.
  void ingestIntoCorpus(const std::vector<Envelope>& envelopes);
  static std::string corpusKey(const Envelope& envelope);
  const std::map<std::string, Envelope>& searchCorpus() const;
  void markAllRead(const std::vector<std::string>& accountIds);
  const std::set<std::string>& markingAllRead() const;

  // --- Row actions (actions/MailRowActions.h) ---
  void perform(GmailRowAction action, const Envelope& envelope);

  // --- The command panel of a right click or Control-click (commands/MailCommandPanel.h) ---
  RowsPanelController& commandPanel() const;
  // The panel with its callbacks in place.
  RowsPanelController& gmailCommandPanel();
  // Opens the panel under the button, or closes it when it is shown.
  void toggleCommandPanel(platform::StatusButton* button);
  std::vector<RowsPanelRow> gmailCommandTopRows() const;
  std::optional<std::vector<RowsPanelRow>> gmailCommandChildren(const RowsPanelRow& row) const;
  void dispatchGmailCommand(const RowsPanelRow& row);
  std::string headerText() const;

  // --- The status icon (icon/MailStatusIcon.h) ---
  void updateIcon();
  platform::StatusItem* statusItem() const;
  const std::optional<IconPixels>& lastIconPixels() const;
  // The drawn envelope and a system symbol, each with an optional count, sized to the
  // program's other status icons.
  static platform::Icon gmailMark(const std::optional<std::string>& count, bool dark, bool colored);
  static platform::Icon gmailSymbolMark(const std::string& symbol, const std::optional<std::string>& count, bool dark,
                                        bool colored);
  // Whether the status button's appearance best matches the dark one of light and dark.
  static bool isDarkAppearance(platform::AppearanceName name);

  // ======================= The controller's own operations =======================
  // The status button's action: a secondary click toggles the command panel, any other the list.
  void statusItemClicked();
  // Compose, reply and forward (GmailControllerCompose.cpp).
  void openCompose();
  void openCompose(ComposeDraft draft);
  // The same; `closed` runs once the window it opened closes (not when nothing opened).
  void openCompose(ComposeDraft draft, std::function<void()> closed);
  void reply(const Envelope& envelope, bool all);
  void forward(const GmailFullMessage& message);
  // Notice buttons and web links (GmailControllerWebLinks.cpp).
  void handleNotificationAction(GmailRowAction action, const std::string& accountId, const std::string& gmailId);
  static std::string messageWebURL(const std::optional<std::string>& messageID, MailProviderKind provider);
  static std::string labelWebURL(const std::string& name, MailProviderKind provider);
  void openInbox();
  void openURL(const std::string& url);

 private:
  // Each family is made by its `make…` function, in the controller's file of that name.
  [[nodiscard]] std::unique_ptr<MailStatusIcon> makeStatusIcon();
  [[nodiscard]] std::unique_ptr<MailDropDown> makeDropDown();
  [[nodiscard]] std::unique_ptr<MailAccounts> makeAccounts(ProviderFactory makeProvider);
  [[nodiscard]] std::unique_ptr<MailPolling> makePolling();
  [[nodiscard]] std::unique_ptr<MarkAllReadSweeps> makeMarkAllRead();
  [[nodiscard]] std::unique_ptr<MailCommandPanel> makeCommandPanel();
  [[nodiscard]] std::unique_ptr<MailReading> makeReading();
  [[nodiscard]] std::unique_ptr<MailSearchSession> makeSearch();
  [[nodiscard]] std::unique_ptr<MailRowActions> makeRowActions();
  [[nodiscard]] std::unique_ptr<MailSending> makeSending();
  // Assigns the drop-down's callbacks, each holding the controller weakly.
  void installDropDown();
  bool popoverShown() const;
  // The drop-down refills when it is shown.
  void refillIfShown();
  // The icon and the shown drop-down follow the accounts' lists and the outbox.
  void updateViews();
  const AccountContext* context(const std::string& sub) const;
  void refreshAllAccounts();

  GmailNotifier& notifier_;
  WindowCoordinator& windows_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Destroyed from the last up: the undo popover first, the peek panel before the command
  // panel, the accounts' providers before the drop-down, the status icon's family last.
  std::unique_ptr<MailStatusIcon> statusIcon_;
  std::unique_ptr<MailDropDown> dropDown_;
  std::unique_ptr<MailAccounts> accounts_;
  std::unique_ptr<MailPolling> polling_;
  std::unique_ptr<MarkAllReadSweeps> markAllRead_;
  std::unique_ptr<MailCommandPanel> commands_;
  std::unique_ptr<MailReading> reading_;
  std::unique_ptr<MailSearchSession> search_;
  std::unique_ptr<MailRowActions> actions_;
  std::unique_ptr<MailSending> sending_;
};

}  // namespace mail
