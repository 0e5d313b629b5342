/*
 * Routes scripts and automation requests to the simulated applications and plays the user's
 * consent to them. A script passes from the application named in its first line through compiling
 * and consent to a launch if needed, and then runs. Consent, pre-set answers, forced statuses and
 * the logs share one mutex, which is let go before the hook, an application's own functions or the
 * wait for the user. The platform's ScriptRunner functions at the end forward to the shared world.
 */
#include "platform/sim/ScriptWorld.h"

#include "platform/Clock.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/SimWorkspace.h"

#include <utility>

namespace sim {
namespace {

// The application a script tells, from its first line `tell application "<name>"`.
std::optional<std::string> toldApplication(const std::string& source) {
  static constexpr std::string_view kOpening = "tell application \"";
  const std::string_view first = std::string_view(source).substr(0, source.find('\n'));
  if (!first.starts_with(kOpening) || !first.ends_with('"')) return std::nullopt;
  // For `tell application "Notes"` this takes 24 - 18 - 1 = 5 characters. A line that is just the
  // opening passes both tests above with its single quote; the count then wraps round to npos, the
  // name comes out empty and the next line refuses it.
  const std::string_view name = first.substr(kOpening.size(), first.size() - kOpening.size() - 1);
  if (name.empty() || name.find('"') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

platform::ScriptError syntaxError() {
  return platform::ScriptError{platform::ScriptRunner::kSyntaxError, "A syntax error was found in the script."};
}

}  // namespace

ScriptWorld& ScriptWorld::shared() {
  static ScriptWorld world;
  return world;
}

// The Notes world is built in here, before this object is finished, so it is also destroyed after
// it and the closures taken from it do not outlive it.
ScriptWorld::ScriptWorld() {
  // The scriptable applications the simulated system comes with.
  install(NotesWorld::shared().scriptable());
  install(finderScriptable());
}

// The installed applications stay; consent, answers, forced statuses, the logs and the hook go.
void ScriptWorld::reset() {
  const std::lock_guard held(mutex_);
  consents_.clear();
  answers_.clear();
  forcedStatuses_.clear();
  scripts_.clear();
  checks_.clear();
  beforeRun_ = nullptr;
}

void ScriptWorld::setBeforeRunHook(std::function<void(const std::string& source)> hook) {
  const std::lock_guard held(mutex_);
  beforeRun_ = std::move(hook);
}

void ScriptWorld::install(ScriptableApplication application) {
  const std::lock_guard held(mutex_);
  // An application with the same bundle identifier is replaced, so a lookup by identifier has one
  // candidate.
  std::erase_if(applications_, [&](const ScriptableApplication& installed) {
    return installed.bundleIdentifier == application.bundleIdentifier;
  });
  applications_.push_back(std::move(application));
}

std::vector<std::string> ScriptWorld::scripts() const {
  const std::lock_guard held(mutex_);
  return scripts_;
}

std::vector<std::string> ScriptWorld::automationChecks() const {
  const std::lock_guard held(mutex_);
  return checks_;
}

void ScriptWorld::setConsent(const std::string& bundleIdentifier, AutomationConsent consent) {
  const std::lock_guard held(mutex_);
  consents_[bundleIdentifier] = consent;
}

AutomationConsent ScriptWorld::consent(const std::string& bundleIdentifier) const {
  const std::lock_guard held(mutex_);
  const auto found = consents_.find(bundleIdentifier);
  return found == consents_.end() ? AutomationConsent::notAsked : found->second;
}

void ScriptWorld::setAnswer(const std::string& bundleIdentifier, AutomationAnswer answer) {
  const std::lock_guard held(mutex_);
  answers_[bundleIdentifier] = answer;
}

void ScriptWorld::forceStatus(const std::string& bundleIdentifier, std::optional<int> status) {
  const std::lock_guard held(mutex_);
  if (status) {
    forcedStatuses_[bundleIdentifier] = *status;
  } else {
    forcedStatuses_.erase(bundleIdentifier);
  }
}

// Takes no lock itself: the caller holds `mutex_`, here and in applicationWithIdentifier.
const ScriptableApplication* ScriptWorld::applicationNamed(const std::string& name) const {
  for (const auto& application : applications_) {
    if (application.name == name) return &application;
  }
  return nullptr;
}

const ScriptableApplication* ScriptWorld::applicationWithIdentifier(const std::string& bundleIdentifier) const {
  for (const auto& application : applications_) {
    if (application.bundleIdentifier == bundleIdentifier) return &application;
  }
  return nullptr;
}

// Stores what the user decided, so later requests find granted or denied and do not ask again
// until the consent is set anew or reset.
AutomationConsent ScriptWorld::ask(const std::string& bundleIdentifier) {
  AutomationAnswer answer;
  {
    const std::lock_guard held(mutex_);
    if (const auto found = answers_.find(bundleIdentifier); found != answers_.end()) answer = found->second;
  }
  // The user thinks it over; under virtual time this moves the clock instead of blocking.
  platform::sleepFor(answer.afterSeconds);
  const AutomationConsent given = answer.grants ? AutomationConsent::granted : AutomationConsent::denied;
  const std::lock_guard held(mutex_);
  consents_[bundleIdentifier] = given;
  return given;
}

// The source is logged first, so scripts that fail to compile or are denied appear in `scripts`
// too.
platform::ScriptAnswer ScriptWorld::run(const std::string& source) {
  std::function<void(const std::string&)> hook;
  {
    const std::lock_guard held(mutex_);
    scripts_.push_back(source);
    hook = beforeRun_;
  }
  // Called on a copy and without the lock, so the hook may call back into this world. Consent it
  // sets counts for this very script, as consent is read further down.
  if (hook) hook(source);
  const ScriptableApplication* target = nullptr;
  {
    const std::lock_guard held(mutex_);
    if (const auto name = toldApplication(source)) target = applicationNamed(*name);
  }
  if (target == nullptr) return std::unexpected(syntaxError());
  // Compiling needs only the application's dictionary, not the application itself.
  const auto compiled = target->compile(source);
  // Comes before consent, so a script with a syntax error neither asks the user nor starts the
  // application.
  if (!compiled) return std::unexpected(syntaxError());

  AutomationConsent given = consent(target->bundleIdentifier);
  if (given == AutomationConsent::notAsked) given = ask(target->bundleIdentifier);
  if (given == AutomationConsent::denied) {
    return std::unexpected(platform::ScriptError{platform::ScriptRunner::kAutomationDenied,
                                                 "Not authorized to send Apple events to " + target->name + "."});
  }
  // Reached with consent alone; a denied script leaves a closed application closed.
  if (!target->isRunning()) target->startForScript();
  return (*compiled)();
}

std::optional<int> ScriptWorld::automationStatus(const std::string& bundleIdentifier, bool askUser) {
  if (bundleIdentifier.empty()) return std::nullopt;
  const ScriptableApplication* target = nullptr;
  {
    const std::lock_guard held(mutex_);
    checks_.push_back(bundleIdentifier + (askUser ? " ask" : " check"));
    // A forced status wins over everything below, even for an application that is not installed or
    // not running.
    if (const auto forced = forcedStatuses_.find(bundleIdentifier); forced != forcedStatuses_.end()) {
      return forced->second;
    }
    target = applicationWithIdentifier(bundleIdentifier);
  }
  // Unlike a script, a check does not start the application. Stored consent stays hidden while it
  // is closed.
  if (target == nullptr || !target->isRunning()) return platform::ScriptRunner::kTargetNotRunning;
  switch (consent(bundleIdentifier)) {
    case AutomationConsent::granted: return platform::ScriptRunner::kAutomationGranted;
    case AutomationConsent::denied: return platform::ScriptRunner::kAutomationDenied;
    case AutomationConsent::notAsked: break;
  }
  // Without `askUser` nothing is stored, so the next check gives the same status.
  if (!askUser) return platform::ScriptRunner::kAutomationWouldAsk;
  return ask(bundleIdentifier) == AutomationConsent::granted ? platform::ScriptRunner::kAutomationGranted
                                                             : platform::ScriptRunner::kAutomationDenied;
}

// True means that an application has this path, not that it came up: Notes without a launch delay
// still gives true, and `launched` is not called.
bool ScriptWorld::open(const std::string& bundlePath, std::function<void(pid_t)> launched) {
  const ScriptableApplication* target = nullptr;
  {
    const std::lock_guard held(mutex_);
    for (const auto& application : applications_) {
      if (application.bundlePath == bundlePath) target = &application;
    }
  }
  if (target == nullptr) return false;
  target->openByWorkspace(std::move(launched));
  return true;
}

}  // namespace sim

namespace platform {

ScriptAnswer ScriptRunner::run(const std::string& source) { return sim::ScriptWorld::shared().run(source); }

std::optional<int> ScriptRunner::automationStatus(const std::string& bundleIdentifier, bool askUser) {
  return sim::ScriptWorld::shared().automationStatus(bundleIdentifier, askUser);
}

}  // namespace platform
