#include "mail/model/GmailRowAction.h"

#include <array>
#include <utility>

namespace mail::GmailRowActions {

namespace {
constexpr std::array<std::pair<GmailRowAction, const char*>, 4> kButtonIDs{{
    {GmailRowAction::markRead, "com.ovtek.Tarnfold.gmail.action.markRead"},
    {GmailRowAction::archive, "com.ovtek.Tarnfold.gmail.action.archive"},
    {GmailRowAction::trash, "com.ovtek.Tarnfold.gmail.action.trash"},
    {GmailRowAction::spam, "com.ovtek.Tarnfold.gmail.action.spam"},
}};
}  // namespace

std::optional<GmailRowAction> fromNotificationActionID(std::string_view identifier) {
  for (const auto& [action, id] : kButtonIDs) {
    if (identifier == id) return action;
  }
  return std::nullopt;
}

std::optional<std::string> notificationActionID(GmailRowAction action) {
  for (const auto& [candidate, id] : kButtonIDs) {
    if (candidate == action) return std::string(id);
  }
  return std::nullopt;
}

std::string failureVerb(GmailRowAction action) {
  switch (action) {
    case GmailRowAction::markRead: return "mark read";
    case GmailRowAction::markUnread: return "mark unread";
    case GmailRowAction::archive: return "archive";
    case GmailRowAction::trash: return "delete";
    case GmailRowAction::spam: return "report spam";
  }
  return "";
}

}  // namespace mail::GmailRowActions
