#pragma once

#include "platform/ScriptRunner.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

// What the user allowed the program to do with one application by Apple Events.
enum class AutomationConsent { notAsked, granted, denied };

// How the user answers the system's Automation question: after `afterSeconds` of thinking.
struct AutomationAnswer {
  bool grants = true;
  double afterSeconds = 0;
};

// A compiled script, ready to run against its application.
using CompiledScript = std::function<platform::ScriptAnswer()>;

// An application that takes scripts. Handlers run on the main thread, except `isRunning`,
// which the Automation check may call from any thread.
struct ScriptableApplication {
  std::string bundleIdentifier;
  // As `tell application "…"` names it.
  std::string name;
  std::string bundlePath;
  std::function<bool()> isRunning;
  // A script sent while the application is closed starts it, and waits for it.
  std::function<void()> startForScript;
  // The workspace opens it; `launched` hears its pid once it runs (never, when it never starts).
  std::function<void(std::function<void(pid_t)> launched)> openByWorkspace;
  // None when the source does not compile against this application.
  std::function<std::optional<CompiledScript>(const std::string& source)> compile;
};

// The scripting side of the simulated system: the applications that take scripts, routed by
// the application a script tells, and the Automation permission per application, with the
// user's answer when the system asks.
class ScriptWorld {
 public:
  static ScriptWorld& shared();

  // Forgets consents, answers and the record of scripts; the installed applications stay.
  void reset();

  void install(ScriptableApplication application);

  // Every source handed to the runner, in order.
  std::vector<std::string> scripts() const;
  // Statuses asked for, as "<bundle id> ask" or "<bundle id> check".
  std::vector<std::string> automationChecks() const;

  void setConsent(const std::string& bundleIdentifier, AutomationConsent consent);
  AutomationConsent consent(const std::string& bundleIdentifier) const;
  void setAnswer(const std::string& bundleIdentifier, AutomationAnswer answer);
  // The check answers this status whatever the consent (none: the consent decides).
  void forceStatus(const std::string& bundleIdentifier, std::optional<int> status);

  // Runs before each script with its source, on the main thread: the moment for the user to
  // change something in an application between two scripts (none: nothing runs).
  void setBeforeRunHook(std::function<void(const std::string& source)> hook);

  platform::ScriptAnswer run(const std::string& source);
  std::optional<int> automationStatus(const std::string& bundleIdentifier, bool askUser);
  // Opens an installed scriptable application by its bundle path; false when none lives there.
  bool open(const std::string& bundlePath, std::function<void(pid_t)> launched);

 private:
  ScriptWorld();
  // Applies the user's answer (the caller holds no lock while the user thinks).
  AutomationConsent ask(const std::string& bundleIdentifier);
  const ScriptableApplication* applicationNamed(const std::string& name) const;
  const ScriptableApplication* applicationWithIdentifier(const std::string& bundleIdentifier) const;

  mutable std::mutex mutex_;
  std::vector<ScriptableApplication> applications_;
  std::map<std::string, AutomationConsent> consents_;
  std::map<std::string, AutomationAnswer> answers_;
  std::map<std::string, int> forcedStatuses_;
  std::vector<std::string> scripts_;
  std::vector<std::string> checks_;
  std::function<void(const std::string&)> beforeRun_;
};

}  // namespace sim
