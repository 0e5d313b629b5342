/*
 * Builds log text piece by piece; `names` quotes each entry through `quoted`, while `joined`
 * leaves its texts unescaped.
 */
#include "menu-bar/manager/PrintedPayload.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>

namespace PrintedPayload {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
  return fmt::format("{}", fmt::join(texts, separator));
}

std::string names(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(names[i]);
  }
  return out + "]";
}

std::string measure(double value) {
  char buffer[64];
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Only bare whole numbers lack all of these: "36" becomes "36.0", while "1e+30", "inf" and "nan"
  // stay as they are.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace PrintedPayload
