/*
 * Maps a file name to a MIME type through a map from extension to type, filled from the system
 * table at the first lookup and then kept. An unreadable table leaves the map empty, so names then
 * get the fallback type.
 */
#include "platform/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace platform {
namespace {

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Extension -> type, the first type the table gives an extension.
const std::unordered_map<std::string, std::string>& typesByExtension() {
  static const auto table = [] {
    std::unordered_map<std::string, std::string> map;
    std::ifstream file("/etc/mime.types");
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string type;
      if (!(words >> type)) continue;
      // The words after the type are its extensions; a type with none adds nothing.
      for (std::string extension; words >> extension;) map.try_emplace(lower(extension), lower(type));
    }
    return map;
  }();
  return table;
}

}  // namespace

std::string TypeRegistry::mimeType(std::string_view filename) {
  const std::size_t slash = filename.find_last_of('/');
  if (slash != std::string_view::npos) filename.remove_prefix(slash + 1);
  const std::size_t dot = filename.find_last_of('.');
  // "README", ".profile" and "name." count as having no extension, while "a.tar.gz" is looked up
  // as "gz". The directory part is gone by now, so a dot in a folder name does not matter.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == filename.size()) return "application/octet-stream";
  const auto& table = typesByExtension();
  const auto found = table.find(lower(std::string(filename.substr(dot + 1))));
  return found == table.end() ? "application/octet-stream" : found->second;
}

}  // namespace platform
