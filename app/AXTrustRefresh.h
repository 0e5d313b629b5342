#pragma once

#include "platform/Time.h"

// The system announces a change of the Accessibility grant on the distributed bus, but this
// process's Accessibility client may keep its earlier answer a while. Hearing the notice, we
// post it again 1 s and 4 s later so the saved answer is read anew; a 10 s guard keeps our
// own re-posts from starting further bursts. Main thread only.
namespace AXTrustRefresh {

inline constexpr const char* notice = "com.apple.accessibility.api";

// Registers the observer once per process.
void start();
// One delivery of the notice.
void heard();

platform::Date lastBurstForTesting();
void resetForTesting();

}  // namespace AXTrustRefresh
