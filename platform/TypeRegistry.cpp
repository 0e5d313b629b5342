/*
 * Finds the extension for a MIME type in a map built from the system table at the first lookup and
 * then kept, so later edits to the table go unseen. Map keys and the asked-for type pass through
 * the same lower-casing, which is what lets them match.
 */
#include "platform/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace platform {
namespace {

constexpr const char* kTable = "/etc/mime.types";

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const std::unordered_map<std::string, std::string>& extensions() {
  static const auto table = [] {
    std::unordered_map<std::string, std::string> map;
    std::ifstream file(kTable);
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string type;
      std::string first;
      // A type listed without an extension is left out and so reads as unknown.
      if (!(words >> type >> first)) continue;
      // Keeps the first line when a type is listed twice.
      map.try_emplace(lower(type), first);
    }
    return map;
  }();
  return table;
}

}  // namespace

std::optional<std::string> TypeRegistry::preferredExtension(std::string_view mimeType) {
  // Without a ';' the search gives npos and the whole text is kept; " Text/HTML ; q=1" ends up as
  // "text/html".
  std::string type(mimeType.substr(0, mimeType.find(';')));
  const auto first = type.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  type = lower(type.substr(first, type.find_last_not_of(" \t\r\n") - first + 1));
  const auto& table = extensions();
  if (const auto found = table.find(type); found != table.end()) return found->second;
  return std::nullopt;
}

}  // namespace platform
