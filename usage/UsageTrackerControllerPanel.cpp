#include "usage/UsagePanelModel.h"
#include "usage/UsageTrackerController.h"

namespace usage {

// The popover's model comes with the popover itself.
UsagePanelModel UsageTrackerController::panelModel() const { return {}; }

}  // namespace usage
