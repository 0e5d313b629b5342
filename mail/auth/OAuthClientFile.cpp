/*
 * Reads a size-capped JSON file into one record, looking only at `client_id` and the names the
 * caller lists, and gives nothing if one of these has the wrong type.
 */
#include "mail/auth/OAuthClientFile.h"

#include "platform/Files.h"

#include <nlohmann/json.hpp>

namespace mail {
namespace {

// A client file is a few lines; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

}  // namespace

std::optional<OAuthClientFile> OAuthClientFile::read(const std::string& path,
                                                     const std::vector<std::string>& optionalNames) {
  const auto bytes = platform::Files::read(path, kMaxFileBytes);
  if (!bytes) return std::nullopt;
  // The `false` turns exceptions off: malformed text yields a discarded value, which the object
  // test rejects.
  const auto json = nlohmann::json::parse(*bytes, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto clientID = json.find("client_id");
  if (clientID == json.end() || !clientID->is_string()) return std::nullopt;
  OAuthClientFile file{clientID->get<std::string>(), {}};
  for (const std::string& name : optionalNames) {
    const auto member = json.find(name);
    if (member == json.end() || member->is_null()) {
      // Absent and null both become an empty entry, so after a successful read every requested
      // name is a key in the map.
      file.optionalMembers[name] = std::nullopt;
      continue;
    }
    if (!member->is_string()) return std::nullopt;
    file.optionalMembers[name] = member->get<std::string>();
  }
  return file;
}

}  // namespace mail
