#pragma once

namespace platform {

// The Input Monitoring privacy permission: whether the program may listen to key events.
namespace InputMonitoring {
enum class Access { granted, denied, unknown };
// Reads the access without asking the user.
Access checkListenAccess();
// Asks the system, which may show its prompt; answers whether access is granted now.
bool requestListenAccess();
}  // namespace InputMonitoring

}  // namespace platform
