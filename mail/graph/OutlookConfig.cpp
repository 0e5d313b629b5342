/*
 * Reads the Outlook client registration from a JSON file in the data folder and trims its values,
 * giving no config at all when the client id is blank.
 */
#include "mail/graph/OutlookConfig.h"

#include "app/TextTrim.h"
#include "mail/auth/OAuthClientFile.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

namespace mail {

std::string OutlookConfig::configURL() {
  return platform::Paths::join(platform::Paths::dataFolder(), "outlook_oauth.json");
}

std::optional<OutlookConfig> OutlookConfig::load() {
  if (!platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::never)) return std::nullopt;
  const auto raw = OAuthClientFile::read(configURL(), {"tenant"});
  if (!raw) return std::nullopt;
  OutlookConfig config{TextTrim::whitespaceAndNewlines(raw->clientID), "common"};
  if (config.clientID.empty()) return std::nullopt;
  // A null or blank tenant keeps "common". The read above names tenant so that its entry can be
  // looked up here.
  if (const auto& tenant = raw->optionalMembers.at("tenant")) {
    std::string trimmed = TextTrim::whitespaceAndNewlines(*tenant);
    if (!trimmed.empty()) config.tenant = std::move(trimmed);
  }
  return config;
}

}  // namespace mail
