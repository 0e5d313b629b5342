#include "platform/sim/SimPasteboard.h"

#include "platform/Pasteboard.h"

namespace sim {

PasteboardWorld& PasteboardWorld::shared() {
  static PasteboardWorld world;
  return world;
}

}  // namespace sim

namespace platform {

Pasteboard& Pasteboard::general() {
  static Pasteboard pasteboard;
  return pasteboard;
}

std::optional<std::string> Pasteboard::string(std::string_view type) const { return sim::PasteboardWorld::shared().string(type); }

}  // namespace platform
