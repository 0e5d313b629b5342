#pragma once

#include "platform/Time.h"

#include <functional>
#include <memory>
#include <string>

class SingleInstanceLock;

// The process entry before the run loop starts: the single-instance lock and the hand-off
// to the copy installed under /Applications.
namespace ProcessEntry {

struct Environment {
  std::string installedPath;  // "/Applications/Quorvel.app" outside tests
  std::string temporaryFolder;
  std::function<void(platform::TimeInterval)> sleep;  // the lock's retry wait
  std::function<void(const std::string&)> diagnosticsLine;
};

struct Outcome {
  bool runsLoop = true;  // false: exit now with `exitStatus`
  int exitStatus = 0;
};

Environment standardEnvironment(std::function<void(const std::string&)> diagnosticsLine);

// Takes the lock (held for the life of the process), clears stale temporary files once it is
// the only copy, and decides the hand-off; on a hand-off it spins the main run loop until
// the open is answered or 15 s pass.
Outcome start(const Environment& environment);

// Steps kept apart for tests.
bool takeLockOrActivateOther(const Environment& environment, bool waitForPredecessor);
bool handOffToInstalledCopy(const Environment& environment);  // true: this copy quits
// Our own temporary files older than a minute in the preferences and data folders.
void removeStaleTemporaryFiles();
void releaseLockForTesting();

}  // namespace ProcessEntry
