#include "app/DodiRerDrawnAnchor.h"

#include "platform/StatusButton.h"

namespace DodiRerDrawnAnchor {
namespace {
std::map<const platform::StatusButton*, platform::Rect>& drawnRects() {
  static std::map<const platform::StatusButton*, platform::Rect> rects;
  return rects;
}
std::function<void()>& clearBroadcastHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void publish(const std::map<const platform::StatusButton*, platform::Rect>& rects) { drawnRects() = rects; }

void clear() {
  drawnRects().clear();
  if (clearBroadcastHook()) clearBroadcastHook()();
}

std::optional<platform::Rect> openRect(const platform::StatusButton*) { return std::nullopt; }
std::optional<platform::Screen> screen(const platform::StatusButton*) { return std::nullopt; }

PopoverAnchor popoverAnchor(platform::StatusButton& button) { return {&button, button.bounds()}; }

void setClearBroadcastHook(std::function<void()> hook) { clearBroadcastHook() = std::move(hook); }

}  // namespace DodiRerDrawnAnchor
