/*
 * Reads the simulated locale; the string is copied while the lock is held.
 */
#include "platform/Locale.h"

#include "platform/sim/Desktop.h"

namespace platform {

std::string Locale::currentIdentifier() {
  const auto held = sim::Desktop::shared().lock();
  return sim::Desktop::shared().localeIdentifier();
}

}  // namespace platform
