#include "platform/SeparatorBox.h"

#include "platform/Canvas.h"

namespace platform {

void SeparatorBox::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  const Color color = Appearance::resolve(NamedColor::separator, effectiveAppearance());
  canvas.fillRect(w >= h ? Rect::make(0, 0, w, 1) : Rect::make(0, 0, 1, h), color);
}

}  // namespace platform
