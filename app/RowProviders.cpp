/*
 * Turns plain state passed in by the caller into the ordered rows of the command panels and their
 * submenus. Nothing is remembered between calls, so a changed state needs a new list. Each command
 * row carries an id, and where a row stands for one item, account or label, the id is a fixed
 * prefix followed by that target's key. Top-level lists offer submenu rows, and the child
 * functions build what those submenus contain.
 */
#include "app/RowProviders.h"

#include <numeric>
#include <utility>

namespace {

// Both `action` and `submenu` are built here. The subtitle and check mark are not parameters, so
// callers that need them set them on the returned row.
RowsPanelRow row(std::string id, std::string title, std::optional<std::string> iconKey, RowsPanelRowKind kind) {
  RowsPanelRow made{std::move(id), std::move(title), std::move(iconKey)};
  made.kind = std::move(kind);
  return made;
}

RowsPanelRow action(std::string id, std::string title, std::optional<std::string> iconKey) {
  return row(std::move(id), std::move(title), std::move(iconKey), RowsPanelRowKind::action());
}

RowsPanelRow submenu(std::string id, std::string title, std::optional<std::string> iconKey) {
  return row(std::move(id), std::move(title), std::move(iconKey), RowsPanelRowKind::submenu());
}

// One row that either acts on the single account directly or opens the list of several.
RowsPanelRow oneOrMenu(std::size_t count, const std::string& menuId, std::string singleId, std::string title,
                       std::string iconKey) {
  // Zero counts as one here and gives the direct action, so a caller that wants no row for an
  // empty list must test for that itself.
  if (count > 1) return submenu(menuId, std::move(title), std::move(iconKey));
  return action(std::move(singleId), std::move(title), std::move(iconKey));
}

// The whole panel of notes, apps and folders, which differ only in the id of the settings row.
std::vector<RowsPanelRow> settingsSeparatorQuit(std::string id) {
  return {action(std::move(id), "Settings…", "gearshape"), RowsPanelRow::separator(), RowsPanelRow::quit()};
}

}  // namespace

namespace RowProviders {

// Two features with an update check give six rows: the two, a separator, settings, the update
// check and quit. No features and no update check give just settings and quit.
std::vector<RowsPanelRow> hubPanelRows(const std::vector<HubFeatureRow>& features, bool hasCheckForUpdates) {
  std::vector<RowsPanelRow> rows;
  for (const HubFeatureRow& feature : features) rows.push_back(action(feature.id, feature.title, feature.iconKey));
  // Left out when there are no features, so the panel never opens with a separator.
  if (!features.empty()) rows.push_back(RowsPanelRow::separator());
  rows.push_back(RowsPanelRow::settings());
  if (hasCheckForUpdates) rows.push_back(RowsPanelRow::checkForUpdates());
  rows.push_back(RowsPanelRow::quit());
  return rows;
}

std::vector<RowsPanelRow> chevronPanelRows(bool axTrusted, const std::vector<ChevronMenuItem>& curated, bool mac27,
                                           bool tight) {
  // Without the permission the other arguments are ignored, and the panel offers only the way to
  // grant it and quit.
  if (!axTrusted) {
    return {RowsPanelRow::placeholder("Accessibility Permission Needed"),
            action("chevron.openax", "Open Accessibility Settings…", "accessibility"), RowsPanelRow::separator(),
            RowsPanelRow::quit()};
  }
  std::vector<RowsPanelRow> rows;
  // The id is the same under every title below, so the wording can vary without touching whatever
  // handles the command.
  RowsPanelRow hide = action("chevron.hideleft", "Hide Left Of │", "arrow.left.to.line");
  // `tight` matters only together with `mac27`; on its own it leaves the row as made above.
  if (mac27 && tight) {
    hide.title = "Hide Icons";
    hide.subtitle = "Also tightens the spacing";
  } else if (mac27) {
    hide.title = "Hide Icons Left Of Quorvel";
  }
  rows.push_back(std::move(hide));
  // Goes with the title that mentions the │ mark, so both disappear under `mac27`.
  if (!mac27) rows.push_back(RowsPanelRow::placeholder("⌘-drag left of │"));
  rows.push_back(RowsPanelRow::separator());
  for (const ChevronMenuItem& item : curated) rows.push_back(action(kChevronOpenPrefix + item.key, item.title, std::nullopt));
  // Keeps the section from being empty between its two separators.
  if (curated.empty()) rows.push_back(RowsPanelRow::placeholder("Nothing Hidden Yet"));
  rows.push_back(RowsPanelRow::separator());
  rows.push_back(submenu(kChevronAddToListMenu, "Add To List", "plus.circle"));
  rows.push_back(action("chevron.showall", "Show All Icons", "eye"));
  rows.push_back(action("chevron.settings", "Settings…", "gearshape"));
  rows.push_back(RowsPanelRow::separator());
  rows.push_back(RowsPanelRow::quit());
  return rows;
}

// Lists members and non-members alike, with the check mark telling them apart, so one row serves
// for both adding and removing.
std::vector<RowsPanelRow> chevronAddToListChildRows(const std::vector<ChevronMenuItem>& items) {
  if (items.empty()) return {RowsPanelRow::placeholder("No Menu-Bar Items Detected")};
  std::vector<RowsPanelRow> rows;
  for (const ChevronMenuItem& item : items) {
    RowsPanelRow toggle = action(kChevronTogglePrefix + item.key, item.title, std::nullopt);
    toggle.isChecked = item.isMember;
    rows.push_back(std::move(toggle));
  }
  return rows;
}

std::vector<RowsPanelRow> gmailCommandRows(GmailCommandState state, const std::optional<std::string>& statusLine,
                                           const std::string& header,
                                           const std::vector<GmailCommandAccount>& inboxAccounts,
                                           const std::vector<GmailCommandAccount>& signOutAccounts,
                                           bool notificationsOn, const std::optional<std::string>& outboxSummary,
                                           int outboxSending, int outboxFailed,
                                           const std::vector<GmailCommandAccount>& markAllReadAccounts) {
  // Signed out, only the status line is used and every account, outbox and notification argument
  // is ignored. Any other state gets the full list below, which does not show the status line.
  if (state == GmailCommandState::signedOut) {
    std::vector<RowsPanelRow> rows;
    if (statusLine) rows.push_back(RowsPanelRow::placeholder(*statusLine));
    rows.push_back(action("gmail.signin", "Sign In…", "person.crop.circle.badge.plus"));
    rows.push_back(RowsPanelRow::separator());
    rows.push_back(RowsPanelRow::quit());
    return rows;
  }

  std::vector<RowsPanelRow> rows{RowsPanelRow::placeholder(header), RowsPanelRow::separator()};
  // With at most one account the id names no account; with more, the submenu's rows carry the
  // account ids.
  rows.push_back(oneOrMenu(inboxAccounts.size(), kGmailOpenInboxMenu, "gmail.openinbox", "Open Inbox", "tray"));
  rows.push_back(action("gmail.compose", "Compose", "square.and.pencil"));
  rows.push_back(submenu(kGmailLabelsMenu, "Labels", "tag"));
  rows.push_back(action("gmail.refresh", "Refresh Now", "arrow.clockwise"));
  // The test also guards `front()`, which is undefined on an empty vector. Unlike the inbox and
  // sign-out rows, the single row here carries the account's id, the same id its submenu row would
  // have.
  if (!markAllReadAccounts.empty()) {
    rows.push_back(oneOrMenu(markAllReadAccounts.size(), kGmailMarkAllReadMenu,
                             kGmailMarkAllReadPrefix + markAllReadAccounts.front().id, "Mark All As Read",
                             "envelope.open"));
  }
  RowsPanelRow notifications = action("gmail.notifications", "New-Mail Notifications", "bell");
  notifications.isChecked = notificationsOn;
  rows.push_back(std::move(notifications));
  // The summary decides whether the section appears at all; without it the two counts are ignored.
  // With a summary, 0 sending and 2 failed, the section holds a separator, the summary, and the
  // retry and discard rows for failed sends.
  if (outboxSummary) {
    rows.push_back(RowsPanelRow::separator());
    rows.push_back(RowsPanelRow::placeholder("Outbox: " + *outboxSummary));
    if (outboxSending > 0) rows.push_back(action("gmail.outbox.retrySending", "Retry Sending Now", "paperplane"));
    if (outboxFailed > 0) {
      rows.push_back(action("gmail.outbox.retryFailed", "Retry Failed Sends", "arrow.clockwise"));
      rows.push_back(action("gmail.outbox.discardFailed", "Discard Failed Sends", "trash"));
    }
  }
  rows.push_back(RowsPanelRow::separator());
  rows.push_back(action("gmail.addaccount", "Add Account…", "person.crop.circle.badge.plus"));
  rows.push_back(oneOrMenu(signOutAccounts.size(), kGmailSignOutMenu, "gmail.signout", "Sign Out",
                           "rectangle.portrait.and.arrow.right"));
  rows.push_back(RowsPanelRow::separator());
  rows.push_back(RowsPanelRow::quit());
  return rows;
}

// The contents of the submenu offered for several accounts, in the order given; an empty list
// gives no rows and no placeholder.
std::vector<RowsPanelRow> gmailOpenInboxChildRows(const std::vector<GmailCommandAccount>& accounts) {
  std::vector<RowsPanelRow> rows;
  for (const auto& account : accounts) rows.push_back(action(kGmailOpenInboxPrefix + account.id, account.label, "tray"));
  return rows;
}

std::vector<RowsPanelRow> gmailSignOutChildRows(const std::vector<GmailCommandAccount>& accounts) {
  std::vector<RowsPanelRow> rows;
  for (const auto& account : accounts) {
    rows.push_back(action(kGmailSignOutPrefix + account.id, account.label, "rectangle.portrait.and.arrow.right"));
  }
  return rows;
}

std::vector<RowsPanelRow> gmailMarkAllReadChildRows(const std::vector<GmailCommandAccount>& accounts) {
  // The type of the initial value is the type of the sum, so a plain 0 would add up in int.
  // Accounts with 3 and 5 unread give "All Accounts · 8", followed by one row each with 3 and 5.
  const std::int64_t total = std::accumulate(accounts.begin(), accounts.end(), std::int64_t{0},
                                             [](std::int64_t sum, const GmailCommandAccount& account) {
                                               return sum + account.unread;
                                             });
  std::vector<RowsPanelRow> rows{action(kGmailMarkAllReadAll, "All Accounts · " + std::to_string(total), "envelope.open")};
  for (const auto& account : accounts) {
    rows.push_back(action(kGmailMarkAllReadPrefix + account.id, account.label + " · " + std::to_string(account.unread),
                          "envelope.open"));
  }
  return rows;
}

std::vector<RowsPanelRow> gmailLabelsChildRows(const std::vector<GmailCommandAccount>& accounts) {
  if (accounts.empty()) return {RowsPanelRow::placeholder("No Labels")};
  // A single account skips the account level and shows its labels at once; several accounts each
  // get a submenu, whose rows come from `gmailLabelRows`.
  if (accounts.size() == 1) return gmailLabelRows(accounts.front());
  std::vector<RowsPanelRow> rows;
  for (const auto& account : accounts) rows.push_back(submenu(kGmailLabelsAccountPrefix + account.id, account.label, "tag"));
  return rows;
}

std::string gmailLabelRowId(const std::string& accountId, const std::string& label) {
  std::string id = kGmailLabelPrefix + accountId;
  // The NUL keeps account and label apart: "a" with "bc" and "ab" with "c" would otherwise give
  // the same id. It is pushed as a character because appending "\0" as a C string adds nothing.
  // Code that reads the id must use its full length, since `c_str()` treated as a C string ends at
  // the account.
  id.push_back('\0');
  id += label;
  return id;
}

std::vector<RowsPanelRow> gmailLabelRows(const GmailCommandAccount& account) {
  // Covers an account without labels, whether it is the only one or was opened from the list of
  // accounts.
  if (account.labels.empty()) return {RowsPanelRow::placeholder("No Labels")};
  std::vector<RowsPanelRow> rows;
  for (const auto& label : account.labels) rows.push_back(action(gmailLabelRowId(account.id, label), label, "tag"));
  return rows;
}

// A fixed list that depends on no state, so the clear command is offered even when the history is
// empty.
std::vector<RowsPanelRow> clipboardCommandRows() {
  return {action("clipboard.clear", "Clear History", "trash"),
          action("clipboard.settings", "Clipboard Settings…", "gearshape"), RowsPanelRow::separator(),
          RowsPanelRow::quit()};
}

std::vector<RowsPanelRow> notesCommandRows() { return settingsSeparatorQuit("notes.settings"); }

std::vector<RowsPanelRow> usageCommandRows() {
  return {action("usage.refresh", "Refresh Now", "arrow.clockwise"), action("usage.history", "Usage History…", "clock"),
          action("usage.settings", "Usage Settings…", "gearshape"), RowsPanelRow::separator(), RowsPanelRow::quit()};
}

std::vector<RowsPanelRow> appsCommandRows() { return settingsSeparatorQuit("apps.settings"); }

std::vector<RowsPanelRow> foldersCommandRows() { return settingsSeparatorQuit("folders.settings"); }

}  // namespace RowProviders
