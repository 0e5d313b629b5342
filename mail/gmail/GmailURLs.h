#pragma once

#include "mail/rest/RestURLs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The addresses of Google's OAuth 2 endpoints and of the Gmail REST resources, under the
// origins the provider was made with; ids and texts escaped as RestURLs escapes them.
namespace GmailURLs {

using QueryItems = RestURLs::QueryItems;

std::string authorization(const std::string& origin, const QueryItems& items);
std::string token(const std::string& origin);
std::string revoke(const std::string& origin);

std::string profile(const std::string& gmail);
std::string inboxLabel(const std::string& gmail);
std::string labels(const std::string& gmail);
std::string messageList(const std::string& gmail, const std::string& searchText, std::int64_t max);
std::string send(const std::string& gmail);
std::optional<std::string> metadata(const std::string& gmail, std::string_view id, const std::vector<std::string>& headers);
std::optional<std::string> fullMessage(const std::string& gmail, std::string_view id);
std::optional<std::string> rawMessage(const std::string& gmail, std::string_view id);
std::optional<std::string> modify(const std::string& gmail, std::string_view id);
std::optional<std::string> trash(const std::string& gmail, std::string_view id);
std::optional<std::string> attachment(const std::string& gmail, std::string_view messageId, std::string_view attachmentId);

}  // namespace GmailURLs
}  // namespace mail
