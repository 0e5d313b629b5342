/*
 * Process identifiers come from the running process through POSIX calls, while the system version
 * is the simulated desktop's.
 */
#include "platform/ProcessInfo.h"

#include "platform/sim/Desktop.h"

#include <unistd.h>

namespace platform {
namespace {

std::vector<std::string>& storedArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

const std::vector<std::string>& ProcessInfo::arguments() { return storedArguments(); }

void ProcessInfo::setArguments(std::vector<std::string> arguments) { storedArguments() = std::move(arguments); }

pid_t ProcessInfo::processIdentifier() { return ::getpid(); }

pid_t ProcessInfo::parentProcessIdentifier() { return ::getppid(); }

OperatingSystemVersion ProcessInfo::operatingSystemVersion() { return sim::Desktop::shared().osVersion(); }

// The minor number counts only when the majors are equal: on 15.0, asking for 14.4 is true because
// 15 > 14, while on 14.3 it is false because 3 >= 4 fails.
bool ProcessInfo::isOperatingSystemAtLeast(int major, int minor) {
  const auto version = operatingSystemVersion();
  return version.majorVersion != major ? version.majorVersion > major : version.minorVersion >= minor;
}

}  // namespace platform
