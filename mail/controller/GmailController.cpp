#include "mail/controller/GmailController.h"

#include "app/AppSettings.h"
#include "app/NotificationPermissionAsk.h"
#include "app/RowsPanelController.h"
#include "mail/auth/TokenStore.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/dropdown/MailSearchSession.h"
#include "mail/controller/dropdown/MarkAllReadSweeps.h"
#include "mail/controller/icon/MailStatusIcon.h"
#include "mail/controller/polling/MailPolling.h"
#include "mail/controller/reader/MailReading.h"
#include "mail/controller/send/MailSending.h"
#include "mail/gmail/GmailAPI.h"
#include "mail/graph/GraphMailAPI.h"
#include "mail/imap/IMAPMailProvider.h"
#include "mail/model/MailboxWatch.h"
#include "mail/model/MailProvider.h"
#include "mail/windows/dropdown/AttachmentPeekPanel.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "mail/windows/reader/GmailReadView.h"
#include "mail/windows/undo-send/UndoSendPopover.h"
#include "platform/NotificationCenter.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "platform/Window.h"

#include <algorithm>
#include <string>

namespace mail {

namespace {

constexpr const char* kGmailService = "com.ovtek.Tarnfold.gmail";

}  // namespace

GmailController::GmailController(GmailNotifier& notifier, WindowCoordinator& windowCoordinator,
                                 ProviderFactory makeProvider)
    : notifier_(notifier),
      windows_(windowCoordinator),
      popover_(std::make_unique<platform::Popover>()),
      store_(std::make_unique<AccountStore>()),
      commandPanel_(std::make_unique<RowsPanelController>()) {
  sending_ = makeSending();
  polling_ = makePolling();
  reading_ = makeReading();
  makeProvider_ = makeProvider ? std::move(makeProvider)
                               : [this](const Account& account) { return makeConfiguredProvider(account); };
  makeSignInProvider = [](MailProviderKind kind, const std::string& address, const std::string& password) {
    return std::shared_ptr<MailProvider>(IMAPMailProvider::make(kind, address, password));
  };
  statusIcon_ = makeStatusIcon();
  config_ = GmailConfig::load();
  outlookConfig_ = OutlookConfig::load();
  // It closes only when the controller closes it.
  popover_->setBehavior(platform::PopoverBehavior::applicationDefined);
  installDropDown();
  search_ = makeSearch();
  markAllRead_ = makeMarkAllRead();

  std::weak_ptr<bool> alive = alive_;
  auto& settings = AppSettings::shared();
  settings.onChange = [this, alive] {
    if (alive.lock()) applySettings();
  };
  settings.onMailAccountVisibilityChange = [this, alive] {
    if (alive.lock()) onMailAccountVisibilityChange();
  };

  statusIcon_->wireButton();

  bootstrap();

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

  if (state_ == State::signedIn) {
    if (notifier_.hasBundle() && notifier_.enabled()) NotificationPermissionAsk::requestIfNeeded();
    restaggerPollers();
    for (const auto& ctx : activeContexts()) initialLoad(ctx.account.id());
  }
  polling_->observeSleepWake();
}

GmailController::~GmailController() { tearDown(); }

void GmailController::bootstrap() {
  if (config_ && store_->accounts().empty() && TokenStore::get(kGmailService, "primary")) {
    store_->upsert(Account{"primary", "", MailProviderKind::gmail, false});
  }
  for (const auto& account : store_->accounts()) {
    auto api = makeProvider(account);
    if (!api) continue;
    AccountContext ctx;
    ctx.account = account;
    ctx.api = std::move(api);
    contexts_[account.id()] = std::move(ctx);
  }
  state_ = contexts_.empty() ? State::signedOut : State::signedIn;
}

std::shared_ptr<MailProvider> GmailController::makeProvider(const Account& account) const {
  return makeProvider_(account);
}

std::shared_ptr<MailProvider> GmailController::makeConfiguredProvider(const Account& account) const {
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

std::shared_ptr<MailProvider> GmailController::makePendingProvider(MailProviderKind kind) const {
  if (kind == MailProviderKind::gmail && config_) {
    return std::make_shared<GmailAPI>(*config_, kGmailService, "", "", "gmail");
  }
  if (kind == MailProviderKind::outlook && outlookConfig_) {
    return std::make_shared<GraphMailAPI>(*outlookConfig_, GraphMailAPI::kCredentialService, "", "",
                                          GraphMailAPI::kIdPrefix);
  }
  return nullptr;
}

std::vector<GmailController::AccountContext> GmailController::sortedContexts() const {
  std::vector<AccountContext> sorted;
  for (const auto& [id, ctx] : contexts_) sorted.push_back(ctx);
  std::ranges::stable_sort(sorted, [](const AccountContext& a, const AccountContext& b) {
    if (a.account.email != b.account.email) return a.account.email < b.account.email;
    return a.account.id() < b.account.id();
  });
  return sorted;
}

std::vector<GmailController::AccountContext> GmailController::activeContexts() const {
  auto list = sortedContexts();
  std::erase_if(list, [](const AccountContext& ctx) { return ctx.account.needsReauth; });
  return list;
}

std::vector<GmailController::AccountContext> GmailController::visibleContexts() const {
  auto list = activeContexts();
  const auto hidden = AppSettings::shared().hiddenMailAccounts();
  std::erase_if(list, [&](const AccountContext& ctx) { return hidden.contains(ctx.account.id()); });
  return list;
}

std::vector<GmailController::AccountContext> GmailController::folderContexts() const {
  const auto visible = visibleContexts();
  const auto hidden = AppSettings::shared().dropdownHiddenMailAccounts();
  if (hidden.empty()) return visible;
  auto shown = visible;
  std::erase_if(shown, [&](const AccountContext& ctx) { return hidden.contains(ctx.account.id()); });
  // A lone account is always shown: hiding it would leave an empty drop-down.
  if (shown.empty() && visible.size() == 1) return visible;
  return shown;
}

MailProviderKind GmailController::provider(const std::optional<std::string>& accountId) const {
  if (accountId) {
    if (auto it = contexts_.find(*accountId); it != contexts_.end()) return it->second.account.provider;
    if (accountId->find(':') == std::string::npos) {
      if (auto it = contexts_.find("gmail:" + *accountId); it != contexts_.end()) return it->second.account.provider;
    }
  }
  const auto sorted = sortedContexts();
  return sorted.empty() ? MailProviderKind::gmail : sorted.front().account.provider;
}

GmailController::AccountContext* GmailController::context(const std::string& sub) {
  auto it = contexts_.find(sub);
  return it == contexts_.end() ? nullptr : &it->second;
}

void GmailController::applySettings() {
  updateIcon();
  if (state_ != State::signedIn) return;
  restaggerPollers();
  polling_->refreshEligible();
}

void GmailController::tearDown() {
  polling_->stopAccounts();
  if (popover_ && popover_->isShown()) popover_->close();
  // The close reaches the delegate only after the controller stopped listening.
  if (popover_) removePopoverWatchers();
  sending_->hideUndoPopover();
  sending_->stopOutboxTimer();
  if (commandPanel_ && commandPanel_->shown) commandPanel_->close(false);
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
