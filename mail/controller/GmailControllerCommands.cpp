#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/accounts/MailAccounts.h"
#include "mail/controller/GmailNotifier.h"
#include "platform/Popover.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"

#include <algorithm>
#include <string_view>

namespace mail {

namespace {

std::vector<GmailCommandAccount> commandAccounts(const GmailController& controller,
                                                 const std::vector<GmailController::AccountContext>& contexts) {
  std::vector<GmailCommandAccount> accounts;
  accounts.reserve(contexts.size());
  for (const auto& ctx : contexts) accounts.push_back(controller.gmailCommandAccount(ctx));
  return accounts;
}

std::optional<std::string> rest(const std::string& id, std::string_view prefix) {
  if (!id.starts_with(prefix)) return std::nullopt;
  return id.substr(prefix.size());
}

}  // namespace

RowsPanelController& GmailController::gmailCommandPanel() {
  if (commandPanelWired_) return *commandPanel_;
  commandPanelWired_ = true;
  std::weak_ptr<bool> alive = alive_;
  commandPanel_->rowsProvider = [this, alive]() -> std::vector<RowsPanelRow> {
    if (!alive.lock()) return {};
    return gmailCommandTopRows();
  };
  commandPanel_->childrenProvider = [this, alive](const RowsPanelRow& row) -> std::optional<std::vector<RowsPanelRow>> {
    if (!alive.lock()) return std::nullopt;
    return gmailCommandChildren(row);
  };
  commandPanel_->onSelect = [this, alive](const RowsPanelRow& row) {
    if (alive.lock()) dispatchGmailCommand(row);
  };
  return *commandPanel_;
}

void GmailController::toggleCommandPanel(platform::StatusButton* button) {
  if (popoverShown()) dropDown_->close();
  if (!button) return;
  gmailCommandPanel().toggle(button);
}

GmailCommandAccount GmailController::gmailCommandAccount(const AccountContext& ctx) const {
  GmailCommandAccount entry;
  entry.id = ctx.account.id();
  entry.label = accountLabel(ctx.account);
  for (const auto& label : ctx.labels) {
    if (label.type == "user" && label.name) entry.labels.push_back(*label.name);
  }
  std::ranges::sort(entry.labels);
  entry.unread = ctx.unreadCount;
  return entry;
}

std::vector<GmailController::AccountContext> GmailController::markAllReadContexts() const {
  std::vector<AccountContext> result;
  for (auto& ctx : visibleContexts()) {
    if (ctx.unreadCount > 0) result.push_back(std::move(ctx));
  }
  return result;
}

std::string GmailController::headerText() const {
  const auto visible = visibleContexts();
  const std::string total = std::to_string(totalUnread());
  if (visible.size() == 1) {
    const std::string& address = visible.front().account.email;
    return (address.empty() ? std::string("Mail") : address) + " - " + total + " unread";
  }
  return total + " unread \u00B7 " + std::to_string(visible.size()) + " accounts";
}

std::vector<RowsPanelRow> GmailController::gmailCommandTopRows() const {
  const bool signedIn = accounts_->state() == State::signedIn;
  return RowProviders::gmailCommandRows(signedIn ? GmailCommandState::signedIn : GmailCommandState::signedOut,
                                        accounts_->statusLine(), signedIn ? headerText() : std::string(),
                                        commandAccounts(*this, activeContexts()), commandAccounts(*this, sortedContexts()),
                                        notifier_.enabled(), outboxSummary(), outboxSending(), outboxFailed(),
                                        commandAccounts(*this, markAllReadContexts()));
}

std::optional<std::vector<RowsPanelRow>> GmailController::gmailCommandChildren(const RowsPanelRow& row) const {
  if (row.id == RowProviders::kGmailOpenInboxMenu) {
    return RowProviders::gmailOpenInboxChildRows(commandAccounts(*this, activeContexts()));
  }
  if (row.id == RowProviders::kGmailSignOutMenu) {
    return RowProviders::gmailSignOutChildRows(commandAccounts(*this, sortedContexts()));
  }
  if (row.id == RowProviders::kGmailMarkAllReadMenu) {
    return RowProviders::gmailMarkAllReadChildRows(commandAccounts(*this, markAllReadContexts()));
  }
  if (row.id == RowProviders::kGmailLabelsMenu) {
    return RowProviders::gmailLabelsChildRows(commandAccounts(*this, activeContexts()));
  }
  if (auto id = rest(row.id, RowProviders::kGmailLabelsAccountPrefix)) {
    const auto found = accounts_->contexts().find(*id);
    // An account without a context shows the same "No Labels" row as one without labels.
    GmailCommandAccount entry;
    if (found != accounts_->contexts().end()) entry = gmailCommandAccount(found->second);
    return RowProviders::gmailLabelRows(entry);
  }
  return std::nullopt;
}

void GmailController::dispatchGmailCommand(const RowsPanelRow& row) {
  if (row.kind.kind == RowsPanelRowKind::Case::quit) {
    platform::SharedApplication::terminate();
    return;
  }
  const std::string& id = row.id;
  if (id == "gmail.signin" || id == "gmail.addaccount") return addAccount();
  if (id == "gmail.compose") return openCompose();
  if (id == "gmail.refresh") return refreshNow();
  if (id == "gmail.notifications") return notifier_.setEnabled(!notifier_.enabled());
  if (id == "gmail.openinbox") return openInbox();
  if (id == "gmail.signout") return signOutPrimary();
  if (id == "gmail.outbox.retrySending") return retryOutboxNow();
  if (id == "gmail.outbox.retryFailed") return retryFailedSends();
  if (id == "gmail.outbox.discardFailed") return discardFailedSends();
  if (id == RowProviders::kGmailMarkAllReadAll) {
    std::vector<std::string> ids;
    for (const auto& ctx : markAllReadContexts()) ids.push_back(ctx.account.id());
    return markAllRead(ids);
  }
  if (auto account = rest(id, RowProviders::kGmailOpenInboxPrefix)) {
    const auto found = accounts_->contexts().find(*account);
    const auto kind = found != accounts_->contexts().end() ? found->second.account.provider : MailProviderKind::gmail;
    return openURL(messageWebURL(std::nullopt, kind));
  }
  if (auto account = rest(id, RowProviders::kGmailSignOutPrefix)) return signOut(*account);
  if (auto account = rest(id, RowProviders::kGmailMarkAllReadPrefix)) return markAllRead({*account});
  if (auto label = rest(id, RowProviders::kGmailLabelPrefix)) {
    // Exactly one separator: an account id and a label name, neither holding another NUL.
    const auto split = label->find('\0');
    if (split == std::string::npos || label->find('\0', split + 1) != std::string::npos) return;
    const std::string account = label->substr(0, split);
    const std::string name = label->substr(split + 1);
    const auto found = accounts_->contexts().find(account);
    const auto kind = found != accounts_->contexts().end() ? found->second.account.provider : MailProviderKind::gmail;
    openURL(labelWebURL(name, kind));
  }
}

}  // namespace mail
