// Makes the own-icon layout memory and hands its entry points on; the frames and places of our
// items as they are now.

#include "launch/AppDelegate.h"

#include "app/StatusItemPositions.h"
#include "launch/own-icons/OwnIconLayoutMemory.h"
#include "launch/screens/ScreenChanges.h"
#include "platform/Defaults.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <cmath>

std::string AppDelegate::screenSignature() { return ScreenChanges::signatureNow(); }

std::vector<OwnIconRehomePlan::Icon> AppDelegate::rehomeIcons(const std::vector<OwnStatusItem>& items) const {
  std::vector<OwnIconRehomePlan::Icon> icons;
  for (const OwnStatusItem& own : items) {
    platform::StatusButton* button = own.item ? own.item->button() : nullptr;
    platform::Window* window = button ? button->window() : nullptr;
    if (!window) continue;
    const platform::Rect frame = window->frame();
    if (!(frame.width() > 0)) continue;  // hidden or not placed yet
    icons.push_back({own.id, frame.minX(), frame.maxX()});
  }
  return icons;
}

std::unique_ptr<OwnIconLayoutMemory> AppDelegate::makeLayoutMemory() {
  return std::make_unique<OwnIconLayoutMemory>(
      OwnIconLayoutMemory::Needs{.manager = [this] { return dodiRerManager_.get(); }});
}

double AppDelegate::placementNow(const std::string& id) const {
  const std::string key = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(id));
  if (const auto stored = platform::Defaults::standard().real(key); stored && std::isfinite(*stored)) return *stored;
  return StatusItemPositions::defaultOffset(id).value_or(400);
}
