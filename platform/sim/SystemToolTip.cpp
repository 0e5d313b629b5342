/*
 * Decides on each call whether a tool tip is due and paints it, keeping no state between calls.
 * shown() compares the time of the last mouse move with that of the last input, waits out
 * delaySeconds(), asks textAt() for the words, then measures them and has ToolTipMath place the
 * box. draw() takes that result, and must use the same font and padding that sized the box or the
 * text no longer fits it.
 */
#include "platform/sim/SystemToolTip.h"

#include "platform/Canvas.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/ToolTipMath.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// The system's tool-tip face: 11 pt text with a little room around it.
const platform::Font kTipFont{11, platform::FontWeight::regular};
constexpr double kTipPaddingX = 5;
constexpr double kTipPaddingY = 2;
constexpr double kTipCornerRadius = 4;
// Beyond a minute a delay is a bad value, not one anyone waits for.
constexpr std::int64_t kLongestDelayMilliseconds = 60000;

// The first display's height is the pivot for turning y over between y-down global points and y-up
// screen points; 0 with no displays.
double primaryHeight(Desktop& desktop) {
  return desktop.displays().empty() ? 0 : desktop.displays().front().frame.height();
}

std::optional<platform::Rect> displayUnder(Desktop& desktop, platform::Point global) {
  for (const Display& display : desktop.displays()) {
    const platform::Rect frame = platform::ScreenSpace::globalFromAppKit(display.frame, primaryHeight(desktop));
    if (frame.contains(global)) return frame;
  }
  return std::nullopt;
}

}  // namespace

double SystemToolTip::delaySeconds() {
  const std::optional<std::int64_t> set = platform::Defaults::standard().integer("NSInitialToolTipDelay");
  if (!set) return kSystemDelaySeconds;
  // A setting of 250 gives 0.25 s, a negative one 0, and 90000 is held to 60 s.
  return static_cast<double>(std::clamp<std::int64_t>(*set, 0, kLongestDelayMilliseconds)) / 1000.0;
}

std::string SystemToolTip::textAt(Desktop& desktop, platform::Point global) {
  const SimWindow* under = InputWorld::windowAt(desktop, global);
  // Only the window reported at the point is tried: when another process owns it, the answer is
  // empty and windows beneath are not searched.
  if (!under || under->ownerPid != platform::ProcessInfo::processIdentifier()) return {};
  platform::Window* window = platform::Window::withNumber(under->number);
  if (!window || !window->contentView()) return {};
  // Turns y over for the y-up screen space: with a primary height of 900, global y 100 becomes
  // 800.
  const platform::Point inWindow =
      window->convertPointFromScreen(platform::Point{global.x, primaryHeight(desktop) - global.y});
  const platform::Rect content = window->contentRectForFrameRect(window->frame());
  // Takes off the gap between the frame's lower edge and the content's, so that y counts from the
  // content.
  const platform::Point inContent{inWindow.x, inWindow.y - (content.minY() - window->frame().minY())};
  // Climbs from the hit view through its superviews, so a view without a tip shows its nearest
  // ancestor's. The point is converted afresh for each view.
  for (const platform::View* view = window->contentView()->hitTest(inContent); view; view = view->superview()) {
    std::string tip = view->toolTipAt(view->convertFromWindow(inContent));
    if (!tip.empty()) return tip;
  }
  return {};
}

std::optional<ShownToolTip> SystemToolTip::shown(Desktop& desktop) {
  InputWorld& input = InputWorld::shared();
  const auto moved = input.lastInputAt(static_cast<std::uint32_t>(platform::EventType::mouseMoved));
  // The move itself can be the latest input, so equal times must still allow a tip; hence the
  // strict comparison below.
  const auto anything = input.lastInputAt(std::nullopt);
  // A click, key or scroll after the last move puts the tip away until the pointer moves again.
  if (!moved || (anything && *anything > *moved)) return std::nullopt;
  if (platform::RunLoop::main().uptime() - *moved < delaySeconds()) return std::nullopt;
  const platform::Point pointer = desktop.pointer();
  std::string text = textAt(desktop, pointer);
  if (text.empty()) return std::nullopt;
  const auto display = displayUnder(desktop, pointer);
  if (!display) return std::nullopt;
  const platform::TextMetrics metrics = platform::Canvas::measureText(text, kTipFont);
  // Rounding up before padding keeps fractional text inside the box: a width of 83.2 gives 84 + 10
  // = 94.
  const platform::Size size{std::ceil(metrics.width) + 2 * kTipPaddingX,
                            std::ceil(metrics.ascent + metrics.descent) + 2 * kTipPaddingY};
  return ShownToolTip{std::move(text), ToolTipMath::place(pointer, size, *display)};
}

void SystemToolTip::draw(platform::Canvas& canvas, const ShownToolTip& tip, bool dark) {
  using platform::Color;
  const platform::Rect box = tip.box;
  // The shadow goes first so the box covers its middle. Grown by 1 and moved down 1, it shows 2
  // points below, 1 at each side and none above.
  canvas.fillRoundedRect(box.insetBy(-1, -1).offsetBy(0, 1), kTipCornerRadius + 1, Color::black(0.12));
  canvas.fillRoundedRect(box, kTipCornerRadius, dark ? Color::rgb(58, 58, 60) : Color::rgb(246, 246, 246));
  // Half of the 0.5 stroke falls on either side of its path, so an inset of 0.25 keeps it within
  // the box.
  canvas.strokeRoundedRect(box.insetBy(0.25, 0.25), kTipCornerRadius, dark ? Color::white(0.2) : Color::black(0.18), 0.5);
  const platform::TextMetrics metrics = platform::Canvas::measureText(tip.text, kTipFont);
  // Text is placed by its baseline, hence the ascent added below the top padding.
  canvas.drawText(tip.text, platform::Point{box.minX() + kTipPaddingX, box.minY() + kTipPaddingY + metrics.ascent}, kTipFont,
                  dark ? Color::white(0.9) : Color::black(0.85));
}

}  // namespace sim
