#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The five things a user can do to one message, from a list row, the reader or a notice.
enum class GmailRowAction { markRead, markUnread, archive, trash, spam };

namespace GmailRowActions {

// The action a new-mail notice's button stands for; exact and case-sensitive. Marking unread
// has no button, so it is never produced.
std::optional<GmailRowAction> fromNotificationActionID(std::string_view identifier);
// The button identifier of an action; none for markUnread.
std::optional<std::string> notificationActionID(GmailRowAction action);
// The verb a failure notice uses: "Couldn't " + verb.
std::string failureVerb(GmailRowAction action);

}  // namespace GmailRowActions
}  // namespace mail
