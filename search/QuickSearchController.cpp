#include "search/QuickSearchController.h"

#include "platform/StatusButton.h"

void QuickSearchController::installHotKeyIfEnabled() { requests_.push_back("installHotKeyIfEnabled"); }

std::optional<platform::AXElement> QuickSearchController::resolveDodiRerTarget(const std::string&,
                                                                               const std::optional<std::string>&) const {
  return std::nullopt;
}

void QuickSearchController::openPanel(platform::StatusButton* anchor) {
  lastPlacement_ = DodiRerDrawnAnchor::placement(anchor);
  requests_.push_back(anchor ? "openPanel anchored" : "openPanel");
}
