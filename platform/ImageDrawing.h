#pragma once

#include "platform/Appearance.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class Canvas;

// A picture made of a drawing handler, as the system's image with a drawing handler: making it
// draws nothing; wherever it is drawn (a view's own drawing, an image view, a button, a menu
// item, the bar) the handler runs again for that destination, in the drawing appearance, the
// accent and the scale of that moment, so it follows an appearance or accent change and is sharp
// on any display. Read as pixels outside a draw, it is drawn at scale 1 in the current
// appearance. Main thread only, as the handlers are.
class ImageDrawing {
 public:
  // What the handler draws into: the whole picture is `rect` (its size in points) on `canvas`,
  // `scale` pixels a point; colours resolve in `appearance`.
  struct Context {
    Canvas& canvas;
    Rect rect;
    AppearanceName appearance;
    double scale;
  };
  // Answers whether it drew; a handler that fails leaves nothing.
  using Handler = std::function<bool(const Context&)>;
  // Unflipped pictures are drawn with y up from the bottom edge, as the system's are.
  enum class Orientation { unflipped, flipped };

  // A picture of `size` points drawn by `handler`; empty (a picture of no size) for a size
  // that is not finite and positive.
  static ImageRef make(Size size, Orientation orientation, Handler handler);

  // The handler's picture for a destination `destination` points big, `scale` pixels a point,
  // in `appearance`; null when it draws nothing.
  ImageRef render(Size destination, double scale, AppearanceName appearance) const;

  Size size() const { return size_; }

  ImageDrawing(Size size, Orientation orientation, Handler handler);

 private:
  friend class Image;
  // The pixels a reader sees: drawn at scale 1, once per appearance and accent.
  const std::uint8_t* pixelsAtScaleOne() const;

  struct Drawn {
    AppearanceName appearance;
    Color accent;
    ImageRef pixels;
  };

  Size size_;
  Orientation orientation_;
  Handler handler_;
  mutable std::mutex lock_;
  // Kept so that pixels handed out stay valid while the picture lives (a few appearances and
  // accents at most).
  mutable std::vector<Drawn> drawn_;
};

}  // namespace platform
