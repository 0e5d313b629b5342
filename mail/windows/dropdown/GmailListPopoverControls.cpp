#include "mail/windows/dropdown/GmailListPopoverControls.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextLayout.h"

namespace mail {

namespace {

platform::Rect grown(const platform::Rect& rect, double dx, double dy) {
  return platform::Rect::make(rect.minX() - dx, rect.minY() - dy, rect.width() + 2 * dx, rect.height() + 2 * dy);
}

bool contains(const platform::Rect& rect, platform::Point point) {
  return point.x >= rect.minX() && point.x <= rect.maxX() && point.y >= rect.minY() && point.y <= rect.maxY();
}

}  // namespace

AccentFillButton::AccentFillButton() {
  const platform::WeakRef<AccentFillButton> weak(this);
  systemColorsObserver_ = platform::NotificationCenter::shared().addObserver(
      platform::Appearance::kSystemColorsDidChangeNotification, [weak](const platform::Notification&) {
        if (AccentFillButton* self = weak.get()) self->setNeedsDisplay();
      });
}

AccentFillButton::~AccentFillButton() { platform::NotificationCenter::shared().removeObserver(systemColorsObserver_); }

void AccentFillButton::draw(platform::Canvas& canvas) {
  canvas.fillRoundedRect(platform::Rect::make(0, 0, frame().width(), frame().height()), kCornerRadius,
                         platform::Appearance::resolve(platform::NamedColor::controlAccent, effectiveAppearance()));
  Button::draw(canvas);
}

void ClickThroughView::draw(platform::Canvas& canvas) {
  canvas.fillRoundedRect(platform::Rect::make(0, 0, frame().width(), frame().height()), 8,
                         platform::Appearance::resolve(platform::NamedColor::systemRed, effectiveAppearance()));
  // A missing symbol leaves the place empty.
  if (auto icon = platform::SymbolCatalogue::symbol("exclamationmark.triangle.fill", kIconSize, platform::FontWeight::regular,
                                                    canvas.scale())) {
    canvas.drawImageTinted(*icon->image, platform::Rect::make(kIconInset, (frame().height() - kIconSize) / 2, kIconSize, kIconSize),
                           platform::Color{1, 1, 1, 1});
  }
}

AccountFilterItemView::AccountFilterItemView(AccountFilterItem item, bool isSelected, bool showToggle)
    : View(platform::Rect::make(0, 0, kWidth, kHeight)), item(std::move(item)), isSelected(isSelected), showToggle(showToggle) {
  using namespace platform::TrackingOption;
  addTrackingArea(bounds(), mouseEnteredAndExited | activeAlways | inVisibleRect);
}

platform::Rect AccountFilterItemView::checkBoxRect() const {
  return platform::Rect::make(12, (frame().height() - 16) / 2, 16, 16);
}

platform::Rect AccountFilterItemView::deleteRect() const {
  return platform::Rect::make(frame().width() - 12 - 16, (frame().height() - 16) / 2, 16, 16);
}

void AccountFilterItemView::closeMenu() {
  if (auto* menuItem = platform::MenuItem::enclosing(*this); menuItem && menuItem->menu()) menuItem->menu()->cancelTracking();
}

void AccountFilterItemView::clickAt(platform::Point p) {
  if (onDelete && contains(grown(deleteRect(), kZoneGrowX, kZoneGrowY), p)) {
    closeMenu();
    onDelete();
    return;
  }
  if (showToggle && contains(grown(checkBoxRect(), kZoneGrowX, kZoneGrowY), p)) {
    item.folderShown = !item.folderShown;
    setNeedsDisplay();
    if (onToggle) onToggle();
    return;
  }
  closeMenu();
  if (onSelect) onSelect();
}

void AccountFilterItemView::mouseUp(const platform::Event& event) { clickAt(convertFromWindow(event.locationInWindow)); }

void AccountFilterItemView::mouseEntered(const platform::Event&) {
  hovered = true;
  setNeedsDisplay();
}

void AccountFilterItemView::mouseExited(const platform::Event&) {
  hovered = false;
  setNeedsDisplay();
}

void AccountFilterItemView::draw(platform::Canvas& canvas) {
  using platform::NamedColor;
  const auto appearance = effectiveAppearance();
  const auto text = platform::Appearance::resolve(hovered ? NamedColor::alternateSelectedControlText : NamedColor::label, appearance);
  const auto quiet =
      platform::Appearance::resolve(hovered ? NamedColor::alternateSelectedControlText : NamedColor::secondaryLabel, appearance);
  if (hovered) {
    canvas.fillRect(platform::Rect::make(0, 0, frame().width(), frame().height()),
                    platform::Appearance::resolve(NamedColor::selectedContentBackground, appearance));
  }
  // Each mark is a system symbol in its tint; a missing symbol leaves its place empty.
  const auto symbol = [&](const char* name, double pointSize, const platform::Rect& into, platform::Color tint) {
    if (auto icon = platform::SymbolCatalogue::symbol(name, pointSize, platform::FontWeight::regular, canvas.scale())) {
      canvas.drawImageTinted(*icon->image, into, tint);
    }
  };
  if (showToggle) {
    if (item.folderShown) {
      symbol("checkmark.square.fill", 15, checkBoxRect(), platform::Appearance::resolve(NamedColor::systemRed, appearance));
    } else {
      symbol("square", 15, checkBoxRect(), quiet);
    }
  }
  const platform::Font font{12, isSelected ? platform::FontWeight::semibold : platform::FontWeight::regular};
  if (isSelected) symbol("checkmark", 11, platform::Rect::make(38, (frame().height() - 12) / 2, 13, 13), text);
  canvas.drawTextAt(item.title, {textX(), (frame().height() - 15) / 2}, font, text);
  if (onDelete) symbol("trash", 13, deleteRect(), quiet);
}

}  // namespace mail
