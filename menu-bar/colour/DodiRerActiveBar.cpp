#include "menu-bar/colour/DodiRerActiveBar.h"

#include "platform/Screen.h"
#include "platform/SkyLight.h"

#include <memory>
#include <mutex>

namespace {

// Looked up once per process, guarded so concurrent first calls look it up once.
struct Lookup {
  std::once_flag once;
  std::optional<platform::SkyLight::Calls> calls;
};

std::unique_ptr<Lookup>& lookup() {
  static auto* state = new std::unique_ptr<Lookup>(std::make_unique<Lookup>());
  return *state;
}

const std::optional<platform::SkyLight::Calls>& calls() {
  Lookup& state = *lookup();
  std::call_once(state.once, [&state] { state.calls = platform::SkyLight::load(); });
  return state.calls;
}

}  // namespace

std::optional<std::uint32_t> DodiRerActiveBar::displayID() {
  const auto& found = calls();
  if (!found || !found->mainConnectionID || !found->copyActiveMenuBarDisplayIdentifier) return std::nullopt;
  const auto identifier = found->copyActiveMenuBarDisplayIdentifier(found->mainConnectionID());
  if (!identifier) return std::nullopt;
  for (const auto& screen : platform::Screens::all()) {
    if (!screen.number) continue;
    const auto uuid = platform::Screens::displayUUID(*screen.number);
    if (uuid && *uuid == *identifier) return screen.number;
  }
  return std::nullopt;
}

void DodiRerActiveBar::resetForTesting() { lookup() = std::make_unique<Lookup>(); }
