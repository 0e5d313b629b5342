#include "app/WindowSpaceRepair.h"

#include "app/DodiRerDiag.h"
#include "app/WindowSpaceRule.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace WindowSpaceRepair {
namespace {

constexpr platform::TimeInterval kCheckDelay = 0.15;
constexpr platform::TimeInterval kPutBackHold = 0.3;

struct State {
  std::vector<platform::NotificationCenter::Token> observers;
  std::map<std::int64_t, int> repairs;
};

State& state() {
  static State shared;
  return shared;
}

bool isOnScreenInWindowServer(std::int64_t number) {
  if (number < 0 || number > std::numeric_limits<std::uint32_t>::max()) return false;
  const auto info = platform::WindowServer::window(static_cast<std::uint32_t>(number));
  return info && info->isOnScreen;
}

// The dynamic type's name without its namespace, for the log line.
std::string className(const platform::Window& window) {
  const char* mangled = typeid(window).name();
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                               &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

void bringFront(platform::Window& window) {
  if (window.isKeyWindow()) window.makeKeyAndOrderFront();
  else window.orderFrontRegardless();
}

void finishPutBack(platform::Window& window, unsigned oldBehaviour, WindowSpaceRule::Flip flip) {
  window.setCollectionBehavior(oldBehaviour);
  if (window.isVisible()) bringFront(window);
  const std::int64_t number = window.windowNumber();
  const bool onScreen = isOnScreenInWindowServer(number);
  // Still off screen: leave the count, so the window is not put back again until it has been seen.
  if (onScreen) state().repairs.erase(number);
  DodiRerDiag::line("PUTBACK window " + std::to_string(number) + " (" + className(window) + ", " +
                    WindowSpaceRule::name(flip) + ") was on no Space - put back, on screen now: " +
                    (onScreen ? "true" : "false"));
}

void check(platform::Window& window) {
  const std::int64_t number = window.windowNumber();
  if (number < 1) return;
  if (isOnScreenInWindowServer(number)) {
    state().repairs.erase(number);
    return;
  }
  const auto listed = platform::WindowServer::ownWindowNumbers(platform::WindowServer::NumberListOption::allSpaces);
  const bool onSomeSpace = listed && std::ranges::find(*listed, static_cast<std::uint32_t>(number)) != listed->end();
  const auto entry = state().repairs.find(number);
  const int count = entry == state().repairs.end() ? 0 : entry->second;
  if (window.isMiniaturized() || !window.isVisible() || onSomeSpace || count > 0) return;

  state().repairs[number] = count + 1;
  const unsigned oldBehaviour = window.collectionBehavior();
  const WindowSpaceRule::Plan plan = WindowSpaceRule::plan(oldBehaviour);
  window.setCollectionBehavior(plan.temporaryBehaviour);
  bringFront(window);
  platform::MainQueue::asyncAfter(kPutBackHold, [weak = platform::WeakRef<platform::Window>(&window), oldBehaviour,
                                                 flip = plan.flip] {
    if (platform::Window* alive = weak.get()) finishPutBack(*alive, oldBehaviour, flip);
  });
}

void checkLaterWeak(platform::WeakRef<platform::Window> weak) {
  platform::MainQueue::asyncAfter(kCheckDelay, [weak] {
    if (platform::Window* alive = weak.get()) check(*alive);
  });
}

void checkTitled(const platform::Notification& notification) {
  const auto found = notification.userInfo.find("window");
  if (found == notification.userInfo.end()) return;
  const auto number = found->second.integerValue();
  if (!number || *number < 1 || *number > std::numeric_limits<std::uint32_t>::max()) return;
  platform::Window* window = platform::Window::withNumber(static_cast<std::uint32_t>(*number));
  if (window && window->isTitled()) checkLaterWeak(window);
}

}  // namespace

void start() {
  platform::assertMainThread("WindowSpaceRepair::start");
  if (!state().observers.empty()) return;
  auto& center = platform::NotificationCenter::shared();
  state().observers.push_back(center.addObserver(platform::Window::kDidBecomeKeyNotification, checkTitled));
  state().observers.push_back(center.addObserver(platform::Window::kDidBecomeMainNotification, checkTitled));
  state().observers.push_back(
      center.addObserver(platform::SharedApplication::kDidBecomeActiveNotification, [](const platform::Notification&) {
        for (platform::Window* window : platform::Window::all()) {
          if (window->isVisible() && window->isTitled()) checkLaterWeak(window);
        }
      }));
}

void checkLater(platform::Window& window) { checkLaterWeak(&window); }

const std::map<std::int64_t, int>& repairsForTesting() { return state().repairs; }

void resetForTesting() {
  for (const auto token : state().observers) platform::NotificationCenter::shared().removeObserver(token);
  state() = State{};
}

}  // namespace WindowSpaceRepair
