#include "mail/rest/RestURLs.h"

namespace mail {
namespace {

constexpr char kUrlHex[] = "0123456789ABCDEF";

bool isUrlUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void appendUrlEscaped(std::string& out, std::string_view text, std::string_view alsoKept) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUrlUnreserved(byte) || alsoKept.find(c) != std::string_view::npos) {
      out.push_back(c);
      continue;
    }
    out.push_back('%');
    out.push_back(kUrlHex[byte >> 4]);
    out.push_back(kUrlHex[byte & 0x0F]);
  }
}

}  // namespace

std::string RestURLs::encodedPairs(const QueryItems& items, std::string_view alsoKept) {
  std::string out;
  for (const auto& [name, value] : items) {
    if (!out.empty()) out.push_back('&');
    appendUrlEscaped(out, name, alsoKept);
    out.push_back('=');
    appendUrlEscaped(out, value, alsoKept);
  }
  return out;
}

// Characters a query allows that no parser splits on stay readable.
std::string RestURLs::query(const QueryItems& items) { return encodedPairs(items, ":/?@"); }

std::optional<std::string> RestURLs::segment(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return std::nullopt;
  std::string out;
  appendUrlEscaped(out, id, "");
  return out;
}

}  // namespace mail
