#include "usage/SharedUsageEntries.h"

#include <cmath>
#include <optional>

namespace usage {

SharedUsageEntries::SharedUsageEntries(Segments segments, Summary summary, bool inTimeOrder)
    : inTimeOrder_(inTimeOrder) {
  for (const auto& pack : segments) {
    size_ += pack->size();
    packedBytes_ += pack->packedBytes();
  }
  entries_ = std::make_shared<const Segments>(std::move(segments));
  summary_ = std::make_shared<const Summary>(std::move(summary));
}

SharedUsageEntries SharedUsageEntries::joined(std::span<const SharedUsageEntries> parts) {
  Segments segments;
  Summary summary;
  bool inTimeOrder = true;
  std::optional<platform::Date> last;
  for (const SharedUsageEntries& part : parts) {
    if (part.empty()) continue;
    segments.insert(segments.end(), part.entries_->begin(), part.entries_->end());
    const Summary& partSummary = *part.summary_;
    if (!partSummary.groupable) summary.groupable = false;
    // Each part is in time order or not as a walk of it says; the joins are checked here.
    if (!part.inTimeOrder_ || (last && partSummary.runs.front().first < *last)) inTimeOrder = false;
    last = partSummary.runs.back().last;
    summary.runs.insert(summary.runs.end(), partSummary.runs.begin(), partSummary.runs.end());
  }
  return SharedUsageEntries(std::move(segments), std::move(summary), inTimeOrder);
}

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
