#include "usage/SharedUsageEntries.h"

#include <cmath>

namespace usage {

SharedUsageEntries::Summary SharedUsageEntries::summarised(const PackedUsageEntries& pack) {
  Summary summary;
  PackedUsageEntries::Reader reader(pack);
  PackedUsageEntries::Reader runStart = reader;
  PackedUsageEntries::Item item;
  while (reader.next(item)) {
    const UsageEntry entry = entryOf(item);
    if (summary.runs.empty() || summary.runs.back().count == kRunLength) {
      summary.runs.push_back(Run{.start = runStart, .first = entry.timestamp});
    }
    runStart = reader;
    const TokenBreakdown& t = entry.tokens;
    if (std::isnan(entry.timestamp) || entry.lines < 0 || entry.units < 0 || t.input < 0 || t.output < 0 || t.cacheCreation < 0 ||
        t.cacheRead < 0) {
      summary.groupable = false;
    }
    Run& run = summary.runs.back();
    ++run.count;
    run.last = entry.timestamp;
    run.lines = CountMath::add(run.lines, entry.lines);
    run.units = CountMath::add(run.units, entry.units);
    run.tokens += entry.tokens;
    auto model = run.byModel.begin();
    while (model != run.byModel.end() && !(model->first == entry.model)) ++model;
    if (model == run.byModel.end()) {
      run.byModel.emplace_back(entry.model, entry.tokens);
    } else {
      model->second += entry.tokens;
    }
  }
  return summary;
}

}  // namespace usage
