#include "app/AnchorDismissGuard.h"

#include "app/DodiRerDrawnAnchor.h"
#include "platform/InputState.h"
#include "platform/Screen.h"
#include "platform/StatusItem.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

std::optional<platform::Screen> firstScreenHolding(platform::Point point, const std::vector<platform::Screen>& screens) {
  for (const auto& screen : screens) {
    if (AnchorDismissGuard::liesIn(point, screen.frame)) return screen;
  }
  return std::nullopt;
}

// The height of the menu-bar window that spans the screen, read from the window list: the
// first layer-24 window that matches the screen's left edge, top and width to within 1 pt.
double measuredBarHeight(const platform::Screen& screen, double primaryTop) {
  const double top = primaryTop - screen.frame.maxY();
  for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop)) {
    if (window.layer != platform::WindowLayer::mainMenu) continue;
    if (std::abs(window.bounds.minX() - screen.frame.minX()) > 1) continue;
    if (std::abs(window.bounds.minY() - top) > 1) continue;
    if (std::abs(window.bounds.width() - screen.frame.width()) > 1) continue;
    if (window.bounds.height() > 1) return window.bounds.height();
  }
  return 0;
}

}  // namespace

bool AnchorDismissGuard::liesIn(platform::Point p, const platform::Rect& r) {
  return r.minX() <= p.x && p.x < r.maxX() && r.minY() <= p.y && p.y <= r.maxY();
}

void AnchorDismissGuard::recordDismiss(const platform::View* anchor, std::optional<platform::Rect> rect,
                                       platform::Point point, double timestamp) {
  const platform::Window* window = anchor ? anchor->window() : nullptr;
  if (!window) {
    record.reset();
    return;
  }
  const platform::Rect a = rect ? *rect : DodiRerDrawnAnchor::openRect(anchor).value_or(anchor->convertToScreen(anchor->bounds()));
  const auto screens = platform::Screens::all();
  const auto clicked = firstScreenHolding(point, screens);
  platform::Rect span = a;
  // A dismissing click on another display's bar: the anchor's width, centred on the click.
  if (clicked && !clicked->frame.intersects(a)) {
    span = platform::Rect::make(point.x - a.width() * 0.5, clicked->frame.maxY() - a.height(), a.width(), a.height());
  }
  const auto zone = hitZone(span, point, window);
  if (zone && liesIn(point, *zone)) {
    record = Record{timestamp, *zone};
    return;
  }
  record.reset();
}

std::optional<platform::Rect> AnchorDismissGuard::hitZone(const platform::Rect& span, platform::Point point,
                                                          const platform::Window* anchorWindow) {
  const auto screens = platform::Screens::all();
  std::optional<platform::Screen> screen;
  for (const auto& candidate : screens) {
    if (liesIn(point, candidate.frame) && candidate.frame.intersects(span)) {
      screen = candidate;
      break;
    }
  }
  if (!screen && anchorWindow) screen = anchorWindow->screen();
  if (!screen) screen = platform::Screens::main();
  if (!screen) return std::nullopt;
  const double primaryTop = screens.empty() ? 0 : screens.front().frame.maxY();
  const double barHeight = std::max({screen->frame.maxY() - screen->visibleFrame.maxY(),
                                     measuredBarHeight(*screen, primaryTop), platform::StatusBar::system().thickness()});
  return platform::Rect::make(span.minX(), screen->frame.maxY() - barHeight, span.width(), barHeight);
}

std::optional<platform::Point> AnchorDismissGuard::clickPoint(const std::optional<platform::Event>& event) {
  if (!event || !event->isMouseButtonEvent()) return std::nullopt;
  if (const platform::Window* window = platform::Window::withNumber(static_cast<std::uint32_t>(event->windowNumber))) {
    return window->convertPointToScreen(event->locationInWindow);
  }
  return event->locationInWindow;
}

bool AnchorDismissGuard::shouldSwallowOpen() {
  const std::optional<Record> taken = std::exchange(record, std::nullopt);
  const auto event = platform::InputState::currentEvent();
  if (!taken || !event) return false;
  const auto point = clickPoint(event);
  if (!point) return false;
  const double elapsed = event->timestamp - taken->at;
  return elapsed >= 0 && elapsed < kWindow && liesIn(*point, taken->zone);
}
