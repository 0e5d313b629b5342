#include "launchers/TintedTemplate.h"

#include "platform/Canvas.h"

platform::ImageRef tintedTemplate(const platform::Image& image, platform::Color color) {
  platform::Canvas canvas(image.width(), image.height(), image.scale());
  // Filling and then keeping the fill only inside the picture is painting through its alpha.
  canvas.drawImageTinted(image, platform::Rect::make(0, 0, image.size().width, image.size().height), color);
  return canvas.finish();
}
