#include "usage/CodexView.h"

#include "usage/CountMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace usage {
namespace {

// A reading that is not a number shows 0; one beyond the range of an Int shows its end.
int wholePercent(double percent) {
  if (std::isnan(percent)) return 0;
  const std::int64_t rounded = CountMath::roundedFromDouble(percent);
  return static_cast<int>(std::clamp<std::int64_t>(rounded, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

CodexView CodexView::fromCodexUsage(const CodexUsage& usage) {
  CodexView view;
  view.primaryPercent = wholePercent(usage.primaryPercent);
  view.primaryResetAt = usage.primaryResetsAt;
  view.primaryWindowMinutes = usage.primaryWindowMinutes;
  view.secondaryPercent = wholePercent(usage.secondaryPercent);
  view.secondaryResetAt = usage.secondaryResetsAt;
  view.secondaryWindowMinutes = usage.secondaryWindowMinutes;
  view.planType = usage.planType;
  view.asOf = usage.asOf;
  return view;
}

}  // namespace usage
