#pragma once

#include "platform/Time.h"

namespace platform {

// The one way system code reads time; it follows the main loop's time source.
namespace Clock {
Date now();
// Seconds since boot; moves with virtual time.
TimeInterval uptime();
}  // namespace Clock

// A blocking wait for background code. Under virtual time it moves the clock instead.
void sleepFor(TimeInterval seconds);

}  // namespace platform
