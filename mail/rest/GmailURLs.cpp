#include "mail/rest/GmailURLs.h"

namespace mail {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr std::string_view kMessages = "/gmail/v1/users/me/messages/";

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void appendEscaped(std::string& out, std::string_view text, std::string_view alsoKept) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte) || alsoKept.find(c) != std::string_view::npos) {
      out.push_back(c);
      continue;
    }
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
}

std::optional<std::string> messagePath(const std::string& gmail, std::string_view id, std::string_view rest) {
  auto escaped = GmailURLs::segment(id);
  if (!escaped) return std::nullopt;
  return gmail + std::string(kMessages) + *escaped + std::string(rest);
}

}  // namespace

std::string GmailURLs::query(const QueryItems& items) {
  std::string out;
  for (const auto& [name, value] : items) {
    if (!out.empty()) out.push_back('&');
    // Characters a query allows that no parser splits on stay readable.
    appendEscaped(out, name, ":/?@");
    out.push_back('=');
    appendEscaped(out, value, ":/?@");
  }
  return out;
}

std::optional<std::string> GmailURLs::segment(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return std::nullopt;
  std::string out;
  appendEscaped(out, id, "");
  return out;
}

std::string GmailURLs::authorization(const std::string& origin, const QueryItems& items) {
  return origin + "/o/oauth2/v2/auth?" + query(items);
}

std::string GmailURLs::token(const std::string& origin) { return origin + "/token"; }

std::string GmailURLs::revoke(const std::string& origin) { return origin + "/revoke"; }

std::string GmailURLs::profile(const std::string& gmail) { return gmail + "/gmail/v1/users/me/profile"; }

std::string GmailURLs::inboxLabel(const std::string& gmail) { return gmail + "/gmail/v1/users/me/labels/INBOX"; }

std::string GmailURLs::labels(const std::string& gmail) { return gmail + "/gmail/v1/users/me/labels"; }

std::string GmailURLs::messageList(const std::string& gmail, const std::string& searchText, std::int64_t max) {
  return gmail + "/gmail/v1/users/me/messages?" + query({{"q", searchText}, {"maxResults", std::to_string(max)}});
}

std::string GmailURLs::send(const std::string& gmail) { return gmail + "/gmail/v1/users/me/messages/send"; }

std::optional<std::string> GmailURLs::metadata(const std::string& gmail, std::string_view id,
                                               const std::vector<std::string>& headers) {
  QueryItems items{{"format", "metadata"}};
  for (const std::string& header : headers) items.emplace_back("metadataHeaders", header);
  return messagePath(gmail, id, "?" + query(items));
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
  auto escaped = segment(attachmentId);
  if (!escaped) return std::nullopt;
  return messagePath(gmail, messageId, "/attachments/" + *escaped);
}

}  // namespace mail
