/*
 * Runs one status item whose width is divided among several slots and passes a click on to the
 * slot under it. The owner fills slots and then calls rebuild, since nothing else here brings the
 * item's width, image and visibility into line. Width, hit testing and anchorRect all count on the
 * same pitch, kSlotWidth + gap, and must change together.
 */
#include "menu-bar/DodiRerStripItem.h"

#include "platform/Event.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

DodiRerStripItem::DodiRerStripItem(const std::string& autosaveName) {
  item = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  item->setAutosaveName(autosaveName);
  if (auto* button = item->button()) {
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    button->setAction([this](const platform::Event& event) { clicked(event); });
  }
}

DodiRerStripItem::~DodiRerStripItem() {
  if (item) platform::StatusBar::system().removeStatusItem(*item);
}

void DodiRerStripItem::rebuild() {
  ++rebuilds_;
  if (!item) return;
  const double count = static_cast<double>(slots.size());
  // There is one gap fewer than slots: at the default gap of 7, three slots take 3 * 22 + 2 * 7 =
  // 80. Without the empty case the formula would give -7.
  item->setLength(count > 0 ? count * kSlotWidth + (count - 1) * gap : 0);
  if (auto* button = item->button()) {
    button->setImage(slots.empty() ? std::nullopt : slots.front().image);
    button->setTitle(slots.empty() || slots.front().image ? "" : slots.front().tooltip);
  }
  item->setVisible(!slots.empty());
}

std::optional<platform::Rect> DodiRerStripItem::anchorRect(const std::string& slotID) const {
  if (!item || !item->isVisible() || !item->button() || !item->window()) return std::nullopt;
  const auto frame = item->button()->frameOnScreen();
  if (!frame) return std::nullopt;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].id != slotID) continue;
    const double x = frame->minX() + static_cast<double>(i) * (kSlotWidth + gap);
    return platform::Rect::make(x, frame->minY(), kSlotWidth, frame->height());
  }
  return std::nullopt;
}

void DodiRerStripItem::clicked(const platform::Event& event) {
  if (slots.empty()) return;
  const double x = event.locationInWindow.x;
  // Each slot also owns the gap to its right: at a pitch of 29, x = 25 is slot 0 and x = 60 is
  // slot 2. A negative x must not reach the unsigned cast, and a click past the end goes to the
  // last slot.
  std::size_t index = x > 0 ? static_cast<std::size_t>(x / (kSlotWidth + gap)) : 0;
  if (index >= slots.size()) index = slots.size() - 1;
  const bool secondary = event.type == platform::EventType::rightMouseUp ||
                         event.type == platform::EventType::rightMouseDown ||
                         (event.modifierFlags & platform::ModifierFlag::control) != 0;
  // A copy, because onClick may refill slots and would otherwise destroy the function that is
  // running.
  const Slot slot = slots[index];
  if (slot.onClick) slot.onClick(secondary, anchorRect(slot.id).value_or(platform::Rect{}));
}
