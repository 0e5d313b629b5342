// What the delegate remembers of how the user arranged our icons.

#include "app/launch/AppDelegate.h"

#include "app/StatusItemPositions.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <cmath>

#include <sstream>

// Number, origin, size and scale of each screen in one text, for comparing set-ups. Screen 1 at
// the origin with 1440 by 900 points and scale 2 gives "1@0,0 1440x900*2;". A screen without a
// number is written as 0.
std::string AppDelegate::screenSignature() {
  std::ostringstream signature;
  for (const auto& screen : platform::Screens::all()) {
    signature << (screen.number ? *screen.number : 0) << '@' << screen.frame.minX() << ',' << screen.frame.minY() << ' '
              << screen.frame.width() << 'x' << screen.frame.height() << '*' << screen.backingScaleFactor << ';';
  }
  return signature.str();
}

std::vector<OwnIconRehomePlan::Icon> AppDelegate::rehomeIcons(const std::vector<OwnStatusItem>& items) const {
  std::vector<OwnIconRehomePlan::Icon> icons;
  for (const OwnStatusItem& own : items) {
    platform::StatusButton* button = own.item ? own.item->button() : nullptr;
    platform::Window* window = button ? button->window() : nullptr;
    // An item without a button or window has no place to report, so the result may be shorter than
    // the input; match icons by id, not by index.
    if (!window) continue;
    const platform::Rect frame = window->frame();
    if (frame.width() <= 0) continue;  // hidden or not placed yet
    icons.push_back({own.id, frame.minX(), frame.maxX()});
  }
  return icons;
}

std::optional<AppDelegate::FullLayout> AppDelegate::currentFullLayout(const std::vector<OwnIconRehomePlan::Icon>&,
                                                                      platform::TimeInterval) {
  return std::nullopt;
}

void AppDelegate::learnOwnIconOrder(const std::vector<std::string>&, const std::vector<std::string>&) {}

void AppDelegate::learnFullLayout(const std::vector<OwnIconRehomePlan::Icon>&) {}

// The stored position wins when it is a finite number. A stored NaN or infinity is passed over
// like a missing value, then the default offset for the id is used, and 400 when there is none.
double AppDelegate::placementNow(const std::string& id) const {
  const std::string key = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(id));
  if (const auto stored = platform::Defaults::standard().real(key); stored && std::isfinite(*stored)) return *stored;
  return StatusItemPositions::defaultOffset(id).value_or(400);
}
