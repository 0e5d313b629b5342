#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mail {

// The members of a user's OAuth client file, decoded as one record: a JSON object with a
// required string `client_id` and optional members that must be a string or null. Any
// other shape makes the whole file unusable. Members not named are ignored.
struct OAuthClientFile {
  std::string clientID;
  std::map<std::string, std::optional<std::string>> optionalMembers;

  static std::optional<OAuthClientFile> read(const std::string& path, const std::vector<std::string>& optionalNames);
};

}  // namespace mail
