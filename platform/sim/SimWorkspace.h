#pragma once

#include "platform/Workspace.h"
#include "platform/sim/ScriptWorld.h"

#include <optional>
#include <set>
#include <string>

#include <sys/types.h>

namespace sim {

struct SimProcess;

// The workspace's announcements of other applications starting and ending, posted on the main
// queue as the system delivers them. A launch carries the application's entry as the workspace
// reports it when the observers hear it (a test may still reshape the process first); a
// termination carries the entry the process had when it ended.
// Observers of the running applications hear every start and end; the notices are posted
// for ordinary applications only, as the system posts them.
void announceLaunch(pid_t pid);
void announceTermination(const SimProcess& process);
// A fresh world has no observers of the running applications left from the one before.
void forgetRunningApplicationsObserversForTesting();

// Starts an installed sample application (a bundle under the system root without an
// executable) as a simulated process, or brings it forward when it already runs, and answers
// `completion` on the main queue. False, doing nothing, for any other bundle.
bool openSampleApplication(const std::string& bundlePath, const platform::OpenConfiguration& configuration,
                           const platform::Workspace::OpenCompletion& completion);

// Finder as a scriptable application: it takes the Get Info script ("open information window
// of" a POSIX file) and shows the item's information window.
ScriptableApplication finderScriptable();

// The local path a path or "file://" URL names; none for other URLs.
std::optional<std::string> localPathOf(const std::string& url);

// Finder comes forward with a window of `folder` (one per folder), the named entries selected.
// Nothing for a path that is not a folder.
void showInFileViewer(const std::string& folder, const std::set<std::string>& selectedNames = {});

}  // namespace sim
