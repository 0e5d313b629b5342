/*
 * Keeps the login item's status on the shared desktop, where registering and unregistering change
 * it.
 */
#include "platform/LoginItem.h"

#include "platform/sim/Desktop.h"

namespace platform::LoginItem {

Status status() { return sim::Desktop::shared().loginItem().status; }

std::expected<void, Error> registerMainApp() {
  auto& desktop = sim::Desktop::shared();
  auto& item = desktop.loginItem();
  desktop.record("login item register");
  // The attempt is already recorded by now, but a set failure leaves the status as it was.
  if (item.registerFailure) return std::unexpected(Error{*item.registerFailure});
  item.status = item.registerNeedsApproval ? Status::requiresApproval : Status::enabled;
  return {};
}

std::expected<void, Error> unregisterMainApp() {
  auto& desktop = sim::Desktop::shared();
  auto& item = desktop.loginItem();
  desktop.record("login item unregister");
  // As when registering, a failure keeps the old status.
  if (item.unregisterFailure) return std::unexpected(Error{*item.unregisterFailure});
  item.status = Status::notRegistered;
  return {};
}

}  // namespace platform::LoginItem
