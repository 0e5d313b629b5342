#pragma once

#include <memory>

// A strong hold on the manager, taken by a task that must run to its end once it has started
// (a click replay, a pile reading, a shield read), though the manager's owner lets go meanwhile.
using ManagerHold = std::shared_ptr<void>;

// Lets go of a hold on a later main-queue turn, so the manager never ends inside one of its own
// calls.
void letGoLater(ManagerHold hold);
