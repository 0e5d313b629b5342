/*
 * Fills the mail command panel with rows and carries out the row that is picked. gmailCommandPanel
 * connects the panel to this object on first use: one callback gives the top rows, one the
 * children of a row, and one takes the selection. Rows are built from the current accounts,
 * notifier and outbox at each request, so no copy here can go stale. A row's id is all that links
 * it to its command, so the ids and prefixes tested here must match those that RowProviders gives
 * out.
 */
#include "mail/controller/commands/MailCommandPanel.h"

#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/MailWebLinks.h"
#include "mail/controller/accounts/MailAccounts.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"

#include <algorithm>
#include <string_view>

namespace mail {

namespace {

// What follows the prefix, or nothing when the id does not start with it. With prefix "x." the id
// "x.42" gives "42", and "x." alone gives an empty string, which still counts as a match.
std::optional<std::string> rest(const std::string& id, std::string_view prefix) {
  if (!id.starts_with(prefix)) return std::nullopt;
  return id.substr(prefix.size());
}

}  // namespace

// The panel exists from here on but has no callbacks until gmailCommandPanel is first called.
MailCommandPanel::MailCommandPanel(Needs needs)
    : needs_(std::move(needs)), commandPanel_(std::make_unique<RowsPanelController>()) {}

MailCommandPanel::~MailCommandPanel() = default;

std::vector<GmailCommandAccount> MailCommandPanel::commandAccounts(const std::vector<MailAccountContext>& contexts) const {
  std::vector<GmailCommandAccount> accounts;
  accounts.reserve(contexts.size());
  for (const auto& ctx : contexts) accounts.push_back(gmailCommandAccount(ctx));
  return accounts;
}

void MailCommandPanel::forgetDismissal() { commandPanel_->dismissGuard.record.reset(); }

// Uses the panel directly instead of through gmailCommandPanel, so tearing down never wires a
// panel that was not used.
void MailCommandPanel::closeForTearDown() {
  if (commandPanel_ && commandPanel_->shown) commandPanel_->close(false);
}

// Wires the callbacks once and hands back the same panel on later calls. Each callback captures
// this object, so it tests `alive` first; after teardown there are no rows, no children and no
// command.
RowsPanelController& MailCommandPanel::gmailCommandPanel() {
  if (commandPanelWired_) return *commandPanel_;
  commandPanelWired_ = true;
  std::weak_ptr<bool> alive = needs_.alive;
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

// The drop-down closes even when there is no button to open the panel under.
void MailCommandPanel::toggleCommandPanel(platform::StatusButton* button) {
  needs_.closeDropDownIfShown();
  if (!button) return;
  gmailCommandPanel().toggle(button);
}

GmailCommandAccount MailCommandPanel::gmailCommandAccount(const MailAccountContext& ctx) const {
  GmailCommandAccount entry;
  entry.id = ctx.account.id();
  entry.label = needs_.accounts.accountLabel(ctx.account);
  for (const auto& label : ctx.labels) {
    // Only named labels of type "user" are offered; the rest are left out.
    if (label.type == "user" && label.name) entry.labels.push_back(*label.name);
  }
  // Plain string order, in which capitals come before small letters: "Zoo" stands before "apple".
  std::ranges::sort(entry.labels);
  entry.unread = ctx.unreadCount;
  return entry;
}

std::vector<MailAccountContext> MailCommandPanel::markAllReadContexts() const {
  std::vector<MailAccountContext> result;
  // visibleContexts returns its own vector, so moving contexts out of it leaves the accounts'
  // contexts intact.
  for (auto& ctx : needs_.accounts.visibleContexts()) {
    if (ctx.unreadCount > 0) result.push_back(std::move(ctx));
  }
  return result;
}

std::string MailCommandPanel::headerText() const {
  const auto visible = needs_.accounts.visibleContexts();
  const std::string total = std::to_string(needs_.accounts.totalUnread());
  // One visible account without an address and with 3 unread gives "Mail - 3 unread". Any other
  // number of accounts, zero included, gives the total and the account count, as in "5 unread · 2
  // accounts".
  if (visible.size() == 1) {
    const std::string& address = visible.front().account.email;
    return (address.empty() ? std::string("Mail") : address) + " - " + total + " unread";
  }
  return total + " unread \u00B7 " + std::to_string(visible.size()) + " accounts";
}

// Signed out, the header text is empty. The active, sorted and mark-all-read account lists passed
// here are the ones gmailCommandChildren uses for its submenus, so a change to one place needs the
// same change in the other.
std::vector<RowsPanelRow> MailCommandPanel::gmailCommandTopRows() const {
  const bool signedIn = needs_.accounts.state() == MailSignInState::signedIn;
  return RowProviders::gmailCommandRows(signedIn ? GmailCommandState::signedIn : GmailCommandState::signedOut,
                                        needs_.accounts.statusLine(), signedIn ? headerText() : std::string(),
                                        commandAccounts(needs_.accounts.activeContexts()), commandAccounts(needs_.accounts.sortedContexts()),
                                        needs_.notifier.enabled(), needs_.outboxSummary(), needs_.outboxSending(), needs_.outboxFailed(),
                                        commandAccounts(markAllReadContexts()));
}

// Sign-out lists every context sortedContexts gives, while the inbox and label menus use the
// active ones. A row that matches no menu has no children, told by nullopt and not by an empty
// list.
std::optional<std::vector<RowsPanelRow>> MailCommandPanel::gmailCommandChildren(const RowsPanelRow& row) const {
  if (row.id == RowProviders::kGmailOpenInboxMenu) {
    return RowProviders::gmailOpenInboxChildRows(commandAccounts(needs_.accounts.activeContexts()));
  }
  if (row.id == RowProviders::kGmailSignOutMenu) {
    return RowProviders::gmailSignOutChildRows(commandAccounts(needs_.accounts.sortedContexts()));
  }
  if (row.id == RowProviders::kGmailMarkAllReadMenu) {
    return RowProviders::gmailMarkAllReadChildRows(commandAccounts(markAllReadContexts()));
  }
  if (row.id == RowProviders::kGmailLabelsMenu) {
    return RowProviders::gmailLabelsChildRows(commandAccounts(needs_.accounts.activeContexts()));
  }
  if (auto id = rest(row.id, RowProviders::kGmailLabelsAccountPrefix)) {
    const auto found = needs_.accounts.contexts().find(*id);
    // An account without a context shows the same "No Labels" row as one without labels.
    GmailCommandAccount entry;
    if (found != needs_.accounts.contexts().end()) entry = gmailCommandAccount(found->second);
    return RowProviders::gmailLabelRows(entry);
  }
  return std::nullopt;
}

// Fixed ids are compared first, then prefixes that carry an account id. An id that matches nothing
// does nothing.
void MailCommandPanel::dispatchGmailCommand(const RowsPanelRow& row) {
  if (row.kind.kind == RowsPanelRowKind::Case::quit) {
    platform::SharedApplication::terminate();
    return;
  }
  const std::string& id = row.id;
  if (id == "gmail.signin" || id == "gmail.addaccount") return needs_.accounts.addAccount();
  if (id == "gmail.compose") return needs_.openCompose();
  if (id == "gmail.refresh") return needs_.refreshNow();
  if (id == "gmail.notifications") return needs_.notifier.setEnabled(!needs_.notifier.enabled());
  if (id == "gmail.openinbox") return needs_.openInbox();
  if (id == "gmail.signout") return needs_.accounts.signOutPrimary();
  if (id == "gmail.outbox.retrySending") return needs_.retryOutboxNow();
  if (id == "gmail.outbox.retryFailed") return needs_.retryFailedSends();
  if (id == "gmail.outbox.discardFailed") return needs_.discardFailedSends();
  // The exact id is tested before the per-account prefix further down, so it can't be read as an
  // account. The accounts are gathered again now, which leaves out those whose unread count has
  // reached zero since the row was built.
  if (id == RowProviders::kGmailMarkAllReadAll) {
    std::vector<std::string> ids;
    for (const auto& ctx : markAllReadContexts()) ids.push_back(ctx.account.id());
    return needs_.markAllRead(ids);
  }
  if (auto account = rest(id, RowProviders::kGmailOpenInboxPrefix)) {
    // The account is looked up only for its provider kind, which picks the web link. One that has
    // lost its context since the row was built falls back to Gmail.
    const auto found = needs_.accounts.contexts().find(*account);
    const auto kind = found != needs_.accounts.contexts().end() ? found->second.account.provider : MailProviderKind::gmail;
    return needs_.openURL(MailWebLinks::message(std::nullopt, kind));
  }
  if (auto account = rest(id, RowProviders::kGmailSignOutPrefix)) return needs_.accounts.signOut(*account);
  if (auto account = rest(id, RowProviders::kGmailMarkAllReadPrefix)) return needs_.markAllRead({*account});
  if (auto label = rest(id, RowProviders::kGmailLabelPrefix)) {
    // Exactly one separator: an account id and a label name, neither holding another NUL.
    const auto split = label->find('\0');
    if (split == std::string::npos || label->find('\0', split + 1) != std::string::npos) return;
    // For "acc1", NUL, "Work" the split is 4, which gives the account "acc1" and the label "Work".
    // An id with no NUL, or with two, has already been dropped above.
    const std::string account = label->substr(0, split);
    const std::string name = label->substr(split + 1);
    const auto found = needs_.accounts.contexts().find(account);
    const auto kind = found != needs_.accounts.contexts().end() ? found->second.account.provider : MailProviderKind::gmail;
    needs_.openURL(MailWebLinks::label(name, kind));
  }
}

}  // namespace mail
