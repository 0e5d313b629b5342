#include "platform/ScrollerMath.h"

#include <algorithm>

namespace platform::ScrollerMath {

Knob knob(double visible, double total, double offset) {
  if (visible <= 0 || total <= visible) return Knob{0, std::max(visible, 0.0)};
  const double length = std::min(visible, std::max(kMinimumKnob, visible * visible / total));
  const double travel = visible - length;
  const double most = total - visible;
  return Knob{travel * std::clamp(offset, 0.0, most) / most, length};
}

double offsetForKnobTop(double visible, double total, double knobTop) {
  const Knob sized = knob(visible, total, 0);
  const double travel = visible - sized.length;
  if (travel <= 0) return 0;
  return std::clamp(knobTop, 0.0, travel) / travel * (total - visible);
}

double page(double visible) { return std::max(1.0, visible - kPageOverlap); }

}  // namespace platform::ScrollerMath
