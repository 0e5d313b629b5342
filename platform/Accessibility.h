#pragma once

namespace platform {

// The Accessibility permission as far as the program checks it.
namespace Accessibility {
// Whether the process is trusted for Accessibility (the system's trust check, no prompt).
bool isProcessTrusted();
}  // namespace Accessibility

}  // namespace platform
