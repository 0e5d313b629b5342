#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

// The addresses of Google's OAuth 2 endpoints and of the Gmail REST resources, under the
// origins the provider was made with. Ids go in as exactly one path segment: every byte
// outside the unreserved set is escaped, so "/", "?", "#" and "%" cannot change the path,
// and an id that is empty, "." or ".." forms no address. Text travels only as query values.
namespace GmailURLs {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// Name and value escaped as query components ("a b" -> "a%20b"; ":", "/", "?" and "@" stay),
// pairs joined with "&".
std::string query(const QueryItems& items);
// Every byte outside A-Z a-z 0-9 "-._~" escaped; none for "", "." and "..".
std::optional<std::string> segment(std::string_view id);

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
