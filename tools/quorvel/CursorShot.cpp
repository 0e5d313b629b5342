#include "tools/quorvel/CursorShot.h"

#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/posix/PngCodec.h"
#include "platform/SymbolCatalogue.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/Driver.h"

#include <memory>

namespace quorvel {
namespace {

// The cursor's picture with its hot spot at `tip` (top-left space of the display's picture).
void drawCursor(platform::Canvas& canvas, platform::Cursor cursor, platform::Point tip) {
  const platform::Color ink = platform::Color::black();
  const platform::Color rim = platform::Color::white();
  switch (cursor) {
    case platform::Cursor::arrow:
      canvas.fillTriangle(tip, {tip.x, tip.y + 17}, {tip.x + 12, tip.y + 12}, rim);
      canvas.fillTriangle({tip.x + 1.5, tip.y + 3.5}, {tip.x + 1.5, tip.y + 13.5}, {tip.x + 8.5, tip.y + 10.5}, ink);
      return;
    case platform::Cursor::iBeam:
      canvas.fillRect(platform::Rect::make(tip.x - 1.5, tip.y - 9, 3, 18), rim);
      canvas.fillRect(platform::Rect::make(tip.x - 0.5, tip.y - 8, 1, 16), ink);
      return;
    case platform::Cursor::pointingHand:
      if (const auto hand = platform::SymbolCatalogue::symbol("hand.point.up.left.fill", 18, platform::FontWeight::regular,
                                                             canvas.scale());
          hand && hand->image) {
        canvas.drawImageTinted(*hand->image, platform::Rect::make(tip.x - 4, tip.y - 1, 18, 18), ink);
      } else {
        canvas.fillOval(platform::Rect::make(tip.x - 5, tip.y - 5, 10, 10), rim);
        canvas.fillOval(platform::Rect::make(tip.x - 3.5, tip.y - 3.5, 7, 7), ink);
      }
      return;
  }
}

}  // namespace

std::expected<void, std::string> writeShotWithCursor(std::size_t displayIndex, const std::string& path) {
  sim::Desktop& desktop = sim::Desktop::shared();
  const auto& displays = desktop.displays();
  if (displayIndex >= displays.size()) return std::unexpected("no display " + std::to_string(displayIndex));
  const platform::ImageRef rendered = sim::DesktopRenderer::render(displays[displayIndex]);
  if (!rendered) return std::unexpected(std::string("the display has no area to picture"));
  auto picture = std::make_shared<platform::Image>(*rendered);
  // Display frames are y up from the primary display's bottom; the pointer is y down from its top.
  const double primary = displays.front().frame.height();
  const platform::Rect frame = displays[displayIndex].frame;
  const platform::Point pointer = desktop.pointer();
  const platform::Point tip{pointer.x - frame.minX(), pointer.y - (primary - frame.maxY())};
  {
    platform::Canvas canvas(picture);
    if (tip.x >= 0 && tip.y >= 0 && tip.x < frame.width() && tip.y < frame.height()) {
      drawCursor(canvas, sim::Driver().cursor(), tip);
    }
    (void)canvas.finish();
  }
  if (auto written = platform::PngCodec::write(*picture, path, platform::Files::kPlainFile); !written) {
    return std::unexpected(written.error().message);
  }
  return {};
}

}  // namespace quorvel
