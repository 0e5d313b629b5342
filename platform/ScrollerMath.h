#pragma once

namespace platform {

// Where a vertical scroller's knob sits and what moving it means, from the top of the track
// (y down), for a document `total` points tall seen through `visible` points.
namespace ScrollerMath {

constexpr double kMinimumKnob = 18;
// The strip at the scroll view's right edge that takes the scroller's clicks.
constexpr double kTrackWidth = 12;
// A page keeps this much of the last one in sight, as the system's pages do.
constexpr double kPageOverlap = 10;

struct Knob {
  double top = 0;
  double length = 0;
};

Knob knob(double visible, double total, double offset);
// The offset that puts the knob's top at `knobTop` (kept within the track by the caller's clamp).
double offsetForKnobTop(double visible, double total, double knobTop);
// How far one page moves: the visible height less the overlap, at least one point.
double page(double visible);

}  // namespace ScrollerMath
}  // namespace platform
