/*
 * Reads the user's OAuth client from a JSON file in the data folder: load checks the folder, reads
 * the file, trims both values and gives nothing unless a client ID remains.
 */
#include "mail/gmail/GmailConfig.h"

#include "app/TextTrim.h"
#include "mail/auth/OAuthClientFile.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

namespace mail {

std::string GmailConfig::configURL() { return platform::Paths::join(platform::Paths::dataFolder(), "gmail_oauth.json"); }

std::optional<GmailConfig> GmailConfig::load() {
  if (!platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::never)) return std::nullopt;
  const auto raw = OAuthClientFile::read(configURL(), {"client_secret"});
  if (!raw) return std::nullopt;
  GmailConfig config{TextTrim::whitespaceAndNewlines(raw->clientID), std::nullopt};
  if (config.clientID.empty()) return std::nullopt;
  // at throws for an unknown key, so this name must match the one passed to read.
  if (const auto& secret = raw->optionalMembers.at("client_secret")) {
    std::string trimmed = TextTrim::whitespaceAndNewlines(*secret);
    if (!trimmed.empty()) config.clientSecret = std::move(trimmed);
  }
  return config;
}

}  // namespace mail
