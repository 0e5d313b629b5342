#include "mail/message/Base64URL.h"

#include "platform/Base64.h"

namespace mail::Base64URL {
namespace {

// In place: a message's text is tens of megabytes, and one copy is enough.
std::string urlSafe(std::string text) {
  while (text.ends_with('=')) text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

// Decodes in pieces of whole groups, each through the standard decoder, so that no standard-
// alphabet copy of a large text is made; padding counts only at the very end.
template <typename Out>
std::optional<Out> decodeInto(std::string_view text) {
  constexpr std::size_t kPiece = 64 * 1024;  // a multiple of 4
  Out out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::string standard;
  standard.reserve(kPiece + 3);
  for (std::size_t at = 0; at < text.size() || at == 0; at += kPiece) {
    const std::string_view piece = text.substr(at, kPiece);
    const bool last = at + kPiece >= text.size();
    standard.clear();
    for (const char c : piece) {
      if (c == '=' && !last) return std::nullopt;
      standard.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
    }
    if (last) {
      while (standard.size() % 4 != 0) standard.push_back('=');
    }
    auto bytes = platform::base64Decode(standard);
    if (!bytes) return std::nullopt;
    out.insert(out.end(), bytes->begin(), bytes->end());
    if (last) break;
  }
  return out;
}

}  // namespace

std::string encode(const std::vector<std::uint8_t>& bytes) { return urlSafe(platform::base64Encode(bytes)); }

std::string encode(std::string_view bytes) { return urlSafe(platform::base64Encode(bytes)); }

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) { return decodeInto<std::vector<std::uint8_t>>(text); }

std::optional<std::string> decodeToString(std::string_view text) { return decodeInto<std::string>(text); }

}  // namespace mail::Base64URL
