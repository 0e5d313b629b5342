#pragma once

#include <optional>
#include <string>

namespace mail {

// The OAuth client the user registered with Google, from <data folder>/gmail_oauth.json.
// The program carries no client of its own and never writes this file.
struct GmailConfig {
  std::string clientID;                    // never empty, trimmed
  std::optional<std::string> clientSecret; // when present: never empty, trimmed

  // Nothing when the file is missing, unreadable or unusable (not an object, `client_id`
  // missing, not a string or blank, `client_secret` neither a string nor null).
  static std::optional<GmailConfig> load();
  static std::string configURL();

  friend bool operator==(const GmailConfig&, const GmailConfig&) = default;
};

}  // namespace mail
