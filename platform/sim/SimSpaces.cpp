/*
 * Keeps track of which Space each simulated window is on, with 0 meaning none. strandWindow takes
 * a window off its Space and remembers it, moveWindowToSpace ends that, and placeOrderedInWindow
 * decides where a window being ordered in goes. ownWindowNumbers then leaves out windows on no
 * Space.
 */
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"

namespace sim {

void strandWindow(std::uint32_t number, bool flipPutsBack) {
  const platform::Window* own = platform::Window::withNumber(number);
  // The behaviour at this moment is what placeOrderedInWindow later compares with; a number
  // without a platform window stores 0.
  ShellWorld::shared().stranded[number] = ShellWorld::Stranding{own ? own->collectionBehavior() : 0u, flipPutsBack};
  const auto held = Desktop::shared().lock();
  for (auto& window : Desktop::shared().windows()) {
    if (window.number != number) continue;
    window.space = 0;
    window.onScreen = false;
  }
  Desktop::shared().record("window " + std::to_string(number) + " on no Space");
}

void moveWindowToSpace(std::uint32_t number, std::uint64_t space) {
  ShellWorld::shared().stranded.erase(number);
  const auto held = Desktop::shared().lock();
  for (auto& window : Desktop::shared().windows()) {
    if (window.number != number) continue;
    window.space = space;
    // Only ever turns onScreen off: a window moved to the current Space keeps the value it had.
    if (space != ShellWorld::shared().currentSpace) window.onScreen = false;
  }
}

void placeOrderedInWindow(SimWindow& record, unsigned collectionBehaviour) {
  ShellWorld& world = ShellWorld::shared();
  if (const auto stranded = world.stranded.find(record.number); stranded != world.stranded.end()) {
    // A changed behaviour makes the window server place the window anew, which may or may not
    // find it a Space.
    if (stranded->second.behaviour == collectionBehaviour || !stranded->second.flipPutsBack) {
      // Stranded with behaviour 0 and ordered in with 0, the window stays on no Space. Ordered in
      // with another value and flipPutsBack set, it is forgotten as stranded and joins the current
      // Space.
      record.space = 0;
      record.onScreen = false;
      return;
    }
    world.stranded.erase(stranded);
    record.space = world.currentSpace;
  }
  if ((collectionBehaviour & platform::CollectionBehavior::canJoinAllSpaces) != 0) record.space = world.currentSpace;
  if (record.space != world.currentSpace) record.onScreen = false;
}

}  // namespace sim

namespace platform {

std::optional<std::vector<std::uint32_t>> WindowServer::ownWindowNumbers(NumberListOption option) {
  const sim::ShellWorld& world = sim::ShellWorld::shared();
  std::vector<std::uint32_t> out;
  for (const auto& window : sim::Desktop::shared().windows()) {
    if (window.ownerPid != ProcessInfo::processIdentifier() || window.space == 0) continue;
    // An ordered-out window is on no Space.
    const Window* own = Window::withNumber(window.number);
    if (!own || !own->isVisible()) continue;
    const bool onCurrent = window.space == world.currentSpace;
    if (option == NumberListOption::activeSpace && !onCurrent) continue;
    out.push_back(window.number);
  }
  return out;
}

}  // namespace platform
