#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <memory>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

enum class FontWeight { regular, medium, semibold, bold };

// Text is laid out by Pango in one fixed list of installed families (see TextShaping), so
// widths are the same on every machine; characters the first family lacks come from the next.
struct Font {
  // The family that draws single symbol characters through cairo directly, outside text
  // layout (it has the symbol blocks those pictures use).
  static constexpr const char* kFamily = "DejaVu Sans";
  double size = 13;  // points
  FontWeight weight = FontWeight::regular;
  // Extra space between characters, in points (negative draws tighter); counted in widths.
  double kern = 0;
  bool italic = false;
  // Every character on one advance (code, preformatted text), from a fixed-pitch family first.
  bool monospace = false;
};

struct TextMetrics {
  double width = 0;    // advance, in points
  double ascent = 0;   // of the font, above the baseline
  double descent = 0;  // of the font, below the baseline
  double height() const { return ascent + descent; }
};

// How a picture is sampled when it is scaled: blended, or the nearest pixel.
enum class Sampling { smooth, nearest };

// Drawing into a picture, backed by cairo. Coordinates are points; a new canvas is top-left,
// y down, and maps them to pixels by its scale. A view draws in its own space, as the system's
// graphics context does: y up from the bottom edge unless the view is flipped. Paths, fills,
// clips and translations follow the space; text and pictures are always drawn upright. Clips,
// translations and flips stack until the matching SavedState goes away.
class Canvas {
 public:
  // Restores the clip and translation taken when it was made.
  class [[nodiscard]] SavedState {
   public:
    explicit SavedState(Canvas& canvas);
    ~SavedState();
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

   private:
    Canvas& canvas_;
  };

  // A new, fully transparent picture of the given pixel size.
  Canvas(int pixelWidth, int pixelHeight, double scale = 1, ColorSpace colorSpace = ColorSpace::sRGB);
  // Draws over an existing picture that nobody else holds yet.
  explicit Canvas(std::shared_ptr<Image> target);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  double scale() const { return scale_; }
  // The whole picture in points.
  Size size() const;

  void fillRect(const Rect& rect, Color color);
  // Makes the rectangle fully transparent.
  void clearRect(const Rect& rect);
  void clearRoundedRect(const Rect& rect, double radius);
  void strokeRect(const Rect& rect, Color color, double lineWidth = 1);
  void strokeLine(Point from, Point to, Color color, double lineWidth = 1);
  void fillRoundedRect(const Rect& rect, double radius, Color color);
  void fillTriangle(Point a, Point b, Point c, Color color);
  void strokeRoundedRect(const Rect& rect, double radius, Color color, double lineWidth = 1);
  void fillOval(const Rect& rect, Color color);
  // An arc of the circle from `startRadians` to `endRadians`, angles measured in the current
  // space from its x axis towards its y axis. The angle grows along the arc, or falls with
  // `clockwise`, as the system's arcs go: counterclockwise as seen where y runs up.
  void strokeArc(Point center, double radius, double startRadians, double endRadians, Color color, double lineWidth,
                 bool roundCaps, bool clockwise = false);
  // Scales the whole picture into `dest`, upright (its top row along the top edge of `dest` in
  // either space), source-over at opacity `alpha`: the picture's own pixels, whether or not a
  // control would show it as a template. A picture of another colour space is converted into
  // the canvas's, as the system's contexts do.
  void drawImage(const Image& image, const Rect& dest, double alpha = 1);
  // Scales the part of the picture at `sourcePixels` (in the picture's pixels) into `dest`.
  void drawImage(const Image& image, const Rect& sourcePixels, const Rect& dest, double alpha = 1);
  // Paints `color` through the picture's alpha: how template images take a tint.
  void drawImageTinted(const Image& image, const Rect& dest, Color color);
  // Draws UTF-8 text upright on one line with its baseline starting at `baseline`; broken
  // UTF-8 shows U+FFFD.
  void drawText(std::string_view text, Point baseline, const Font& font, Color color);
  // Draws the text with its line box (ascent plus descent) starting at `origin`, as the
  // system's string drawing at a point does: the box's bottom-left where y runs up, its
  // top-left where it runs down.
  void drawTextAt(std::string_view text, Point origin, const Font& font, Color color);
  // The advance of the text as `drawText` draws it, and the ascent and descent of the font.
  static TextMetrics measureText(std::string_view text, const Font& font);

  // The colour drawn so far at a point of the current space, unpremultiplied; clear outside
  // the picture. A part drawn in the colour of what it joins reads it here.
  Color colorAt(Point point) const;
  // The part of the current space that drawing can still reach (the clips' bounds).
  Rect clipBounds() const;

  void clip(const Rect& rect);
  void clipRoundedRect(const Rect& rect, double radius);
  // Everything drawn until the matching `endLayer` is composited at `alpha` as one picture.
  void beginLayer();
  void endLayer(double alpha);
  // Composites what was drawn since the matching `beginLayer` through the alpha of `mask`
  // stretched onto `dest`; nothing of it shows outside `dest`.
  void endLayerMasked(const Image& mask, const Rect& dest, Sampling sampling);
  void translate(double dx, double dy);
  // Turns the space over within a band `height` tall: y now runs the other way, from the
  // band's other edge.
  void flip(double height);
  // Whether y runs down in the current space, as in a flipped view.
  bool isFlipped() const;
  // Makes y run down from the top of a band `height` tall unless it already does: the
  // system's own controls lay their parts out from the top edge.
  void runDown(double height) {
    if (!isFlipped()) flip(height);
  }
  SavedState save() { return SavedState(*this); }

  // Ends drawing and hands out the picture; drawing afterwards is ignored.
  ImageRef finish();

 private:
  bool isDrawing() const { return cr_ != nullptr; }

  std::shared_ptr<Image> image_;
  double scale_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace platform
