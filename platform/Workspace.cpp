#include "platform/Workspace.h"

#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <limits>
#include <memory>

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

namespace {

// The one refocus that waits for the program's next activation.
class SecureFieldRefocus {
 public:
  SecureFieldRefocus(SecureTextField& field, Window& window) : field_(&field), window_(&window) {
    token_ = NotificationCenter::shared().addObserver(SharedApplication::kDidBecomeActiveNotification,
                                                      [this](const Notification&) { fire(); });
  }
  ~SecureFieldRefocus() { stopObserving(); }
  SecureFieldRefocus(const SecureFieldRefocus&) = delete;
  SecureFieldRefocus& operator=(const SecureFieldRefocus&) = delete;

 private:
  void stopObserving() {
    if (token_) NotificationCenter::shared().removeObserver(*token_);
    token_.reset();
  }
  void fire();

  WeakRef<SecureTextField> field_;
  WeakRef<Window> window_;
  std::optional<NotificationCenter::Token> token_;
};

std::unique_ptr<SecureFieldRefocus>& pendingRefocus() {
  static auto* slot = new std::unique_ptr<SecureFieldRefocus>();
  return *slot;
}

void SecureFieldRefocus::fire() {
  stopObserving();
  // Keeps this object alive to the end even when it was the pending one.
  std::unique_ptr<SecureFieldRefocus> self;
  if (pendingRefocus().get() == this) self = std::move(pendingRefocus());
  SecureTextField* field = field_.get();
  Window* window = window_.get();
  if (!field || !window || field->window() != window) return;
  // Something else took the focus meanwhile: leave it there.
  if (window->firstResponder() != nullptr) return;
  window->makeFirstResponder(field);
}

}  // namespace

void Workspace::releaseSecureFieldFocus() {
  assertMainThread("releaseSecureFieldFocus");
  std::vector<Window*> windows;
  for (Window* window : {SharedApplication::modalWindow(), SharedApplication::keyWindow()}) {
    if (window) windows.push_back(window);
  }
  for (Window* window : windows) {
    auto* field = dynamic_cast<SecureTextField*>(window->firstResponder());
    if (!field) continue;
    window->makeFirstResponder(nullptr);
    pendingRefocus() = std::make_unique<SecureFieldRefocus>(*field, *window);
  }
}

bool Workspace::hasPendingSecureFieldRefocusForTesting() { return pendingRefocus() != nullptr; }

void Workspace::resetSecureFieldRefocusForTesting() { pendingRefocus().reset(); }

}  // namespace platform
