#include "app/WorkspaceUtilities.h"

#include "platform/NotificationCenter.h"
#include "platform/PercentDecoding.h"
#include "platform/RunLoop.h"
#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <memory>
#include <optional>
#include <vector>

namespace WorkspaceUtilities {
namespace {

// The one refocus that waits for the program's next activation.
class SecureFieldRefocus {
 public:
  SecureFieldRefocus(platform::SecureTextField& field, platform::Window& window) : field_(&field), window_(&window) {
    token_ = platform::NotificationCenter::shared().addObserver(platform::SharedApplication::kDidBecomeActiveNotification,
                                                                [this](const platform::Notification&) { fire(); });
  }
  ~SecureFieldRefocus() { stopObserving(); }
  SecureFieldRefocus(const SecureFieldRefocus&) = delete;
  SecureFieldRefocus& operator=(const SecureFieldRefocus&) = delete;

 private:
  void stopObserving() {
    if (token_) platform::NotificationCenter::shared().removeObserver(*token_);
    token_.reset();
  }
  void fire();

  platform::WeakRef<platform::SecureTextField> field_;
  platform::WeakRef<platform::Window> window_;
  std::optional<platform::NotificationCenter::Token> token_;
};

std::unique_ptr<SecureFieldRefocus>& pending() {
  static auto* slot = new std::unique_ptr<SecureFieldRefocus>();
  return *slot;
}

void SecureFieldRefocus::fire() {
  stopObserving();
  // Keeps this object alive to the end even when it was the pending one.
  std::unique_ptr<SecureFieldRefocus> self;
  if (pending().get() == this) self = std::move(pending());
  platform::SecureTextField* field = field_.get();
  platform::Window* window = window_.get();
  if (!field || !window || field->window() != window) return;
  // Something else took the focus meanwhile: leave it there.
  if (window->firstResponder() != nullptr) return;
  window->makeFirstResponder(field);
}

// The path inside a file URL (percent escapes undone), a plain path as it is, or the path
// part of another URL.
std::string pathOf(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto slash = url.find('/', scheme + 3);
  std::string path = slash == std::string::npos ? "" : url.substr(slash);
  if (const auto cut = path.find_first_of("?#"); cut != std::string::npos) path.resize(cut);
  return platform::percentDecoded(path);
}

std::string pathExtension(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

bool isFileURL(const std::string& url) { return url.rfind("file://", 0) == 0; }

}  // namespace

void openAppOrURL(const std::string& url) {
  const std::string path = pathOf(url);
  if (pathExtension(path) == "app") {
    const std::string bundle = isFileURL(url) || url.rfind('/', 0) == 0 ? path : url;
    platform::Workspace::openApplication(bundle, platform::OpenConfiguration{}, [](auto, auto) {});
    return;
  }
  (void)platform::Workspace::open(url);
}

void releaseSecureFieldFocus() {
  platform::assertMainThread("releaseSecureFieldFocus");
  std::vector<platform::Window*> windows;
  for (platform::Window* window : {platform::SharedApplication::modalWindow(), platform::SharedApplication::keyWindow()}) {
    if (window) windows.push_back(window);
  }
  for (platform::Window* window : windows) {
    auto* field = dynamic_cast<platform::SecureTextField*>(window->firstResponder());
    if (!field) continue;
    window->makeFirstResponder(nullptr);
    pending() = std::make_unique<SecureFieldRefocus>(*field, *window);
  }
}

bool hasPendingRefocusForTesting() { return pending() != nullptr; }

void resetForTesting() { pending().reset(); }

}  // namespace WorkspaceUtilities
