#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct OperatingSystemVersion {
  int majorVersion = 15;
  int minorVersion = 0;
  int patchVersion = 0;
};

namespace ProcessInfo {
const std::vector<std::string>& arguments();  // the program path first
void setArguments(std::vector<std::string> arguments);
pid_t processIdentifier();
pid_t parentProcessIdentifier();
// The simulated macOS version.
OperatingSystemVersion operatingSystemVersion();
bool isOperatingSystemAtLeast(int major, int minor = 0);
}  // namespace ProcessInfo

}  // namespace platform
