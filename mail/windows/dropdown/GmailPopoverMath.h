#pragma once

#include "mail/model/Envelope.h"
#include "mail/windows/dropdown/AccountFilterItem.h"
#include "platform/Time.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace mail {

// One account's group in the drop-down's list.
struct AccountGroup {
  std::string id;
  std::string label;
  std::int64_t unread = 0;
  bool expanded = false;
  friend bool operator==(const AccountGroup&, const AccountGroup&) = default;
};

// A row of the drop-down's list: an account header or a message.
using DisplayRow = std::variant<AccountGroup, Envelope>;

// The sizes and choices of the mail drop-down that need no views.
namespace GmailPopoverMath {

inline constexpr double kWidth = 440;
inline constexpr double kRowHeight = 50;
inline constexpr double kChromeHeight = 228;
inline constexpr double kMaxTableHeight = 440;
inline constexpr double kReconnectRowHeight = 24;
inline constexpr double kPromptHeight = 170;

// The drop-down's height for `rows` rows of 50 pt, the table's top inset (used for the bottom
// too) and the reconnect rows, within the room its screen leaves.
double popoverHeight(int rows, double firstRowTop, int reconnectRows, std::optional<double> contentRoom);

// The account pop-up's title: the selected item's, else the first item's; "Accounts" for the
// entry without id and for no items.
std::string popUpTitle(const std::vector<AccountFilterItem>& items, const std::optional<std::string>& selected);

// The rows to show: every envelope outside group mode; in group mode a header per shown
// account folder, followed by its messages when the group is open.
std::vector<DisplayRow> displayRows(const std::vector<Envelope>& envelopes, const std::vector<AccountFilterItem>& items,
                                    bool groupMode, const std::set<std::string>& expanded);

// The next selectable row going down (or up) from `selected` (-1: none), or none.
std::optional<int> nextSelectableRow(int rowCount, int selected, bool down, const std::function<bool(int)>& isSelectable);

// The Check Now button's title.
std::string checkNowTitle(bool checking, std::optional<platform::Date> lastChecked);

}  // namespace GmailPopoverMath
}  // namespace mail
