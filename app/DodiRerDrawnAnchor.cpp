#include "app/DodiRerDrawnAnchor.h"

#include "platform/Color.h"
#include "platform/InputState.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/View.h"
#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace DodiRerDrawnAnchor {
namespace {

// Joins every Space, stays put when Spaces switch, and is skipped by window cycling.
constexpr unsigned kAnchorWindowBehavior = platform::CollectionBehavior::canJoinAllSpaces |
                                           platform::CollectionBehavior::stationary |
                                           platform::CollectionBehavior::ignoresCycle;
static_assert(kAnchorWindowBehavior == 81);

// Keys are identities only; the pointers are never followed.
using ButtonKey = const platform::View*;

std::map<ButtonKey, platform::Rect>& drawnRects() {
  static std::map<ButtonKey, platform::Rect> rects;
  return rects;
}
// Never destroyed: windows torn down during exit could outlive the window server they talk to.
std::map<ButtonKey, std::unique_ptr<platform::Window>>& anchorWindows() {
  static auto* windows = new std::map<ButtonKey, std::unique_ptr<platform::Window>>();
  return *windows;
}
std::function<void()>& clearBroadcastHook() {
  static std::function<void()> hook;
  return hook;
}

std::unique_ptr<platform::Window> makeAnchorWindow() {
  const platform::Rect unit = platform::Rect::make(0, 0, 1, 1);
  auto window = std::make_unique<platform::Window>(unit, platform::WindowStyle::borderless);
  window->setOpaque(false);
  window->setBackgroundColor(platform::Color::clear());
  window->setHasShadow(false);
  window->setIgnoresMouseEvents(true);
  window->setLevel(platform::WindowLevel::statusBar);
  window->setCollectionBehavior(kAnchorWindowBehavior);
  window->setReleasedWhenClosed(false);
  window->setContentView(std::make_unique<platform::View>(unit));
  return window;
}

bool isButtonClick(platform::EventType type) {
  switch (type) {
    case platform::EventType::leftMouseDown:
    case platform::EventType::leftMouseUp:
    case platform::EventType::rightMouseDown:
    case platform::EventType::rightMouseUp:
      return true;
    default:
      return false;
  }
}

// Where the click that is being handled happened, in screen space. A hot key or a timer opens
// panels too; those have no click and never move a panel.
std::optional<platform::Point> currentClickPoint() {
  const auto event = platform::InputState::currentEvent();
  if (!event || !isButtonClick(event->type)) return std::nullopt;
  // A click in another application's window, or on the bare desktop, has no window of ours
  // and is already in screen coordinates.
  if (const platform::Window* window = platform::Window::withNumber(static_cast<std::uint32_t>(event->windowNumber))) {
    return window->convertPointToScreen(event->locationInWindow);
  }
  return event->locationInWindow;
}

// A rectangle of `rect`'s size at the top of the display the user clicked on, centred on the
// click, when that display is not the one `rect` is on.
std::optional<platform::Rect> onClickedScreen(const std::optional<platform::Rect>& rect) {
  if (!rect) return std::nullopt;
  const auto point = currentClickPoint();
  if (!point) return std::nullopt;
  for (const auto& screen : platform::Screens::all()) {
    if (!screen.frame.contains(*point)) continue;
    if (screen.frame.intersects(*rect)) return std::nullopt;
    return platform::Rect::make(point->x - rect->width() / 2, screen.frame.maxY() - rect->height(), rect->width(),
                                rect->height());
  }
  return std::nullopt;
}

}  // namespace

void publish(const std::map<const platform::StatusButton*, platform::Rect>& rects) {
  platform::assertMainThread("DodiRerDrawnAnchor");
  auto& drawn = drawnRects();
  drawn.clear();
  for (const auto& [button, rect] : rects) drawn.emplace(button, rect);
  auto& windows = anchorWindows();
  for (auto it = windows.begin(); it != windows.end();) {
    if (const auto found = drawn.find(it->first); found != drawn.end()) {
      it->second->setFrame(found->second, false);
      ++it;
      continue;
    }
    it->second->orderOut();
    it = windows.erase(it);
  }
}

void clear() {
  platform::assertMainThread("DodiRerDrawnAnchor");
  drawnRects().clear();
  auto windows = std::exchange(anchorWindows(), {});
  for (auto& [button, window] : windows) window->orderOut();
  windows.clear();
  if (clearBroadcastHook()) clearBroadcastHook()();
}

std::optional<platform::Rect> drawnRect(const platform::View* button) {
  if (!button) return std::nullopt;
  const auto& drawn = drawnRects();
  const auto found = drawn.find(button);
  if (found == drawn.end()) return std::nullopt;
  return found->second;
}

std::optional<platform::Rect> openRect(const platform::View* button) {
  platform::assertMainThread("DodiRerDrawnAnchor");
  if (!button) return std::nullopt;
  if (const auto drawn = drawnRect(button)) return onClickedScreen(drawn).value_or(*drawn);
  // Not covered: only a click on another display moves the panel away from the button.
  if (!button->window()) return std::nullopt;
  return onClickedScreen(button->convertToScreen(button->bounds()));
}

std::optional<platform::Screen> screen(const platform::View* button) {
  if (const auto rect = openRect(button)) {
    for (const auto& candidate : platform::Screens::all()) {
      if (candidate.frame.intersects(*rect)) return candidate;
    }
  }
  if (!button || !button->window()) return std::nullopt;
  return button->window()->screen();
}

Placement placement(const platform::View* button) { return {openRect(button), screen(button)}; }

PopoverAnchor popoverAnchor(platform::View& button) {
  const auto rect = openRect(&button);
  if (!rect) return {&button, button.bounds()};
  auto& slot = anchorWindows()[&button];
  if (!slot) slot = makeAnchorWindow();
  slot->setFrame(*rect, false);
  slot->orderFrontRegardless();
  platform::View* content = slot->contentView();
  if (!content) return {&button, button.bounds()};
  return {content, content->bounds()};
}

void setClearBroadcastHook(std::function<void()> hook) { clearBroadcastHook() = std::move(hook); }

platform::Window* anchorWindowForTesting(const platform::View* button) {
  const auto found = anchorWindows().find(button);
  return found == anchorWindows().end() ? nullptr : found->second.get();
}

std::size_t anchorWindowCountForTesting() { return anchorWindows().size(); }

}  // namespace DodiRerDrawnAnchor
