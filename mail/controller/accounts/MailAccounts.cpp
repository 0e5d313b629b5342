/*
 * Keeps the mail accounts in memory in step with the stored list and runs the dialogs that add,
 * reconnect and remove them. loadConfigs must come before bootstrap, which builds a context for
 * each stored account that gets a provider. Browser and app-password sign-ins both end in
 * adoptAccount; signOut removes the account again, while an expired session keeps it and marks it
 * needsReauth. Calls through needs_ can change contexts_, so pointers into it are looked up again
 * after them. Delayed callbacks check needs_.alive before they touch this object.
 */
#include "mail/controller/accounts/MailAccounts.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/NotificationPermissionAsk.h"
#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "mail/auth/TokenStore.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/gmail/GmailAPI.h"
#include "mail/graph/GraphMailAPI.h"
#include "mail/imap/IMAPFormText.h"
#include "mail/model/ServerText.h"
#include "mail/imap/IMAPMailProvider.h"
#include "mail/imap/IMAPModels.h"
#include "mail/model/MailProvider.h"
#include "mail/model/SignInResult.h"
#include "mail/windows/dropdown/AddAccountRow.h"
#include "platform/Alert.h"
#include "platform/AttributedText.h"
#include "platform/Button.h"
#include "platform/MainQueue.h"
#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLog.h"
#include "platform/TextField.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace mail {

namespace {

constexpr const char* kGmailService = "com.ovtek.Tarnfold.gmail";

std::string providerLabel(MailProviderKind kind) { return std::string(title(kind)); }

const platform::SystemLog& signInLog() {
  static const platform::SystemLog log(platform::kLogSubsystem, "mail.accounts");
  return log;
}

// Used for the placeholder of the address field; kinds without a case of their own, gmailIMAP
// among them, get Gmail's domain.
std::string sampleDomain(MailProviderKind kind) {
  switch (kind) {
    case MailProviderKind::icloud: return "icloud.com";
    case MailProviderKind::yahoo: return "yahoo.com";
    case MailProviderKind::fastmail: return "fastmail.com";
    default: return "gmail.com";
  }
}

}  // namespace

MailAccounts::MailAccounts(Needs needs) : needs_(std::move(needs)), store_(std::make_unique<AccountStore>()) {
  if (!needs_.makeProvider) {
    // The fallback reads config_ and outlookConfig_ when it is called, so loadConfigs may run
    // after construction.
    needs_.makeProvider = [this](const Account& account) { return makeConfiguredProvider(account); };
  }
}

MailAccounts::~MailAccounts() = default;

void MailAccounts::loadConfigs() {
  config_ = GmailConfig::load();
  outlookConfig_ = OutlookConfig::load();
}

void MailAccounts::bootstrap() {
  // A token kept under "primary" with no stored account still yields a Gmail account. Its address
  // starts empty, and setEmail can fill it in and store it later.
  if (config_ && store_->accounts().empty() && TokenStore::get(kGmailService, "primary")) {
    store_->upsert(Account{"primary", "", MailProviderKind::gmail, false});
  }
  for (const auto& account : store_->accounts()) {
    auto api = makeProvider(account);
    // An account without a provider gets no context in this run, but it stays in the store, so a
    // later start with the configuration present brings it back.
    if (!api) continue;
    MailAccountContext ctx;
    ctx.account = account;
    ctx.api = std::move(api);
    contexts_[account.id()] = std::move(ctx);
  }
  // Accounts that need a new sign-in have contexts too, so the state is signedIn even when none of
  // them can be used.
  state_ = contexts_.empty() ? State::signedOut : State::signedIn;
}

std::shared_ptr<MailProvider> MailAccounts::makeProvider(const Account& account) const {
  return needs_.makeProvider(account);
}

// Gives null when the kind's configuration is not loaded, and for generic IMAP; bootstrap then
// skips the account. Gmail and Outlook are built from the account's subject and address, the
// app-password kinds from kind and address alone.
std::shared_ptr<MailProvider> MailAccounts::makeConfiguredProvider(const Account& account) const {
  switch (account.provider) {
    case MailProviderKind::gmail:
      if (!config_) return nullptr;
      return std::make_shared<GmailAPI>(*config_, kGmailService, account.googleSub, account.email, "gmail");
    case MailProviderKind::outlook:
      if (!outlookConfig_) return nullptr;
      return std::make_shared<GraphMailAPI>(*outlookConfig_, GraphMailAPI::kCredentialService, account.googleSub,
                                            account.email, GraphMailAPI::kIdPrefix);
    case MailProviderKind::imap:
      return nullptr;
    default:
      return IMAPMailProvider::make(account.provider, account.email);
  }
}

// Subject and address are left empty because they become known with the sign-in result;
// adoptAccount then files this same provider under the resulting id. Null means the kind has no
// configuration or does not sign in this way.
std::shared_ptr<MailProvider> MailAccounts::makePendingProvider(MailProviderKind kind) const {
  if (kind == MailProviderKind::gmail && config_) {
    return std::make_shared<GmailAPI>(*config_, kGmailService, "", "", "gmail");
  }
  if (kind == MailProviderKind::outlook && outlookConfig_) {
    return std::make_shared<GraphMailAPI>(*outlookConfig_, GraphMailAPI::kCredentialService, "", "",
                                          GraphMailAPI::kIdPrefix);
  }
  return nullptr;
}

// Returns copies that share the provider, so a caller may go on using them while contexts_
// changes, but edits to them do not reach the accounts.
std::vector<MailAccountContext> MailAccounts::sortedContexts() const {
  std::vector<MailAccountContext> sorted;
  for (const auto& [id, ctx] : contexts_) sorted.push_back(ctx);
  std::ranges::stable_sort(sorted, [](const MailAccountContext& a, const MailAccountContext& b) {
    if (a.account.email != b.account.email) return a.account.email < b.account.email;
    // The id settles the order when two accounts have the same address. This keeps the first
    // account, which signOutPrimary and provider() rely on, the same from call to call.
    return a.account.id() < b.account.id();
  });
  return sorted;
}

std::vector<MailAccountContext> MailAccounts::activeContexts() const {
  auto list = sortedContexts();
  std::erase_if(list, [](const MailAccountContext& ctx) { return ctx.account.needsReauth; });
  return list;
}

std::vector<MailAccountContext> MailAccounts::visibleContexts() const {
  auto list = activeContexts();
  const auto hidden = AppSettings::shared().hiddenMailAccounts();
  std::erase_if(list, [&](const MailAccountContext& ctx) { return hidden.contains(ctx.account.id()); });
  return list;
}

std::vector<MailAccountContext> MailAccounts::folderContexts() const {
  const auto visible = visibleContexts();
  const auto hidden = AppSettings::shared().dropdownHiddenMailAccounts();
  if (hidden.empty()) return visible;
  auto shown = visible;
  std::erase_if(shown, [&](const MailAccountContext& ctx) { return hidden.contains(ctx.account.id()); });
  // A lone account is always shown: hiding it would leave an empty drop-down.
  if (shown.empty() && visible.size() == 1) return visible;
  return shown;
}

// Answers even for an unknown id: first the exact id, then a bare subject read as "gmail:" plus
// the subject, then the first account in sorted order, and Gmail when there are no accounts. Use
// contextForNotification where an unknown id must not fall back to another account.
MailProviderKind MailAccounts::provider(const std::optional<std::string>& accountId) const {
  if (accountId) {
    if (auto it = contexts_.find(*accountId); it != contexts_.end()) return it->second.account.provider;
    if (accountId->find(':') == std::string::npos) {
      if (auto it = contexts_.find("gmail:" + *accountId); it != contexts_.end()) return it->second.account.provider;
    }
  }
  const auto sorted = sortedContexts();
  return sorted.empty() ? MailProviderKind::gmail : sorted.front().account.provider;
}

// The pointer goes stale once signOut erases the entry, so don't keep it across calls that can run
// other code.
const MailAccountContext* MailAccounts::context(const std::string& sub) const {
  auto it = contexts_.find(sub);
  return it == contexts_.end() ? nullptr : &it->second;
}

MailAccountContext* MailAccounts::find(const std::string& id) {
  auto it = contexts_.find(id);
  return it == contexts_.end() ? nullptr : &it->second;
}

const MailAccountContext* MailAccounts::contextForNotification(const std::string& accountId) const {
  if (auto it = contexts_.find(accountId); it != contexts_.end()) return &it->second;
  // A bare subject is a Gmail account's; an id with a kind names exactly one context.
  if (accountId.find(':') != std::string::npos) return nullptr;
  auto it = contexts_.find("gmail:" + accountId);
  return it == contexts_.end() ? nullptr : &it->second;
}

// Counts the visible accounts, which leaves out hidden ones and those waiting for a new sign-in. A
// negative count adds nothing, so it cannot lower the others' sum.
std::int64_t MailAccounts::totalUnread() const {
  std::int64_t total = 0;
  for (const auto& ctx : visibleContexts()) total += std::max<std::int64_t>(ctx.unreadCount, 0);
  return total;
}

std::string MailAccounts::accountLabel(const Account& account) const {
  const std::string kind(title(account.provider));
  if (account.email.empty()) return kind;
  // The account itself is counted when it has a context, so 2 means another one has the same
  // address, as when one mailbox is added both as gmail and as gmailIMAP. The kind is then added
  // to tell them apart.
  const auto sharing = std::ranges::count_if(
      contexts_, [&](const auto& entry) { return entry.second.account.email == account.email; });
  return sharing >= 2 ? account.email + " - " + kind : account.email;
}


void MailAccounts::addAccount() {
  std::vector<MailProviderKind> configured;
  for (auto kind : kAllMailProviderKinds) {
    // Generic IMAP is not offered, and Gmail and Outlook are passed on just when their
    // configuration is loaded. The app-password kinds need none.
    if (kind == MailProviderKind::imap) continue;
    if (kind == MailProviderKind::gmail && !config_) continue;
    if (kind == MailProviderKind::outlook && !outlookConfig_) continue;
    configured.push_back(kind);
  }
  const auto rows = AddAccountRow::rows(configured);
  platform::Alert alert;
  alert.style = platform::AlertStyle::informational;
  alert.messageText = "Add an email account";
  alert.informativeText = "Which provider would you like to sign in to?";
  for (const auto& row : rows) {
    alert.buttons.push_back(row.kind == AddAccountRow::Kind::gmail ? "Gmail" : providerLabel(row.providerKind));
  }
  alert.buttons.push_back("Cancel");
  platform::SharedApplication::activateIgnoringOtherApps();
  const int pressed = alert.runModal();
  // The buttons were added in the order of the rows, so the pressed number is also the row index.
  // With 4 rows, Cancel is number 4 and stops here, as does a negative result.
  if (pressed < 0 || static_cast<std::size_t>(pressed) >= rows.size()) return;
  const auto& row = rows[static_cast<std::size_t>(pressed)];
  if (row.kind == AddAccountRow::Kind::provider) return beginAddAccount(row.providerKind);
  if (row.oauthConfigured) return chooseGmailMethod();
  // With no Google sign-in configured the app password is the one way left, so the question of
  // method is skipped.
  beginAddAccount(MailProviderKind::gmailIMAP);
}

void MailAccounts::addOutlookAccount() { beginAddAccount(MailProviderKind::outlook); }

void MailAccounts::chooseGmailMethod() {
  platform::Alert alert;
  alert.style = platform::AlertStyle::informational;
  alert.messageText = "Connect Gmail";
  alert.informativeText =
      "An App Password always works and never needs re-signing in. Sign in with Google is one-click, but may ask you "
      "to sign in again periodically until the app is verified.";
  alert.buttons = {"Use an App Password (Recommended)", "Sign in with Google", "Cancel"};
  platform::SharedApplication::activateIgnoringOtherApps();
  const int pressed = alert.runModal();
  if (pressed == 0) beginAddAccount(MailProviderKind::gmailIMAP);
  if (pressed == 1) beginAddAccount(MailProviderKind::gmail);
}

// Starts the sign-in for new accounts and for reconnecting old ones. Gmail and Outlook sign in
// through the browser; the other kinds, gmailIMAP included, go to the app-password form.
void MailAccounts::beginAddAccount(MailProviderKind kind) {
  if (kind != MailProviderKind::gmail && kind != MailProviderKind::outlook) return beginAddIMAPAccount(kind);
  auto pending = makePendingProvider(kind);
  if (!pending) {
    statusLine_ = providerLabel(kind) + " isn't configured";
    needs_.refillIfShown();
    return;
  }
  statusLine_ = "Opening browser\u2026";
  std::weak_ptr<bool> alive = needs_.alive;
  // The callback holds `pending`, so the provider lives until the answer can be handed to
  // adoptAccount. The alive check comes first because this object may be gone by then.
  pending->signIn([this, alive, pending, kind](MailResult<SignInResult> result) {
    if (!alive.lock()) return;
    if (result) return adoptAccount(pending, kind, *result);
    signInFailed();
  });
}

void MailAccounts::signInFailed() {
  statusLine_ = "Sign-in failed - try again";
  // Other accounts may still be in use, so a failed attempt changes the state just when there are
  // none.
  if (contexts_.empty()) state_ = State::signedOut;
  needs_.refillIfShown();
}

// The common end of both sign-in paths. Storing the account with needsReauth false also clears the
// mark left by an expired session.
void MailAccounts::adoptAccount(const std::shared_ptr<MailProvider>& api, MailProviderKind kind,
                                   const SignInResult& result) {
  const Account account{result.sub, result.email, kind, false};
  store_->upsert(account);
  const auto id = account.id();
  if (auto* existing = find(id); existing && !existing->account.needsReauth) {
    // Signing in again to a working account keeps its context, with the old provider, the loaded
    // messages and the unread count. The address is refreshed and the new `api` is not used.
    existing->account.email = account.email;
  } else {
    // An expired account is replaced whole, with the new provider, empty lists and a count of 0,
    // so its old polling state must go first.
    if (existing) needs_.forgetPolling(id);
    MailAccountContext fresh;
    fresh.account = account;
    fresh.api = api;
    contexts_[id] = std::move(fresh);
  }
  state_ = State::signedIn;
  statusLine_.reset();
  if (needs_.notifier.hasBundle() && needs_.notifier.enabled()) NotificationPermissionAsk::requestIfNeeded();
  needs_.restaggerPollers();
  needs_.initialLoad(id);
  needs_.updateIcon();
  needs_.refillIfShown();
}

// Reconnecting is a normal sign-in of the same kind. The same identity yields the same id and
// replaces the expired context; a different one is added beside it, and the old account goes on
// waiting.
void MailAccounts::reconnectAccount(const std::string& id) {
  const auto* ctx = context(id);
  if (!ctx || !ctx->account.needsReauth) return;
  beginAddAccount(ctx->account.provider);
}

void MailAccounts::signOut(const std::string& sub) {
  if (!context(sub)) return;
  needs_.closeReaderIfAccount(sub);
  // Closing the reader runs code outside this class that may remove the account, so the context is
  // looked up afresh before the rest is torn down.
  auto* ctx = context(sub);
  if (!ctx) return;
  needs_.forgetPolling(sub);
  needs_.dropOutbox(sub);
  // The provider is taken out before the erase, which destroys the context's own hold on it,
  // because it is still needed for its sign-out below.
  auto api = context(sub) ? context(sub)->api : nullptr;
  contexts_.erase(sub);
  store_->remove(sub);
  // Not awaited, and its outcome is never reported.
  if (api) api->signOut([api] {});
  if (contexts_.empty()) {
    // Without accounts the drop-down has nothing to show, so it is closed before the refill, which
    // acts on a shown one.
    state_ = State::signedOut;
    needs_.closeDropDownIfShown();
  }
  needs_.restaggerPollers();
  needs_.updateIcon();
  needs_.refillIfShown();
}

// Signs out the account that sorts first by address, which need not be the one added first.
void MailAccounts::signOutPrimary() {
  const auto sorted = sortedContexts();
  if (!sorted.empty()) signOut(sorted.front().account.id());
}

void MailAccounts::signOutAccount(const std::optional<std::string>& representedObject) {
  if (representedObject) signOut(*representedObject);
}

void MailAccounts::confirmDeleteAccountFromDropdown(const std::string& id) {
  const auto* ctx = context(id);
  if (!ctx) return;
  // The label is taken now and captured as text, because the context pointer may be stale when the
  // queued block runs.
  const std::string label = SettingsAccountRow::rows({ctx->account}).front().label();
  std::weak_ptr<bool> alive = needs_.alive;
  // On the next turn: the drop-down's own event finishes first, and the account may go meanwhile.
  platform::MainQueue::async([this, alive, id, label] {
    if (!alive.lock() || !context(id)) return;
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText = "Remove " + label + "?";
    alert.informativeText =
        "Quorvel will sign this account out on this Mac and delete its saved credentials. Your mail on the server "
        "isn't affected, and you can add the account again anytime.";
    alert.buttons = {"Remove", "Cancel"};
    platform::SharedApplication::activateIgnoringOtherApps();
    // The object can be destroyed while the modal alert is open, so alive is checked a second
    // time. The account may have gone as well, which signOut handles by returning early for an
    // unknown id.
    if (alert.runModal() == 0 && alive.lock()) signOut(id);
  });
}

// Built from the active accounts and not the visible ones, so an account hidden from the lists can
// still be chosen to write from, while one that needs a new sign-in cannot.
std::vector<ComposeAccount> MailAccounts::composeAccountSnapshot() const {
  std::vector<ComposeAccount> choices;
  for (const auto& ctx : activeContexts()) {
    choices.push_back({ctx.account.id(), ctx.account.email, accountLabel(ctx.account)});
  }
  return choices;
}

// Includes accounts that need a new sign-in, unlike the compose list, so they still appear in the
// settings.
std::vector<SettingsAccountRow> MailAccounts::settingsAccountSnapshot() const {
  std::vector<Account> accounts;
  for (const auto& ctx : sortedContexts()) accounts.push_back(ctx.account);
  return SettingsAccountRow::rows(accounts);
}

// The app-password form.

void MailAccounts::beginAddIMAPAccount(MailProviderKind kind) {
  // Runs the form from start to finish: it builds the fields, waits in the modal alert, checks the
  // input and starts the sign-in. A kind without a server preset ends here with a status line.
  const auto preset = ServerPreset::settings(kind);
  if (!preset) {
    statusLine_ = providerLabel(kind) + " isn't configured";
    needs_.refillIfShown();
    return;
  }
  const bool gmail = kind == MailProviderKind::gmailIMAP;
  // Gmail's form has a second link and so is taller. Its rows lie at y 8 to 28, 30 to 50, 56 to 80
  // and 84 to 108, within 112; the others end at 94, within 96. Moving one row means checking the
  // rest.
  auto accessory = std::make_shared<platform::View>(platform::Rect{{0, 0}, {290, gmail ? 112.0 : 96.0}});
  auto emailOwned = platform::TextField::field();
  emailOwned->setFrame({{0, gmail ? 84.0 : 70.0}, {290, 24}});
  emailOwned->setPlaceholderString("you@" + sampleDomain(kind));
  auto& email = accessory->addSubview(std::move(emailOwned));
  auto passwordOwned = platform::SecureTextField::make();
  passwordOwned->setFrame({{0, gmail ? 56.0 : 42.0}, {290, 24}});
  passwordOwned->setPlaceholderString("App Password - xxxx-xxxx-xxxx-xxxx");
  auto& password = accessory->addSubview(std::move(passwordOwned));
  std::weak_ptr<bool> alive = needs_.alive;
  auto link = [&](std::string title, platform::Rect frame, bool twoStep) {
    auto button = std::make_unique<platform::Button>(std::move(title), [this, alive, twoStep] {
      if (alive.lock()) twoStep ? openTwoStepHelp() : openIMAPHelp();
    });
    button->setBordered(false);
    button->setButtonType(platform::ButtonType::momentaryChange);
    button->setFont(platform::Font{11, platform::FontWeight::regular});
    platform::TextAttributes look;
    look.font = platform::TextFont{11};
    look.foregroundColor = platform::TextColor::catalog(platform::NamedColor::link);
    look.underlineStyle = 1;  // single
    button->setAttributedTitle(platform::AttributedString(button->title(), look));
    button->setFrame(frame);
    accessory->addSubview(std::move(button));
  };
  link(gmail ? "Generate an App Password \u2197" : "Generate an app-specific password \u2197", {{0, 8}, {290, 20}},
       false);
  if (gmail) link("Turn On 2-Step Verification \u2197", {{0, 30}, {290, 20}}, true);
  // The links read the address through the view that owns the field.
  imapHelpProvider_ = kind;
  // The shared pointer points at the field but shares ownership of the whole accessory view. The
  // member is locked before use and does not keep the form alive, so it expires with the view.
  imapHelpEmailField_ = std::shared_ptr<platform::View>(accessory, &email);

  platform::Alert alert;
  alert.style = platform::AlertStyle::informational;
  alert.messageText = IMAPFormText::title(kind);
  alert.informativeText = IMAPFormText::informative(kind);
  alert.buttons = {"Add Account", "Cancel"};
  alert.accessoryView = accessory;
  platform::SharedApplication::activateIgnoringOtherApps();
  const int pressed = alert.runModal();
  // Both members serve the help links while the form is open; with the provider reset,
  // openIMAPHelpPage does nothing. `email` and `password` stay valid below because `accessory`
  // still owns the fields.
  imapHelpProvider_.reset();
  imapHelpEmailField_.reset();
  if (pressed != 0) return;

  // Lower-casing makes the id built below the same however the address was typed, so a change of
  // case does not get past the duplicate check.
  const std::string address = TextCase::lower(TextTrim::whitespaceAndNewlines(email.stringValue()));
  std::string typed = IMAPFormText::compactPassword(password.stringValue());
  // Its text is already in `typed`, so the field is emptied before the checks below can return.
  password.setStringValue("");
  if (address.find('@') == std::string::npos || typed.empty()) {
    statusLine_ = "Enter an email and app password";
    needs_.refillIfShown();
    return;
  }
  // Must have the form that Account::id() gives, the kind's raw value, a colon and the address, or
  // the comparison finds no duplicates.
  const std::string candidate = std::string(rawValue(kind)) + ":" + address;
  for (const auto& stored : store_->accounts()) {
    // A stored account that needs a new sign-in is let through, since this same form is how the
    // app-password kinds reconnect.
    if (stored.id() == candidate && !stored.needsReauth) {
      statusLine_ = address + " is already added";
      needs_.refillIfShown();
      return;
    }
  }
  auto api = needs_.makeSignInProvider(kind, address, typed);
  if (!api) return;
  statusLine_ = "Signing in to " + providerLabel(kind) + "\u2026";
  needs_.refillIfShown();
  runIMAPSignIn(api, kind, typed);
}

// Signs in with the typed password. Success goes to adoptAccount; on failure the provider is
// signed out first, and the status line and the alert follow from that call's completion.
void MailAccounts::runIMAPSignIn(const std::shared_ptr<MailProvider>& api, MailProviderKind kind,
                                    const std::string& password) {
  std::weak_ptr<bool> alive = needs_.alive;
  const std::size_t typedCharacters = UnicodeText::characterCount(password);
  api->signIn([this, alive, api, kind, typedCharacters, password](MailResult<SignInResult> result) {
    if (!alive.lock()) return;
    if (result) return adoptAccount(api, kind, *result);
    // Copied because `result` is gone by the time the sign-out completes.
    const MailError error = result.error();
    api->signOut([this, alive, kind, error, typedCharacters, password] {
      if (!alive.lock()) return;
      std::string text;
      // The auth kind alone blames what the user typed. Other errors are told as a failed
      // connection, with the reason put in the logs.
      if (error.kind == MailError::Kind::auth) {
        statusLine_ = "Incorrect email or app password";
        text = IMAPFormText::refused(kind, typedCharacters, error.text);
        // The alert shows the start of a long reason; the log keeps all of it.
        if (ServerText::isShortened(error.text)) signInLog().notice(IMAPFormText::failureLogLine(kind, error.text, password));
      } else {
        statusLine_ = "Couldn't connect to " + providerLabel(kind) + " - try again";
        text = IMAPFormText::unreachable(kind);
        // The alert keeps its plain words; whoever looks into the logs finds the real reason.
        const std::string line = IMAPFormText::failureLogLine(kind, error.text, password);
        DodiRerDiag::line(line);
        signInLog().notice(line);
      }
      if (contexts_.empty()) state_ = State::signedOut;
      needs_.refillIfShown();
      platform::Alert alert;
      alert.style = platform::AlertStyle::warning;
      alert.messageText = "Couldn't add your " + providerLabel(kind) + " account";
      alert.informativeText = text;
      alert.buttons = {"OK"};
      platform::SharedApplication::activateIgnoringOtherApps();
      // Comes last because it blocks until the alert is closed. This object may be destroyed
      // meanwhile, so nothing after it may use a member.
      alert.runModal();
    });
  });
}

void MailAccounts::openIMAPHelp() { openIMAPHelpPage(false); }
void MailAccounts::openTwoStepHelp() { openIMAPHelpPage(true); }

void MailAccounts::openIMAPHelpPage(bool twoStep) {
  if (!imapHelpProvider_) return;
  const auto field = imapHelpEmailField_.lock();
  // The cast gives null for a form that is gone as well as for another view type; the address is
  // then empty and the page is still looked up by kind.
  const auto* email = dynamic_cast<const platform::TextField*>(field.get());
  const std::string address = email ? TextTrim::whitespaceAndNewlines(email->stringValue()) : std::string();
  const auto url = twoStep ? ServerPreset::twoStepVerificationURL(*imapHelpProvider_, address)
                           : ServerPreset::appPasswordURL(*imapHelpProvider_, address);
  if (!url) return;
  platform::Workspace::releaseSecureFieldFocus();
  platform::Workspace::open(*url);
}


// Handles a session that ended without the user asking. The account stays in contexts_ and in the
// store, marked needsReauth, so that it can be reconnected; `queued` decides whether its waiting
// sends are dropped or failed.
void MailAccounts::handleAccountSignedOut(const std::string& sub, QueuedSendsOnSignOut queued) {
  auto* ctx = find(sub);
  // Once the mark is set, a repeated report returns here, so the queued sends are not dealt with
  // twice.
  if (!ctx || ctx->account.needsReauth) return;
  needs_.closeReaderIfAccount(sub);
  ctx = find(sub);
  if (!ctx) return;
  needs_.stopPolling(sub);
  if (queued == QueuedSendsOnSignOut::drop) {
    needs_.dropOutbox(sub);
  } else {
    needs_.failOutbox(sub);
  }
  // Stopping the polling and emptying the outbox run outside code too, so the pointer is fetched
  // once more before it is written through.
  ctx = find(sub);
  if (!ctx) return;
  ctx->account.needsReauth = true;
  ctx->unreadCount = 0;
  store_->upsert(ctx->account);
  // The message is set just when no usable account remains; with another one still working, the
  // expired account shows through its mark alone.
  if (activeContexts().empty()) statusLine_ = "Session expired - sign in again";
  needs_.updateIcon();
  needs_.refillIfShown();
}

// What the other families change.

void MailAccounts::setListed(const std::string& id, std::vector<Envelope> envelopes, std::int64_t unreadCount) {
  // Results may arrive after the account was signed out; they are ignored and do not create a
  // context. The other setters below do the same.
  auto* ctx = find(id);
  if (!ctx) return;
  ctx->unreadCount = std::max<std::int64_t>(unreadCount, 0);
  ctx->envelopes = std::move(envelopes);
}

void MailAccounts::setEmail(const std::string& id, const std::string& email) {
  auto* ctx = find(id);
  if (!ctx) return;
  ctx->account.email = email;
  // The address is stored as well, so it is still there at the next bootstrap.
  store_->upsert(ctx->account);
}

void MailAccounts::setLabels(const std::string& id, std::vector<GmailLabel> labels) {
  if (auto* ctx = find(id)) ctx->labels = std::move(labels);
}

// Returns whether something changed. An unlisted message or one already in the wanted state gives
// false and leaves the count alone, so a repeated call does not count twice.
bool MailAccounts::setListedUnread(const std::string& id, const std::string& messageId, bool unread) {
  auto* ctx = find(id);
  if (!ctx) return false;
  const auto found = std::ranges::find(ctx->envelopes, messageId, &Envelope::id);
  if (found == ctx->envelopes.end() || found->isUnread == unread) return false;
  found->isUnread = unread;
  // The count moves by one and is not recounted from the list, because setListed receives it
  // separately from the envelopes. It stops at 0 if it was already too low.
  ctx->unreadCount = std::max<std::int64_t>(ctx->unreadCount + (unread ? 1 : -1), 0);
  return true;
}

// Returns the position the message had, which restoreListed takes to put it back. An empty result
// means nothing was removed, so there is nothing to restore.
std::optional<std::size_t> MailAccounts::removeListed(const std::string& id, const std::string& messageId) {
  auto* ctx = find(id);
  if (!ctx) return std::nullopt;
  auto& list = ctx->envelopes;
  const auto found = std::ranges::find(list, messageId, &Envelope::id);
  if (found == list.end()) return std::nullopt;
  if (found->isUnread && ctx->unreadCount > 0) --ctx->unreadCount;
  const auto at = static_cast<std::size_t>(found - list.begin());
  list.erase(found);
  return at;
}

void MailAccounts::restoreListed(const std::string& id, std::size_t at, const Envelope& envelope) {
  auto* ctx = find(id);
  if (!ctx) return;
  auto& list = ctx->envelopes;
  // The list may have become shorter since the removal, so the position is capped at its end:
  // position 7 in a list of 5 inserts at 5. Without the cap the iterator would lie outside the
  // list.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), envelope);
  if (envelope.isUnread) ++ctx->unreadCount;
}

void MailAccounts::markAllListedRead(const std::string& id, bool keepListed) {
  auto* ctx = find(id);
  if (!ctx) return;
  if (keepListed) {
    for (auto& envelope : ctx->envelopes) envelope.isUnread = false;
  } else {
    // Without keepListed the unread messages leave the list altogether, while those already read
    // stay. The count becomes 0 either way.
    std::erase_if(ctx->envelopes, [](const Envelope& envelope) { return envelope.isUnread; });
  }
  ctx->unreadCount = 0;
}

}  // namespace mail
