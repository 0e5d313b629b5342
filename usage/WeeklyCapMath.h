#pragma once

#include "usage/CapObservation.h"
#include "usage/UsageEntry.h"
#include "usage/UsageEntryRange.h"
#include "usage/UsageHistorySnapshot.h"
#include "usage/WeeklyCalibrationConfig.h"
#include "usage/WeeklyCapEstimate.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace usage {

// How many units make the weekly limit: the weekly percents of the live readings set against
// the units the logs show over the same stretches. Pure; inputs need not be sorted.
namespace WeeklyCapMath {

// The weighted median of the observations, accepted only when enough of them, spread over
// enough days, agree, and it is not below a known session cap.
[[nodiscard]] WeeklyCapEstimate weeklyCapUnits(UsageEntryRange entries,
                                               std::span<const UsageHistorySnapshot> snapshots,
                                               std::optional<std::int64_t> sessionCap,
                                               const WeeklyCalibrationConfig& config);

// For each week of readings, in order: its delta observations, then its absolute one.
[[nodiscard]] std::vector<CapObservation> weeklyCapObservations(UsageEntryRange entries,
                                                                std::span<const UsageHistorySnapshot> snapshots,
                                                                const WeeklyCalibrationConfig& config);

// The cap at which the running weight reaches half the total; with equal weights and an even
// count, the lower middle one.
[[nodiscard]] std::optional<double> weightedMedian(std::span<const CapObservation> observations);

}  // namespace WeeklyCapMath
}  // namespace usage
