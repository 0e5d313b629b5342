#pragma once

#include "platform/Icon.h"
#include "platform/TableView.h"
#include "platform/View.h"

#include <optional>

namespace platform {

class Canvas;

// Whether the picture is a one-colour glyph on a clear ground (a symbol, tinted or not) rather
// than a picture of many colours such as an application's icon or a photograph.
bool isOneInkGlyph(const Image& image);
// Draws a row's picture on `style`: on the emphasized selection a one-colour glyph turns white,
// as template pictures do there; other pictures keep their colours.
void drawImageOnBackground(Canvas& canvas, const Image& image, const Rect& dest, BackgroundStyle style, double alpha = 1);

enum class ImageScaling { proportionallyDown, proportionallyUpOrDown, axesIndependently, none };

// Shows one picture; a template picture takes the tint colour (the label colour when none). In a
// selected row of an active list, template pictures and one-colour glyphs draw white.
class ImageView : public View {
 public:
  ImageView() = default;
  explicit ImageView(std::optional<Icon> image);

  const std::optional<Icon>& image() const { return image_; }
  void setImage(std::optional<Icon> image) { image_ = std::move(image); }
  const std::optional<DynamicColor>& contentTintColor() const { return tint_; }
  void setContentTintColor(std::optional<DynamicColor> color) { tint_ = color; }
  ImageScaling imageScaling() const { return scaling_; }
  void setImageScaling(ImageScaling scaling) { scaling_ = scaling; }

  Size intrinsicContentSize() const override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  std::optional<Icon> image_;
  std::optional<DynamicColor> tint_;
  ImageScaling scaling_ = ImageScaling::proportionallyDown;
};

}  // namespace platform
