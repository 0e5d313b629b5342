#pragma once

// The system-wide gap between status items ("NSStatusItemSpacing"), as the settings edit it.
// Keeps no state of its own; main thread.
namespace DodiRerSpacing {

inline constexpr int kMinimum = 2;
inline constexpr int kMaximum = 30;
inline constexpr int kUnset = 16;

// The spacing in effect: this host's value, else any host's, clamped to 2...30; 16 when
// neither holds a number.
[[nodiscard]] int currentSpacing();
// Writes `spacing`, clamped to 2...30, for this host only and writes the preferences out;
// answers whether the value reached the preferences file.
[[nodiscard]] bool apply(int spacing);

}  // namespace DodiRerSpacing
