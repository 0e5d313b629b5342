#include "platform/QuickLookPreviewView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

namespace platform {

void QuickLookPreviewView::setPreviewItem(std::string path) {
  item_ = std::move(path);
  setNeedsDisplay();
}

void QuickLookPreviewView::refreshPreviewItem() {
  ++refreshes_;
  setNeedsDisplay();
}

std::string QuickLookPreviewView::describe() const { return View::describe() + " preview \"" + item_ + "\""; }

void QuickLookPreviewView::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  canvas.fillRect(Rect::make(0, 0, w, h), Appearance::resolve(NamedColor::windowBackground, effectiveAppearance()));
  const double pageW = 64;
  const double pageH = 80;
  canvas.fillRoundedRect(Rect::make((w - pageW) / 2, h / 2, pageW, pageH), 4,
                         Appearance::resolve(NamedColor::controlBackground, effectiveAppearance()));
  const std::string name = item_.substr(item_.find_last_of('/') == std::string::npos ? 0 : item_.find_last_of('/') + 1);
  const Font font = TextLayout::systemFont(13);
  const double width = TextLayout::width(name, font);
  canvas.drawText(name, Point{(w - width) / 2, h / 2 - 24}, font,
                  Appearance::resolve(NamedColor::label, effectiveAppearance()));
}

}  // namespace platform
