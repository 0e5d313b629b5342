#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// One line per Accessibility element of a process, as the program reads it: the application,
// its windows and its extras bar with the items under it.
namespace AXDump {
std::vector<std::string> lines(pid_t pid);
}
