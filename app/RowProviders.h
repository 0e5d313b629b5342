#pragma once

#include "app/RowsPanelRow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One feature row of the hub, in hub order.
struct HubFeatureRow {
  std::string id;
  std::string title;
  std::optional<std::string> iconKey;
};

// A mail account as the mail drop-down lists it.
struct GmailCommandAccount {
  std::string id;                   // the account's identity
  std::string label;                // the name the user sees
  std::vector<std::string> labels;  // label names in the owner's order
  std::int64_t unread = 0;
};

// A menu-bar item the chevron's drop-down offers.
struct ChevronMenuItem {
  std::string key;  // the item's identity in the hidden-icon lists
  std::string title;
  bool isMember = false;  // on the user's list
};

enum class GmailCommandState { signedOut, signedIn };

// The rows of every drop-down, top to bottom: pure functions of what their owner knows. Owners
// call them whenever the panel asks and dispatch a picked row by its id or kind.
namespace RowProviders {

inline constexpr const char* kChevronOpenPrefix = "chevron.open.";
inline constexpr const char* kChevronTogglePrefix = "chevron.toggle.";
inline constexpr const char* kChevronAddToListMenu = "chevron.addtolist.menu";
inline constexpr const char* kGmailOpenInboxMenu = "gmail.openinbox.menu";
inline constexpr const char* kGmailOpenInboxPrefix = "gmail.openinbox.";
inline constexpr const char* kGmailSignOutMenu = "gmail.signout.menu";
inline constexpr const char* kGmailSignOutPrefix = "gmail.signout.";
inline constexpr const char* kGmailMarkAllReadMenu = "gmail.markallread.menu";
inline constexpr const char* kGmailMarkAllReadPrefix = "gmail.markallread.";
inline constexpr const char* kGmailMarkAllReadAll = "gmail.markallread.all";
inline constexpr const char* kGmailLabelsMenu = "gmail.labels.menu";
inline constexpr const char* kGmailLabelsAccountPrefix = "gmail.labels.acct.";
inline constexpr const char* kGmailLabelPrefix = "gmail.label.";

std::vector<RowsPanelRow> hubPanelRows(const std::vector<HubFeatureRow>& features, bool hasCheckForUpdates);

std::vector<RowsPanelRow> chevronPanelRows(bool axTrusted, const std::vector<ChevronMenuItem>& curated, bool mac27,
                                           bool tight);
std::vector<RowsPanelRow> chevronAddToListChildRows(const std::vector<ChevronMenuItem>& items);

std::vector<RowsPanelRow> gmailCommandRows(GmailCommandState state, const std::optional<std::string>& statusLine,
                                           const std::string& header,
                                           const std::vector<GmailCommandAccount>& inboxAccounts,
                                           const std::vector<GmailCommandAccount>& signOutAccounts,
                                           bool notificationsOn, const std::optional<std::string>& outboxSummary,
                                           int outboxSending, int outboxFailed,
                                           const std::vector<GmailCommandAccount>& markAllReadAccounts);
std::vector<RowsPanelRow> gmailOpenInboxChildRows(const std::vector<GmailCommandAccount>& accounts);
std::vector<RowsPanelRow> gmailSignOutChildRows(const std::vector<GmailCommandAccount>& accounts);
std::vector<RowsPanelRow> gmailMarkAllReadChildRows(const std::vector<GmailCommandAccount>& accounts);
std::vector<RowsPanelRow> gmailLabelsChildRows(const std::vector<GmailCommandAccount>& accounts);
std::vector<RowsPanelRow> gmailLabelRows(const GmailCommandAccount& account);
// The id of a label row: the prefix, the account id, one NUL character, the label name.
std::string gmailLabelRowId(const std::string& accountId, const std::string& label);

std::vector<RowsPanelRow> clipboardCommandRows();
std::vector<RowsPanelRow> notesCommandRows();
std::vector<RowsPanelRow> usageCommandRows();
std::vector<RowsPanelRow> appsCommandRows();
std::vector<RowsPanelRow> foldersCommandRows();

}  // namespace RowProviders
