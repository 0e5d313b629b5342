#include "usage/WeeklyCapMath.h"

#include "usage/CountMath.h"

#include <algorithm>
#include <cmath>

namespace usage::WeeklyCapMath {
namespace {

using Snapshot = UsageHistorySnapshot;
using Run = std::vector<Snapshot>;

constexpr double kWeek = 604800;

// The entries as a cumulative curve of units over time, read at the instants asked for. A
// walk's entries are summed in one pass and only the sums at those instants are kept, not a
// curve point per entry.
class UnitsTimeline {
 public:
  UnitsTimeline(UsageEntryRange entries, std::vector<platform::Date> instants) : instants_(std::move(instants)) {
    // An instant that is not a number is never read: no stretch covers it.
    std::erase_if(instants_, [](platform::Date t) { return std::isnan(t); });
    std::sort(instants_.begin(), instants_.end());
    instants_.erase(std::unique(instants_.begin(), instants_.end()), instants_.end());
    const auto byTime = [](const UsageEntry& a, const UsageEntry& b) { return a.timestamp < b.timestamp; };
    // Entries a walk hands over are in time order already.
    std::vector<UsageEntry> sorted;
    if (!entries.inTimeOrder()) {
      sorted = entries.toVector();
      std::stable_sort(sorted.begin(), sorted.end(), byTime);
    }
    unitsAt_.reserve(instants_.size());
    double running = 0;
    for (const UsageEntry& entry : sorted.empty() ? entries : UsageEntryRange(sorted)) {
      if (!earliest_) earliest_ = entry.timestamp;
      // Every instant before this entry has all its units.
      while (unitsAt_.size() < instants_.size() && instants_[unitsAt_.size()] < entry.timestamp) {
        unitsAt_.push_back(running);
      }
      running += static_cast<double>(entry.units);
    }
    unitsAt_.resize(instants_.size(), running);
  }

  std::optional<platform::Date> earliest() const { return earliest_; }

  // Units of all entries stamped at or before `t`, one of the instants asked for.
  double unitsAtMost(platform::Date t) const {
    const auto found = std::lower_bound(instants_.begin(), instants_.end(), t);
    return unitsAt_[static_cast<std::size_t>(found - instants_.begin())];
  }

  // The logs reach back to `t` and there is a stretch after it up to `until`.
  bool covers(platform::Date t, platform::Date until) const {
    const auto first = earliest();
    return first && *first <= t && until > t;
  }

 private:
  std::vector<platform::Date> instants_;
  std::vector<double> unitsAt_;
  std::optional<platform::Date> earliest_;
};

double squared(std::int64_t points) { return static_cast<double>(CountMath::multiply(points, points)); }

std::vector<Run> sameWeekRuns(const std::vector<Snapshot>& snapshots, const WeeklyCalibrationConfig& config) {
  std::vector<Run> runs;
  for (const Snapshot& s : snapshots) {
    if (!runs.empty()) {
      const Snapshot& p = runs.back().back();
      const bool sameReset =
          !(p.weeklyResetAt && s.weeklyResetAt) || std::fabs(*s.weeklyResetAt - *p.weeklyResetAt) <= config.resetTolerance;
      const bool noDrop = !(p.weeklyAllPercent && s.weeklyAllPercent) ||
                          CountMath::subtract(*p.weeklyAllPercent, *s.weeklyAllPercent) < config.resetDropPercent;
      const bool closeInTime = s.at - p.at <= config.maxRunGap;
      if (sameReset && noDrop && closeInTime) {
        runs.back().push_back(s);
        continue;
      }
    }
    runs.push_back({s});
  }
  return runs;
}

// Rises of the weekly percent within one week; small rises add up against the anchor.
void deltaObservations(const Run& run, const UnitsTimeline& tl, const WeeklyCalibrationConfig& config,
                       std::vector<CapObservation>& out) {
  if (run.size() < 2) return;
  const Snapshot* anchor = &run.front();
  for (std::size_t i = 1; i < run.size(); ++i) {
    const Snapshot& s = run[i];
    if (!anchor->weeklyAllPercent || !s.weeklyAllPercent) continue;
    const std::int64_t d = CountMath::subtract(*s.weeklyAllPercent, *anchor->weeklyAllPercent);
    if (d < config.minDeltaPercent) continue;
    if (tl.covers(anchor->at, s.at)) {
      const double du = tl.unitsAtMost(s.at) - tl.unitsAtMost(anchor->at);
      if (du > 0) {
        out.push_back(CapObservation{du * 100 / static_cast<double>(d), squared(d), CalibrationMode::delta,
                                     anchor->at + (s.at - anchor->at) / 2});
      }
    }
    anchor = &s;
  }
}

// The week's highest reading against all units since the week began.
std::optional<CapObservation> absoluteObservation(const Run& run, const UnitsTimeline& tl,
                                                  const WeeklyCalibrationConfig& config) {
  const Snapshot* best = nullptr;
  for (const Snapshot& s : run) {
    if (!s.weeklyResetAt || !s.weeklyAllPercent || *s.weeklyAllPercent < config.minAbsolutePercent) continue;
    if (!best || *s.weeklyAllPercent > *best->weeklyAllPercent) best = &s;
  }
  if (!best) return std::nullopt;
  const platform::Date weekStart = *best->weeklyResetAt - kWeek;
  if (!tl.covers(weekStart, best->at)) return std::nullopt;
  const double du = tl.unitsAtMost(best->at) - tl.unitsAtMost(weekStart);
  if (!(du > 0)) return std::nullopt;
  const std::int64_t p = *best->weeklyAllPercent;
  return CapObservation{du * 100 / static_cast<double>(p), squared(p), CalibrationMode::absolute, best->at};
}

}  // namespace

std::vector<CapObservation> weeklyCapObservations(UsageEntryRange entries,
                                                  std::span<const UsageHistorySnapshot> snapshots,
                                                  const WeeklyCalibrationConfig& config) {
  std::vector<Snapshot> readings;
  for (const Snapshot& s : snapshots) {
    if (s.weeklyAllPercent) readings.push_back(s);
  }
  std::stable_sort(readings.begin(), readings.end(), [](const Snapshot& a, const Snapshot& b) { return a.at < b.at; });
  // A burst of readings collapses into its last one.
  std::vector<Snapshot> kept;
  for (const Snapshot& s : readings) {
    if (!kept.empty() && s.at - kept.back().at < config.dedupeInterval) {
      kept.back() = s;
    } else {
      kept.push_back(s);
    }
  }
  if (kept.empty()) return {};

  // The instants the observations read the curve at: each reading's, and the start of its week.
  std::vector<platform::Date> instants;
  for (const Snapshot& s : kept) {
    instants.push_back(s.at);
    if (s.weeklyResetAt) instants.push_back(*s.weeklyResetAt - kWeek);
  }
  const UnitsTimeline timeline(entries, std::move(instants));
  std::vector<CapObservation> out;
  for (const Run& run : sameWeekRuns(kept, config)) {
    deltaObservations(run, timeline, config, out);
    if (auto absolute = absoluteObservation(run, timeline, config)) out.push_back(*absolute);
  }
  return out;
}

std::optional<double> weightedMedian(std::span<const CapObservation> observations) {
  if (observations.empty()) return std::nullopt;
  std::vector<CapObservation> sorted(observations.begin(), observations.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CapObservation& a, const CapObservation& b) { return a.capUnits < b.capUnits; });
  double total = 0;
  for (const CapObservation& o : sorted) total += o.weight;
  if (!(total > 0)) return sorted[(sorted.size() - 1) / 2].capUnits;
  const double half = total * 0.5;
  double running = 0;
  for (const CapObservation& o : sorted) {
    running += o.weight;
    if (running >= half) return o.capUnits;
  }
  return sorted.back().capUnits;
}

WeeklyCapEstimate weeklyCapUnits(UsageEntryRange entries, std::span<const UsageHistorySnapshot> snapshots,
                                 std::optional<std::int64_t> sessionCap, const WeeklyCalibrationConfig& config) {
  const auto observations = weeklyCapObservations(entries, snapshots, config);
  WeeklyCapEstimate estimate;
  estimate.observationCount = static_cast<std::int64_t>(observations.size());
  if (observations.empty()) return estimate;

  const auto [earliest, latest] = std::minmax_element(
      observations.begin(), observations.end(),
      [](const CapObservation& a, const CapObservation& b) { return a.midpoint < b.midpoint; });
  estimate.spanDays = (latest->midpoint - earliest->midpoint) / 86400;

  const auto median = weightedMedian(observations);
  if (estimate.observationCount < config.minObservations || !(estimate.spanDays >= config.minSpanDays)) return estimate;
  if (!median || !(*median > 0)) return estimate;
  const double m = *median;
  double total = 0;
  double agreeing = 0;
  for (const CapObservation& o : observations) {
    total += o.weight;
    if (o.capUnits >= m / config.agreementFactor && o.capUnits <= m * config.agreementFactor) agreeing += o.weight;
  }
  if (!(total > 0) || !(agreeing / total >= config.minAgreementShare)) return estimate;
  // A weekly cap below one five-hour session's cap cannot be right.
  if (sessionCap && *sessionCap > 0 && static_cast<double>(*sessionCap) > m) return estimate;
  estimate.units = m;
  return estimate;
}

}  // namespace usage::WeeklyCapMath
