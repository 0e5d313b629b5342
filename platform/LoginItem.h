#pragma once

#include <expected>
#include <string>

namespace platform {

// The program's own registration as a login item, through the system's main-application
// login-item service.
namespace LoginItem {

enum class Status { notRegistered, enabled, requiresApproval };

struct Error {
  std::string localizedDescription;
};

Status status();
[[nodiscard]] std::expected<void, Error> registerMainApp();
[[nodiscard]] std::expected<void, Error> unregisterMainApp();

}  // namespace LoginItem
}  // namespace platform
