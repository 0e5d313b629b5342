#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The console's view of the notices under the chevron: `declutter` runs the hide-icons set-up
// as the settings' button does (asking for Accessibility first when it is missing), and
// `notice KIND` hands the delegate a notice as the manager would, by its case name, with
// `tightRefusedGrant` for a packing refusal for want of Screen Recording. Each prints what the
// prompt under the chevron shows then. `app` gives the running program's delegate.
void addNoticeCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app);
