#pragma once

namespace platform {

// Seconds since 2001-01-01 00:00:00 UTC, the reference date every stored time uses.
using Date = double;
// A span of time in seconds.
using TimeInterval = double;

// Seconds between 1970-01-01 and 2001-01-01.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;
// The earliest representable date (year 1), which marks "present from the start".
inline constexpr Date kDistantPast = -63114076800.0;
inline constexpr Date kDistantFuture = 63113904000.0;

inline constexpr Date dateFromUnixTime(double unixSeconds) { return unixSeconds - kSecondsFrom1970To2001; }
inline constexpr double unixTimeFromDate(Date date) { return date + kSecondsFrom1970To2001; }

}  // namespace platform
