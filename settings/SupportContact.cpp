#include "settings/SupportContact.h"

#include <string_view>

namespace SupportContact {
namespace {

// The characters a URL query may hold as they are, less the ones that would split a
// mailto field ("&", "=", "+", "?"; "#" is never allowed).
bool allowedInMailField(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!$'()*,-./:;@_~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool validUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::optional<std::string> percentEncoded(std::string_view text) {
  if (!validUTF8(text)) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (allowedInMailField(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

}  // namespace

std::string websiteHost() {
  std::string_view url = websiteURL;
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  if (const auto end = url.find_first_of("/:?#"); end != std::string_view::npos) url = url.substr(0, end);
  return std::string(url);
}

std::optional<std::string> mailtoURL(const std::string& subject, const std::string& body) {
  const auto encodedSubject = percentEncoded(subject);
  const auto encodedBody = percentEncoded(body);
  if (!encodedSubject || !encodedBody) return std::nullopt;
  return std::string("mailto:") + supportAddress + "?subject=" + *encodedSubject + "&body=" + *encodedBody;
}

std::string diagnosticsBlock(const Diagnostics& d) {
  const auto word = [](bool granted) { return granted ? "granted" : "not granted"; };
  return "--- Diagnostics (please keep this) ---\nQuorvel " + d.appVersion + " (build " + d.build + ")\nmacOS " +
         d.osVersion + " (" + d.architecture + ")\nAccessibility: " + word(d.accessibility) +
         "\nScreen Recording: " + word(d.screenRecording);
}

std::string copiedText(bool isReport, const std::optional<std::string>& mailApp) {
  std::string text = std::string("Quorvel copied your ") + (isReport ? "report" : "message") + ", with this Mac's details.";
  text += "  ";
  if (mailApp) return text + "Paste it into an email to " + supportAddress + ", or open it as a ready email in " + *mailApp + ".";
  return text + "Paste it into an email to " + supportAddress + ".";
}

const std::string& mailAppDidNotOpenText() {
  static const std::string text =
      std::string("Your message is still copied.  Paste it into an email to ") + supportAddress + ".";
  return text;
}

const char* compiledArchitecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "arm64";
#else
  return "unknown";
#endif
}

}  // namespace SupportContact
