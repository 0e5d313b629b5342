#pragma once

#include <sys/types.h>

namespace sim {

struct SimProcess;

// The workspace's announcements of other applications starting and ending, posted on the main
// queue as the system delivers them. A launch carries the application's entry as the workspace
// reports it when the observers hear it (a test may still reshape the process first); a
// termination carries the entry the process had when it ended.
void announceLaunch(pid_t pid);
void announceTermination(const SimProcess& process);

}  // namespace sim
