#include "platform/Accessibility.h"

#include "platform/RunLoop.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"

namespace platform {
namespace {

sim::AXWorld& world() {
  sim::Desktop& desktop = sim::Desktop::shared();
  // Only the main thread may look at the bar; other threads read the trees it last left.
  if (RunLoop::main().isMainThread()) desktop.ax().refreshIfNeeded(desktop);
  return desktop.ax();
}

}  // namespace

AXElement AXElement::application(pid_t pid) { return makeForBackend(pid, sim::AXWorld::kApplicationNode, kDefaultMessagingTimeout); }

std::expected<AXValue, AXError> AXElement::attribute(const std::string& name) const {
  return world().attribute(*this, name);
}

std::expected<std::vector<std::expected<AXValue, AXError>>, AXError> AXElement::attributes(
    const std::vector<std::string>& names) const {
  return world().attributes(*this, names);
}

std::expected<std::vector<std::string>, AXError> AXElement::actionNames() const { return world().actionNames(*this); }

std::expected<void, AXError> AXElement::perform(const std::string& action) const { return world().perform(*this, action); }

bool Accessibility::isProcessTrusted() { return sim::Desktop::shared().isGranted(sim::Permission::accessibility); }

bool Accessibility::isProcessTrustedWithPrompt() {
  assertMainThread("Accessibility::isProcessTrustedWithPrompt");
  sim::Desktop& desktop = sim::Desktop::shared();
  sim::PermissionRecord& record = desktop.permissions()[sim::Permission::accessibility];
  ++record.requests;
  desktop.record("ask accessibility");
  if (record.granted) return true;
  if (record.grantOnRequest) {
    sim::AXWorld::setTrusted(desktop, true);
    return true;
  }
  // The box already up stays as it is; the system does not stack a second one.
  if (!sim::askBoxUp()) sim::showAskBox();
  return false;
}

}  // namespace platform
