#pragma once

namespace platform {

// Secure event input: on while a password field (of any application) has the keyboard, so
// that no other process can read what is typed.
namespace SecureInput {
bool isSecureEventInputEnabled();
}  // namespace SecureInput

}  // namespace platform
