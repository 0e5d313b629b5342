#include "mail/message/Base64URL.h"

#include "platform/Base64.h"

namespace mail::Base64URL {
namespace {

std::string urlSafe(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '=') continue;
    out.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
  }
  return out;
}

}  // namespace

std::string encode(const std::vector<std::uint8_t>& bytes) { return urlSafe(platform::base64Encode(bytes)); }

std::string encode(std::string_view bytes) { return urlSafe(platform::base64Encode(bytes)); }

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  std::string standard;
  standard.reserve(text.size() + 3);
  for (const char c : text) standard.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
  while (standard.size() % 4 != 0) standard.push_back('=');
  return platform::base64Decode(standard);
}

}  // namespace mail::Base64URL
