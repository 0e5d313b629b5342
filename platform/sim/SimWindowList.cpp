#include "platform/WindowBackend.h"

#include "platform/Bundle.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalInput.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimModalWindow.h"

#include <algorithm>

namespace platform {
namespace {

std::vector<sim::SimWindow>::iterator find(std::uint32_t number) {
  auto& windows = sim::Desktop::shared().windows();
  return std::find_if(windows.begin(), windows.end(), [&](const sim::SimWindow& w) { return w.number == number; });
}

void fill(sim::SimWindow& record, const Window& window) {
  record.layer = window.level();
  record.bounds = ScreenSpace::globalFromAppKit(window.frame(), WindowBackend::primaryScreenHeight());
  record.alpha = window.alphaValue();
  record.ignoresMouse = window.ignoresMouseEvents();
  record.name = window.title();
  record.titledShadow = window.isTitled() && window.hasShadow();
  const bool card = !window.isTitled() && window.hasShadow() && dynamic_cast<const sim::ModalWindow*>(&window);
  record.cardCornerRadius = card ? sim::ModalGround::kCornerRadius : 0;
}

}  // namespace

double WindowBackend::primaryScreenHeight() {
  const auto& displays = sim::Desktop::shared().displays();
  return displays.empty() ? 0 : displays.front().frame.height();
}

std::uint32_t WindowBackend::orderIn(Window& window) {
  sim::Desktop& desktop = sim::Desktop::shared();
  const auto held = desktop.lock();
  auto& windows = desktop.windows();
  sim::SimWindow record;
  if (auto existing = find(window.windowNumber()); window.windowNumber() != 0 && existing != windows.end()) {
    record = std::move(*existing);
    windows.erase(existing);
  } else {
    // A window whose entry went (a reset desktop) is numbered anew.
    const std::uint32_t number = desktop.nextWindowNumber();
    record.number = number;
    record.ownerPid = ProcessInfo::processIdentifier();
    record.ownerName = "Quorvel";
    record.bundleIdentifier = Bundle::main().identifier().value_or(kFallbackBundleIdentifier);
    // The window may be gone by the time the desktop asks; the number finds it if it is not.
    record.draw = [number](double scale) -> ImageRef {
      Window* own = Window::withNumber(number);
      return own ? own->render(scale) : nullptr;
    };
    record.onEvent = [number](const Event& event) {
      // A window under a sheet, or behind a modal window that runs, takes no clicks.
      if (!sim::ModalInput::windowTakesMouse(number)) return;
      if (Window* own = Window::withNumber(number)) own->sendEvent(event);
    };
  }
  fill(record, window);
  record.onScreen = true;
  sim::placeOrderedInWindow(record, window.collectionBehavior());
  const auto front = std::find_if(windows.begin(), windows.end(),
                                  [&](const sim::SimWindow& other) { return other.layer <= record.layer; });
  const std::uint32_t number = record.number;
  windows.insert(front, std::move(record));
  return number;
}

void WindowBackend::update(const Window& window) {
  if (window.windowNumber() == 0) return;
  const auto held = sim::Desktop::shared().lock();
  const auto found = find(window.windowNumber());
  if (found == sim::Desktop::shared().windows().end()) return;
  const int oldLayer = found->layer;
  fill(*found, window);
  if (found->layer != oldLayer && found->onScreen) orderIn(const_cast<Window&>(window));
}

void WindowBackend::orderOut(const Window& window) {
  const auto held = sim::Desktop::shared().lock();
  const auto found = find(window.windowNumber());
  if (window.windowNumber() != 0 && found != sim::Desktop::shared().windows().end()) found->onScreen = false;
}

void WindowBackend::remove(const Window& window) {
  if (window.windowNumber() == 0) return;
  const auto held = sim::Desktop::shared().lock();
  std::erase_if(sim::Desktop::shared().windows(),
                [&](const sim::SimWindow& w) { return w.number == window.windowNumber(); });
}

}  // namespace platform
