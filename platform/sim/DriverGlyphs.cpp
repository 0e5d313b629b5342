// Other applications changing the look of their icons, and telling us so.

#include "platform/sim/Driver.h"

#include "platform/NotificationCenter.h"
#include "platform/Value.h"
#include "platform/sim/BarGlyphs.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sim {
namespace {

// The shape after the one the label names in the bar's cycle, so the look always changes.
BarGlyphs::Shape nextShape(const std::string& label) {
  constexpr std::size_t kCycle = 6;
  for (std::size_t i = 0; i < kCycle; ++i) {
    const std::string name = BarGlyphs::name(BarGlyphs::shapeFor(i));
    if (label.ends_with(" " + name)) return BarGlyphs::shapeFor(i + 1);
  }
  return BarGlyphs::shapeFor(0);
}

}  // namespace

bool Driver::setItemContent(std::uint64_t itemId, double width, platform::ImageRef glyph) {
  if (!std::isfinite(width)) return false;
  const auto held = desktop_.lock();
  BarWorld& bar = desktop_.bar();
  SimStatusItem* item = bar.item(itemId);
  if (!item || item->overflowArrow || item->place) return false;

  const double content = std::clamp(width, 1.0, 400.0);
  item->contentWidth = content;
  if (glyph) {
    item->label = item->ownerName + " picture";
    item->draw = [glyph = std::move(glyph)](platform::Size size, double scale) {
      return BarGlyphs::centred(*glyph, size, scale);
    };
  } else {
    const BarGlyphs::Shape shape = nextShape(item->label);
    const std::string letter =
        item->ownerName.empty()
            ? "?"
            : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(item->ownerName[0]))));
    item->label = item->ownerName + " " + BarGlyphs::name(shape);
    item->draw = [shape, content, letter](platform::Size size, double scale) {
      return BarGlyphs::shape(shape, content, size, scale, letter);
    };
  }
  ++item->contentVersion;
  desktop_.record("item content " + std::to_string(itemId));
  bar.markDirty();
  bar.sync(desktop_);
  return true;
}

void Driver::postGlyphChanged(const std::string& bundleIdentifier, bool layout) {
  platform::ValueDictionary info{{"bundleID", platform::Value(bundleIdentifier)},
                                 {"layout", platform::Value(static_cast<std::int64_t>(layout ? 1 : 0))}};
  platform::DistributedCenter::shared().post(
      platform::Notification{"com.ovtek.Quorvel.glyphChanged", bundleIdentifier + (layout ? "|1" : "|0"), std::move(info)},
      true);
}

}  // namespace sim
