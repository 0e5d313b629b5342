#pragma once

#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// Small measures of a bar photograph shared by the colour matching and the copies. Colours
// are R, G, B triples 0...255; the middle row of a picture h high is h - 1 - h/2 from the top.
namespace DodiRerBarMeasure {

using RGB = std::vector<int>;

// A photograph of a stretch of a bar; `fromRight` is its left edge minus its screen's right edge.
struct BarPhoto {
  platform::ImageRef image;
  double fromRight = 0;
  double width = 0;
  std::optional<double> heightPt;  // none for a synthetic flat photo
};

struct GlyphSpan {
  std::string id;
  double minX = 0;
  double maxX = 0;
};

int middleRow(int height);
// The per-channel median of 32 single-column samples of the middle row.
std::optional<RGB> midRowMedianRGB(const platform::ImageRef& picture);
// Column 2 of the middle row.
std::optional<RGB> midLeftRGB(const platform::ImageRef& picture);
bool photoIsFlat(const platform::ImageRef& picture);
// A 16 x 60 picture of one colour standing in for a photo; none unless three channels.
std::optional<BarPhoto> flatBarPhoto(const RGB& colour, const platform::Rect& screenFrame, const platform::Rect& frame);
// The span owning x, the gap between two spans split at its middle.
std::optional<std::string> glyph(double x, const std::vector<GlyphSpan>& spans);
// The drawn icon under x on the packed cover; none while no stretch is covered.
std::optional<std::string> drawnGlyph(double x, bool shown, const std::optional<DodiRerTightCoverPlan::Layout>& layout);
// The largest channel difference up to the shorter list; none when either is empty.
std::optional<int> colourDiff(const RGB& a, const RGB& b);

}  // namespace DodiRerBarMeasure
