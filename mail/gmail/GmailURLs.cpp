/*
 * Builds request addresses by plain concatenation and sends nothing. Each path starts with a
 * slash, so the origin passed in must not end with one. Addresses that carry a message id go
 * through messagePath and come back as an optional, empty when an id cannot be escaped into one
 * path segment; the fixed addresses are returned as plain strings.
 */
#include "mail/gmail/GmailURLs.h"

namespace mail {
namespace {

constexpr std::string_view kMessages = "/gmail/v1/users/me/messages/";

// Only the id is escaped here. The rest is appended as it stands, so callers must pass a suffix
// already valid in a URL: id "18c" with "/trash" ends in "/messages/18c/trash".
std::optional<std::string> messagePath(const std::string& gmail, std::string_view id, std::string_view rest) {
  auto escaped = RestURLs::segment(id);
  if (!escaped) return std::nullopt;
  return gmail + std::string(kMessages) + *escaped + std::string(rest);
}

}  // namespace

std::string GmailURLs::authorization(const std::string& origin, const QueryItems& items) {
  return origin + "/o/oauth2/v2/auth?" + RestURLs::query(items);
}

std::string GmailURLs::token(const std::string& origin) { return origin + "/token"; }

std::string GmailURLs::revoke(const std::string& origin) { return origin + "/revoke"; }

std::string GmailURLs::profile(const std::string& gmail) { return gmail + "/gmail/v1/users/me/profile"; }

std::string GmailURLs::inboxLabel(const std::string& gmail) { return gmail + "/gmail/v1/users/me/labels/INBOX"; }

std::string GmailURLs::labels(const std::string& gmail) { return gmail + "/gmail/v1/users/me/labels"; }

std::string GmailURLs::messageList(const std::string& gmail, const std::string& searchText, std::int64_t max) {
  return gmail + "/gmail/v1/users/me/messages?" + RestURLs::query({{"q", searchText}, {"maxResults", std::to_string(max)}});
}

std::string GmailURLs::send(const std::string& gmail) { return gmail + "/gmail/v1/users/me/messages/send"; }

std::optional<std::string> GmailURLs::metadata(const std::string& gmail, std::string_view id,
                                               const std::vector<std::string>& headers) {
  QueryItems items{{"format", "metadata"}};
  // The name is repeated for each header: From and Subject give
  // format=metadata&metadataHeaders=From&metadataHeaders=Subject. An empty list leaves just the
  // format.
  for (const std::string& header : headers) items.emplace_back("metadataHeaders", header);
  return messagePath(gmail, id, "?" + RestURLs::query(items));
}

std::optional<std::string> GmailURLs::fullMessage(const std::string& gmail, std::string_view id) {
  return messagePath(gmail, id, "?format=full");
}

std::optional<std::string> GmailURLs::rawMessage(const std::string& gmail, std::string_view id) {
  return messagePath(gmail, id, "?format=raw");
}

std::optional<std::string> GmailURLs::modify(const std::string& gmail, std::string_view id) {
  return messagePath(gmail, id, "/modify");
}

std::optional<std::string> GmailURLs::trash(const std::string& gmail, std::string_view id) {
  return messagePath(gmail, id, "/trash");
}

std::optional<std::string> GmailURLs::attachment(const std::string& gmail, std::string_view messageId,
                                                 std::string_view attachmentId) {
  // Escaped here because messagePath escapes the message id alone and would pass a slash in this
  // one through as a path separator.
  auto escaped = RestURLs::segment(attachmentId);
  if (!escaped) return std::nullopt;
  return messagePath(gmail, messageId, "/attachments/" + *escaped);
}

}  // namespace mail
