#pragma once

#include "platform/Icon.h"
#include "platform/TableView.h"
#include "platform/View.h"

#include <optional>

namespace platform {

class Canvas;

enum class ImageScaling { proportionallyDown, proportionallyUpOrDown, axesIndependently, none };

// Shows one picture; a template picture takes the tint colour (the label colour when none), and
// white on the emphasized background style of a selected row. A picture that is not a template
// keeps its own pixels everywhere, however few colours it has.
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
