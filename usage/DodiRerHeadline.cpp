#include "usage/DodiRerHeadline.h"

#include <algorithm>

namespace usage {

namespace DodiRerHeadline {
namespace {

std::vector<std::string> busiest(const std::set<std::string>& enabled, const std::map<std::string, int>& severity) {
  std::vector<std::string> picks;
  for (const auto provider : capable) {
    std::string id(rawValue(provider));
    if (enabled.contains(id)) picks.push_back(std::move(id));
  }
  if (!severity.empty()) {
    const auto severityOf = [&](const std::string& id) {
      const auto found = severity.find(id);
      return found == severity.end() ? -1 : found->second;
    };
    std::stable_sort(picks.begin(), picks.end(),
                     [&](const std::string& a, const std::string& b) { return severityOf(a) > severityOf(b); });
  }
  if (picks.size() > 2) picks.resize(2);
  return picks;
}

}  // namespace

std::vector<std::string> resolve(const std::string& primary, const std::string& secondary,
                                 const std::set<std::string>& enabled, const std::map<std::string, int>& severity) {
  if (primary == "auto") return busiest(enabled, severity);
  std::vector<std::string> picks;
  if (enabled.contains(primary)) picks.push_back(primary);
  if (secondary != "none" && secondary != primary && enabled.contains(secondary)) picks.push_back(secondary);
  if (picks.empty()) return busiest(enabled, severity);
  return picks;
}

}  // namespace DodiRerHeadline

}  // namespace usage
