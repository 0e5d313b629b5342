/*
 * Reads dark mode and the accent colour from the shared desktop on each call, caching neither.
 */
#include "platform/Appearance.h"

#include "platform/sim/Desktop.h"

namespace platform {

AppearanceName Appearance::current() {
  return sim::Desktop::shared().ui().darkMode ? AppearanceName::darkAqua : AppearanceName::aqua;
}

Color Appearance::accentColor() { return sim::Desktop::shared().ui().accentColor; }

}  // namespace platform
