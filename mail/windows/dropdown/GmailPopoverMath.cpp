#include "mail/windows/dropdown/GmailPopoverMath.h"

#include "platform/DateFormat.h"

#include <algorithm>

namespace mail::GmailPopoverMath {

double popoverHeight(int rows, double firstRowTop, int reconnectRows, std::optional<double> contentRoom) {
  const double list = rows <= 0 ? 0 : 2 * std::max(firstRowTop, 0.0) + kRowHeight * rows;
  const double chrome = kChromeHeight + kReconnectRowHeight * std::max(reconnectRows, 0);
  double table = std::min(list, kMaxTableHeight);
  if (contentRoom) table = std::min(table, *contentRoom - chrome);
  table = std::max(table, kRowHeight);
  return chrome + table;
}

std::string popUpTitle(const std::vector<AccountFilterItem>& items, const std::optional<std::string>& selected) {
  auto match = std::ranges::find_if(items, [&](const AccountFilterItem& item) { return item.id == selected; });
  const AccountFilterItem* chosen = match != items.end() ? &*match : (items.empty() ? nullptr : &items.front());
  if (!chosen || !chosen->id) return "Accounts";
  return chosen->title;
}

std::vector<DisplayRow> displayRows(const std::vector<Envelope>& envelopes, const std::vector<AccountFilterItem>& items,
                                    bool groupMode, const std::set<std::string>& expanded) {
  std::vector<DisplayRow> rows;
  if (!groupMode) {
    rows.assign(envelopes.begin(), envelopes.end());
    return rows;
  }
  for (const auto& item : items) {
    if (!item.id || !item.folderShown) continue;
    const bool open = expanded.contains(*item.id);
    rows.emplace_back(AccountGroup{*item.id, item.label, item.unread, open});
    if (!open) continue;
    for (const auto& envelope : envelopes) {
      if (envelope.accountId == *item.id) rows.emplace_back(envelope);
    }
  }
  return rows;
}

std::optional<int> nextSelectableRow(int rowCount, int selected, bool down, const std::function<bool(int)>& isSelectable) {
  const bool none = selected < 0 || selected >= rowCount;
  int row = down ? (none ? 0 : selected + 1) : (none ? rowCount - 1 : selected - 1);
  for (; row >= 0 && row < rowCount; row += down ? 1 : -1) {
    if (!isSelectable || isSelectable(row)) return row;
  }
  return std::nullopt;
}

std::string checkNowTitle(bool checking, std::optional<platform::Date> lastChecked) {
  if (checking) return "Checking\u2026";
  if (!lastChecked) return "Check Now";
  using Style = platform::DateFormat::Style;
  return "Check Now - Last Check: " + platform::DateFormat::localizedString(*lastChecked, Style::none, Style::shortStyle);
}

}  // namespace mail::GmailPopoverMath
