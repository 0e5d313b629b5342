#include "usage/ProviderDisplayMigration.h"

#include "usage/DodiRerHeadline.h"

#include <set>

namespace usage {

namespace ProviderDisplayMigration {
namespace {

bool isEnabled(const std::map<UsageProviderKind, bool>& enabledByProvider, UsageProviderKind kind) {
  const auto found = enabledByProvider.find(kind);
  return found != enabledByProvider.end() && found->second;
}

}  // namespace

std::map<UsageProviderKind, ProviderDisplayConfig> configs(const std::map<UsageProviderKind, bool>& enabledByProvider,
                                                           const std::string& primary, const std::string& secondary) {
  std::set<std::string> inBar;
  if (primary != "auto") {
    for (const auto& slot : {primary, secondary}) {
      if (slot != "none" && slot != "auto") inBar.insert(slot);
    }
  } else {
    for (const auto kind : allCases<UsageProviderKind>()) {
      if (inBar.size() == 2) break;
      if (isEnabled(enabledByProvider, kind)) inBar.insert(std::string(rawValue(kind)));
    }
  }
  std::map<UsageProviderKind, ProviderDisplayConfig> out;
  for (const auto kind : allCases<UsageProviderKind>()) {
    const bool enabled = isEnabled(enabledByProvider, kind);
    out[kind] = ProviderDisplayConfig{enabled, inBar.contains(std::string(rawValue(kind))), enabled};
  }
  return out;
}

std::vector<std::string> dodiRerPicks(const std::map<UsageProviderKind, ProviderDisplayConfig>& configs,
                                      const std::map<std::string, int>& severity) {
  std::set<std::string> enabled;
  std::vector<std::string> inBar;
  for (const auto& [kind, config] : configs) {
    if (config.enabled) enabled.insert(std::string(rawValue(kind)));
  }
  for (const auto kind : allCases<UsageProviderKind>()) {
    const auto found = configs.find(kind);
    if (found != configs.end() && found->second.enabled && found->second.showInBar) {
      inBar.push_back(std::string(rawValue(kind)));
    }
  }
  if (inBar.empty()) return {};
  const std::string secondary = inBar.size() > 1 ? inBar[1] : std::string("none");
  return DodiRerHeadline::resolve(inBar[0], secondary, enabled, severity);
}

}  // namespace ProviderDisplayMigration

}  // namespace usage
