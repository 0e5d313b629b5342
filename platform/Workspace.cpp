#include "platform/Workspace.h"

#include <limits>

namespace platform {
namespace {

std::optional<std::string> stringAt(const ValueDictionary& userInfo, const char* key) {
  const auto found = userInfo.find(key);
  if (found == userInfo.end()) return std::nullopt;
  return found->second.stringValue();
}

}  // namespace

std::vector<std::string> Workspace::runningBundleIdentifiers() {
  std::vector<std::string> identifiers;
  for (const auto& application : runningApplications()) {
    if (application.bundleIdentifier) identifiers.push_back(*application.bundleIdentifier);
  }
  return identifiers;
}

std::optional<RunningApplication> Workspace::notifiedApplication(const ValueDictionary& userInfo) {
  const auto pidEntry = userInfo.find(kPidKey);
  if (pidEntry == userInfo.end()) return std::nullopt;
  const auto pid = pidEntry->second.integerValue();
  // Another process's notification can carry anything: a pid must be one a process can have.
  if (!pid || *pid < 1 || *pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  RunningApplication application;
  application.processIdentifier = static_cast<pid_t>(*pid);
  application.bundleIdentifier = stringAt(userInfo, kBundleIdentifierKey);
  application.localizedName = stringAt(userInfo, kLocalizedNameKey).value_or("");
  application.bundlePath = stringAt(userInfo, kBundlePathKey);
  application.executablePath = stringAt(userInfo, kExecutablePathKey);
  return application;
}

ValueDictionary Workspace::userInfoFor(const RunningApplication& application) {
  ValueDictionary info;
  info[kPidKey] = Value(static_cast<std::int64_t>(application.processIdentifier));
  if (application.bundleIdentifier) info[kBundleIdentifierKey] = Value(*application.bundleIdentifier);
  if (!application.localizedName.empty()) info[kLocalizedNameKey] = Value(application.localizedName);
  if (application.bundlePath) info[kBundlePathKey] = Value(*application.bundlePath);
  if (application.executablePath) info[kExecutablePathKey] = Value(*application.executablePath);
  return info;
}

}  // namespace platform
