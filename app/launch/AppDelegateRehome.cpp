// Putting our icons back beside each other, one at a time.

#include "app/launch/AppDelegate.h"

// Leaves its name in the call log, with no other state changed.
void AppDelegate::startRehomeWatch() { neighbourCallsForTesting.push_back("startRehomeWatch"); }

void AppDelegate::rehomeStackedOwnIcons(bool readChevron) {
  // One entry is written per call, with " chevron" added when readChevron is true.
  neighbourCallsForTesting.push_back(readChevron ? "rehomeStackedOwnIcons chevron" : "rehomeStackedOwnIcons");
}

void AppDelegate::rehomeNext(std::vector<OwnStatusItem>, std::set<std::string>) {}

// Clears the running mark whatever text is passed, so the end of a run is noted the same way for
// each outcome.
void AppDelegate::rehomeFinished(const std::string&) { rehomeRunning = false; }

std::optional<double> AppDelegate::neighbourTarget(const std::string&, const std::vector<OwnIconRehomePlan::Icon>&,
                                                   const std::set<std::string>&) {
  return std::nullopt;
}

std::optional<double> AppDelegate::foreignMinX(const std::string&, double) { return std::nullopt; }
