#pragma once

#include <optional>
#include <string>

namespace mail {

// The OAuth client the user registered with Microsoft, from <data folder>/outlook_oauth.json.
// Never written by the program.
struct OutlookConfig {
  std::string clientID;  // never empty, trimmed
  std::string tenant;    // trimmed; "common" when the file gives none

  // Nothing when the file is missing, unreadable or unusable (not an object, `client_id`
  // missing, not a string or blank, `tenant` neither a string nor null).
  static std::optional<OutlookConfig> load();
  static std::string configURL();

  friend bool operator==(const OutlookConfig&, const OutlookConfig&) = default;
};

}  // namespace mail
