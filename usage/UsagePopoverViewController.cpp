#include "usage/UsagePopoverViewController.h"

#include "platform/View.h"
#include "usage/UsagePanelModel.h"

namespace usage {

void UsagePopoverViewController::render(const UsagePanelModel&) {}

std::unique_ptr<platform::View> UsagePopoverViewController::loadView() { return std::make_unique<platform::View>(); }

}  // namespace usage
