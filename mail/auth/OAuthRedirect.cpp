#include "mail/auth/OAuthRedirect.h"

#include "app/UnicodeText.h"
#include "mail/auth/ConstantTimeEquals.h"

#include <vector>

namespace mail {
namespace {

// The second run of non-space characters; "/" when there is none.
std::string_view targetOf(std::string_view requestLine) {
  std::vector<std::string_view> runs;
  std::size_t index = 0;
  while (index < requestLine.size() && runs.size() < 2) {
    while (index < requestLine.size() && requestLine[index] == ' ') ++index;
    const std::size_t start = index;
    while (index < requestLine.size() && requestLine[index] != ' ') ++index;
    if (index > start) runs.push_back(requestLine.substr(start, index - start));
  }
  return runs.size() == 2 ? runs[1] : std::string_view("/");
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a URL may hold: printable ASCII other than the characters RFC 3986 never allows,
// and "%" only before two hex digits.
bool isValidURLText(std::string_view text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto c = static_cast<unsigned char>(text[index]);
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos) return false;
    if (c == '%' && (index + 2 >= text.size() || hexValue(text[index + 1]) < 0 || hexValue(text[index + 2]) < 0)) {
      return false;
    }
  }
  return true;
}

// Percent-decoded UTF-8, or nothing when the bytes it stands for are not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '%') {
      out.push_back(static_cast<char>(hexValue(text[index + 1]) * 16 + hexValue(text[index + 2])));
      index += 2;
      continue;
    }
    out.push_back(text[index]);
  }
  if (!UnicodeText::isValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace

OAuthRedirect OAuthRedirect::fromRequest(std::string_view bytes) {
  OAuthRedirect redirect;
  if (!UnicodeText::isValidUtf8(bytes)) bytes = {};
  const std::string_view requestLine = bytes.substr(0, bytes.find("\r\n"));
  const std::string_view target = targetOf(requestLine);
  if (!isValidURLText(target)) return redirect;
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return redirect;
  std::string_view query = target.substr(question + 1);
  query = query.substr(0, query.find('#'));

  bool seenCode = false, seenState = false, seenError = false;
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const std::size_t equals = item.find('=');
    const auto name = percentDecoded(item.substr(0, equals));
    bool* seen = !name ? nullptr : *name == "code" ? &seenCode : *name == "state" ? &seenState : *name == "error" ? &seenError : nullptr;
    if (seen && !*seen) {
      // The first item of a name decides, even one without "=" (which has no value).
      *seen = true;
      std::optional<std::string>& slot = seen == &seenCode ? redirect.code : seen == &seenState ? redirect.state : redirect.error;
      if (equals != std::string_view::npos) slot = percentDecoded(item.substr(equals + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return redirect;
}

std::expected<std::string, OAuthError> OAuthRedirect::judge(std::string_view expectedState) const {
  if (error) return std::unexpected(OAuthError::server(*error));
  // The listener may hear a redirect before the wait names its state: nothing empty passes.
  const bool stateMatches = state && !state->empty() && !expectedState.empty() && constantTimeEquals(*state, expectedState);
  if (!stateMatches) return std::unexpected(OAuthError::stateMismatch());
  if (!code) return std::unexpected(OAuthError::noCode());
  return *code;
}

}  // namespace mail
