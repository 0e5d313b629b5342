/*
 * Draws several glyphs as one picture in a single status item and works out from the x position
 * which slot a click or tool tip belongs to. `setSlots` and `setGap` lead to `rebuild`, which cuts
 * each glyph to its ink, has the layout functions place them, composes the picture and registers
 * the tool-tip rectangles. Placements are kept in the picture's own coordinates, starting at 0,
 * and `layoutOriginX` converts between those and the button's. After a full rebuild `slots_` and
 * `placements_` match index for index, which is how a hit finds its slot.
 */
#include "menu-bar/own-icons/DodiRerStripItem.h"

#include "app/StatusItemPositions.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/ImageDrawing.h"
#include "platform/InputState.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Glyphs are cut and composed at twice their size, so half-point ink edges survive.
constexpr double kDrawScale = 2;

// A left click with Control held counts as secondary too; without an event the click is taken as
// primary.
bool isSecondaryClick(const std::optional<platform::Event>& event) {
  if (!event) return false;
  return event->type == platform::EventType::rightMouseDown || event->type == platform::EventType::rightMouseUp ||
         (event->modifierFlags & platform::ModifierFlag::control) != 0;
}

}  // namespace

// The strip is reached through a weak reference, so a request that comes after it is gone gets an
// empty text, as does a point outside every slot.
std::string DodiRerStripItem::ToolTipOwner::stringForToolTip(const platform::View&, int, platform::Point point) const {
  platform::assertMainThread("DodiRerStripItem::ToolTipOwner");
  DodiRerStripItem* strip = owner.get();
  if (!strip) return {};
  return strip->tooltip(point).value_or(std::string());
}

DodiRerStripItem::DodiRerStripItem(const std::string& baseAutosaveName) {
  item = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  item->setAutosaveName(StatusItemPositions::liveName(baseAutosaveName));
  if (platform::StatusButton* button = item->button()) {
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    platform::WeakRef<DodiRerStripItem> weak(this);
    button->setAction([weak](const platform::Event&) {
      if (DodiRerStripItem* strip = weak.get()) strip->buttonClicked();
    });
  }
  // One owner serves all rectangles of every rebuild: it looks the slot up from the point, so it
  // needs no data per slot.
  tooltipOwner_ = std::make_shared<ToolTipOwner>(*this);
}

DodiRerStripItem::~DodiRerStripItem() {
  if (item) platform::StatusBar::system().removeStatusItem(*item);
}

void DodiRerStripItem::setSlots(std::vector<Slot> slots) {
  slots_ = std::move(slots);
  rebuild();
}

void DodiRerStripItem::setGap(double gap) {
  if (gap == gap_) return;
  gap_ = gap;
  rebuild();
}

void DodiRerStripItem::rebuild() {
  // Counted before the button check, so a rebuild that stops there is counted as well.
  ++rebuilds_;
  platform::StatusButton* button = item ? item->button() : nullptr;
  if (!button) return;

  std::vector<std::optional<platform::Icon>> inks;
  std::vector<DodiRerStripLayout::Slot> layoutSlots;
  for (const Slot& slot : slots_) {
    const platform::ImageRef source = slot.image ? slot.image->image : nullptr;
    const auto cached = inkCache_.find(slot.id);
    // The id alone is not enough: a slot given a new picture under its old id must be cut again.
    // Entries are kept when a slot leaves, so one that returns with the same picture skips the
    // pixel scan.
    const bool reusable = cached != inkCache_.end() && cached->second.source == source;
    if (!reusable) {
      std::optional<platform::Icon> ink = source ? inkTight(*source, kInkAlphaThreshold) : std::nullopt;
      // A glyph without ink above the threshold is drawn as it is.
      if (!ink) ink = slot.image;
      inkCache_[slot.id] = InkEntry{source, std::move(ink)};
    }
    const std::optional<platform::Icon>& ink = inkCache_[slot.id].ink;
    inks.push_back(ink);
    // A slot without a picture gets width 0 but still takes its place in the list; leaving it out
    // would shift the indices that clicks and tool tips rely on.
    layoutSlots.push_back(DodiRerStripLayout::Slot{slot.id, std::max(ink ? ink->size().width : 0.0, 0.0)});
  }

  placements_ = DodiRerStripLayout::placements(layoutSlots, gap_, 0, kGlyphHeight);
  // The old rectangles go before the check for an empty strip, so a strip that has lost its slots
  // keeps no tool tips.
  button->removeAllToolTips();
  button->setToolTip("");
  if (placements_.empty()) {
    button->setImage(std::nullopt);
    return;
  }

  // Must use the same slots, gap and edge as the placements above, or the picture's width would
  // not match the hit rectangles.
  const double total = DodiRerStripLayout::totalWidth(layoutSlots, gap_, 0);
  // The composed picture draws itself at each display's scale from the inks and places of now.
  struct Placed {
    platform::ImageRef ink;
    platform::Rect rect;
  };
  std::vector<Placed> placed;
  for (std::size_t i = 0; i < placements_.size(); ++i) {
    if (!inks[i] || !inks[i]->image) continue;
    const platform::Size size = inks[i]->size();
    // The glyph's offset is taken from the bottom edge, in the picture's unflipped space.
    const double fromBottom = std::round((kGlyphHeight - size.height) * 0.5);
    // The offset is rounded to a whole point: ink 15 points tall gives (22 - 15) * 0.5 = 3.5,
    // which becomes 4 below and leaves 3 above.
    placed.push_back({inks[i]->image, platform::Rect::make(placements_[i].draw.minX(), fromBottom, size.width, size.height)});
  }
  // The drawing function owns its list of inks and places, so it reads neither `inkCache_` nor
  // `placements_` when it runs later.
  auto composed = platform::ImageDrawing::make(platform::Size{total, kGlyphHeight}, platform::ImageDrawing::Orientation::unflipped,
                                               [placed = std::move(placed)](const platform::ImageDrawing::Context& context) {
                                                 for (const Placed& each : placed) context.canvas.drawImage(*each.ink, each.rect);
                                                 return true;
                                               });
  button->setImage(platform::Icon{std::move(composed), true, ""});
  button->setTitle("");

  if (!tooltipOwner_) return;
  // Setting the picture lays the bar out again, so the button's bounds are current here.
  const platform::Rect bounds = button->bounds();
  const double originX = layoutOriginX();
  for (const DodiRerStripLayout::Placement& placement : placements_) {
    // Hit rectangles are used across and the button's bounds up and down, so the tip also shows
    // over gaps and at any height.
    button->addToolTip(platform::Rect::make(originX + placement.hit.minX(), bounds.minY(), placement.hit.width(),
                                            bounds.height()),
                       tooltipOwner_);
  }
}

// Add this to go from layout to button coordinates, subtract it to come back. A button 60 points
// wide with 51 points of content gives floor(4.5) = 4, plus the left edge of the bounds.
double DodiRerStripItem::layoutOriginX() const {
  const platform::StatusButton* button = item ? item->button() : nullptr;
  if (!button) return 0;
  // The button centres its picture the way it draws it.
  return std::floor((button->bounds().width() - button->contentWidth()) / 2) + button->bounds().minX();
}

// Takes the drawn rectangle, not the wider hit rectangle, so the gaps beside the glyph are not
// part of it.
std::optional<platform::Rect> DodiRerStripItem::localRect(const std::string& slotID) const {
  const auto found = std::ranges::find(placements_, slotID, &DodiRerStripLayout::Placement::id);
  if (found == placements_.end()) return std::nullopt;
  platform::Rect rect = found->draw;
  rect.origin.x += layoutOriginX();
  return rect;
}

std::optional<platform::Rect> DodiRerStripItem::anchorRect(const std::string& slotID) const {
  if (!item || !item->isVisible()) return std::nullopt;
  const platform::StatusButton* button = item->button();
  if (!button) return std::nullopt;
  const platform::Window* window = button->window();
  if (!window) return std::nullopt;
  const auto local = localRect(slotID);
  if (!local) return std::nullopt;
  const platform::Rect bounds = button->bounds();
  const platform::Rect inButton = platform::Rect::make(local->minX(), bounds.minY(), local->width(), bounds.height());
  return window->convertRectToScreen(button->convertToWindow(inButton));
}

// Slots without a rectangle are left out, so match the results by id and not by index.
std::vector<DodiRerStripItem::Anchor> DodiRerStripItem::anchorRects() const {
  std::vector<Anchor> out;
  for (const Slot& slot : slots_) {
    if (const auto rect = anchorRect(slot.id)) out.push_back(Anchor{slot.id, *rect});
  }
  return out;
}

std::optional<std::string> DodiRerStripItem::tooltip(platform::Point point) const {
  const auto index = DodiRerStripLayout::hitIndex(placements_, point.x - layoutOriginX());
  // The size check matters when a rebuild stopped for want of a button: `slots_` is then already
  // new while `placements_` still describes the old ones.
  if (!index || *index >= slots_.size()) return std::nullopt;
  return slots_[*index].tooltip;
}

void DodiRerStripItem::buttonClicked() {
  platform::assertMainThread("DodiRerStripItem::buttonClicked");
  platform::StatusButton* button = item ? item->button() : nullptr;
  if (!button) return;
  const std::optional<platform::Event> event = platform::InputState::currentEvent();
  const bool secondary = isSecondaryClick(event);
  platform::Window* window = button->window();
  if (!window) return;
  // The event's location is relative to its own window, so it is used only when that is the
  // button's window; otherwise the pointer's present screen position is converted instead.
  const bool inButtonWindow = event && event->windowNumber != 0 &&
                              static_cast<std::uint32_t>(event->windowNumber) == window->windowNumber();
  const platform::Point inWindow =
      inButtonWindow ? event->locationInWindow : window->convertPointFromScreen(platform::InputState::mouseLocation());
  const double x = button->convertFromWindow(inWindow).x - layoutOriginX();
  const auto index = DodiRerStripLayout::hitIndex(placements_, x);
  if (!index || *index >= slots_.size()) return;
  // The callback may replace the slots: it gets its own copy.
  const auto onClick = slots_[*index].onClick;
  const platform::Rect draw = placements_[*index].draw;
  if (onClick) onClick(secondary, draw);
}

std::optional<platform::Icon> DodiRerStripItem::inkTight(const platform::Image& image, int alphaThreshold) {
  const platform::Size size = image.size();
  // Written as a negated comparison so that a NaN size is refused too.
  if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
  const double width = std::round(size.width);
  const double height = std::round(size.height);
  // A side below half a point rounds to 0 and would make an empty canvas.
  if (width < 1 || height < 1) return std::nullopt;

  platform::Canvas canvas(static_cast<int>(width * kDrawScale), static_cast<int>(height * kDrawScale), kDrawScale);
  canvas.drawImage(image, platform::Rect::make(0, 0, width, height));
  const platform::ImageRef drawn = canvas.finish();
  if (!drawn) return std::nullopt;

  // The box starts inside out, so the first inked pixel sets all four sides, and a `maxX` still at
  // -1 means that no pixel had ink.
  int minX = drawn->width(), minY = drawn->height(), maxX = -1, maxY = -1;
  for (int y = 0; y < drawn->height(); ++y) {
    const std::uint8_t* row = drawn->row(y);
    for (int x = 0; x < drawn->width(); ++x) {
      // Pixels are four bytes wide with alpha last; a value equal to the threshold does not count
      // as ink.
      if (row[x * 4 + 3] <= alphaThreshold) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return std::nullopt;
  // Both ends are inclusive, hence the + 1: ink in columns 5 to 30 is 26 pixels wide, or 13 points
  // at the doubled scale.
  auto ink = drawn->cropped(minX, minY, maxX - minX + 1, maxY - minY + 1);
  if (!ink) return std::nullopt;
  return platform::Icon{std::move(ink), true, ""};
}
