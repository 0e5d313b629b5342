#include "platform/Canvas.h"
#include "platform/View.h"

#include <functional>
#include <numbers>
#include <gtest/gtest.h>
#include <set>

using namespace platform;

// A view's `draw` runs in the view's own space, as the system's graphics context does: y up
// from the bottom edge unless the view is flipped; text and pictures still stand upright.
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Pixel kRedPixel{0, 0, 255, 255};
constexpr Pixel kBluePixel{255, 0, 0, 255};

class Sketch : public View {
 public:
  Sketch(const Rect& frame, bool flipped, std::function<void(Canvas&)> drawing)
      : View(frame), flipped_(flipped), drawing_(std::move(drawing)) {}
  bool isFlipped() const override { return flipped_; }

 protected:
  void draw(Canvas& canvas) override {
    if (drawing_) drawing_(canvas);
  }

 private:
  bool flipped_;
  std::function<void(Canvas&)> drawing_;
};

// The picture rows (top first) holding any pixel of `pixel`.
std::set<int> rowsWith(const Image& image, Pixel pixel) {
  std::set<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == pixel) rows.insert(y);
    }
  }
  return rows;
}

// How many pixels of a row carry any ink.
int inkIn(const Image& image, int row) {
  int count = 0;
  for (int x = 0; x < image.width(); ++x) count += image.pixel(x, row).a > 128 ? 1 : 0;
  return count;
}

// 4 x 4 pixels: red on the top row, blue on the bottom one.
ImageRef topRedBottomBlue() {
  auto picture = Image::make(4, 4, 1);
  for (int x = 0; x < 4; ++x) {
    picture->setPixel(x, 0, kRedPixel);
    picture->setPixel(x, 3, kBluePixel);
  }
  return picture;
}

TEST(ViewDrawingSpaceTest, FillsStrokesAndClipsFollowTheViewsFlippedness) {
  struct Case {
    const char* what;
    std::function<void(Canvas&)> drawing;
    std::set<int> unflippedRows;  // of a 20 x 10 pt view at one pixel a point
    std::set<int> flippedRows;
  };
  const std::vector<Case> cases = {
      {"fill (0, 0, w, 1)", [](Canvas& c) { c.fillRect(Rect::make(0, 0, 20, 1), kRed); }, {9}, {0}},
      {"line at y = 2.5", [](Canvas& c) { c.strokeLine({0, 2.5}, {20, 2.5}, kRed, 1); }, {7}, {2}},
      {"clip to y 0..2, fill all",
       [](Canvas& c) {
         c.clip(Rect::make(0, 0, 20, 2));
         c.fillRect(Rect::make(0, 0, 20, 10), kRed);
       },
       {8, 9},
       {0, 1}},
      {"translate up 3, fill (0, 0, w, 1)",
       [](Canvas& c) {
         c.translate(0, 3);
         c.fillRect(Rect::make(0, 0, 20, 1), kRed);
       },
       {6},
       {3}},
  };
  for (const Case& test : cases) {
    for (const bool flipped : {false, true}) {
      Sketch view(Rect::make(0, 0, 20, 10), flipped, test.drawing);
      const ImageRef image = view.renderToImage(1);
      ASSERT_TRUE(image);
      EXPECT_EQ(rowsWith(*image, kRedPixel), flipped ? test.flippedRows : test.unflippedRows)
          << test.what << (flipped ? " flipped" : " unflipped");
    }
  }
}

TEST(ViewDrawingSpaceTest, PicturesAndTextStandUprightInEitherSpace) {
  for (const bool flipped : {false, true}) {
    // The rectangle (0, 1, 4, 4) of a 12 pt view: rows 7..10 unflipped (y up), rows 1..4 flipped.
    Sketch view(Rect::make(0, 0, 8, 12), flipped,
                [&](Canvas& c) { c.drawImage(*topRedBottomBlue(), Rect::make(0, 1, 4, 4)); });
    const ImageRef image = view.renderToImage(1);
    ASSERT_TRUE(image);
    EXPECT_EQ(rowsWith(*image, kRedPixel), std::set<int>{flipped ? 1 : 7}) << flipped;
    EXPECT_EQ(rowsWith(*image, kBluePixel), std::set<int>{flipped ? 4 : 10}) << flipped;
  }

  // "T" has its bar on top: the widest inked row lies above the narrowest.
  const Font font{30};
  const TextMetrics metrics = Canvas::measureText("T", font);
  ImageRef drawn[2];
  for (const bool flipped : {false, true}) {
    const double height = 60;
    // The same line box in both: its bottom 10 pt above the view's bottom edge.
    const Point origin = flipped ? Point{5, height - 10 - metrics.height()} : Point{5, 10};
    Sketch view(Rect::make(0, 0, 40, height), flipped, [&](Canvas& c) { c.drawTextAt("T", origin, font, kRed); });
    drawn[flipped] = view.renderToImage(1);
    ASSERT_TRUE(drawn[flipped]);
    const Image& image = *drawn[flipped];
    int widest = -1, narrowest = -1;
    for (int row = 0; row < image.height(); ++row) {
      const int ink = inkIn(image, row);
      if (ink == 0) continue;
      if (widest < 0 || ink > inkIn(image, widest)) widest = row;
      if (narrowest < 0 || ink < inkIn(image, narrowest)) narrowest = row;
    }
    ASSERT_GE(widest, 0);
    EXPECT_LT(widest, narrowest) << flipped;
    // The baseline sits the font's descent above the line box's bottom edge; the ink ends there.
    const int lastInkRow = [&] {
      int last = -1;
      for (int row = 0; row < image.height(); ++row) {
        if (inkIn(image, row) > 0) last = row;
      }
      return last;
    }();
    EXPECT_NEAR(lastInkRow + 1, height - 10 - metrics.descent, 1.0) << flipped;
  }
  for (int y = 0; y < drawn[0]->height(); ++y) {
    for (int x = 0; x < drawn[0]->width(); ++x) ASSERT_EQ(drawn[0]->pixel(x, y), drawn[1]->pixel(x, y)) << x << "," << y;
  }
}

// Angles count from the x axis towards the y axis of the view's own space, and an arc runs with
// the angle growing unless it is clockwise: in an unflipped view a quarter from 0 to 90 degrees
// passes the upper right of the centre, clockwise the lower right; a flipped view shows it mirrored.
TEST(ViewDrawingSpaceTest, ArcsTurnInTheViewsOwnSpace) {
  struct Case {
    bool flipped;
    bool clockwise;
    bool upperRight;  // as seen; otherwise the lower right
  };
  for (const Case test : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
    Sketch view(Rect::make(0, 0, 40, 40), test.flipped, [&](Canvas& c) {
      c.strokeArc({20, 20}, 15, 0, std::numbers::pi / 2, kRed, 3, false, test.clockwise);
    });
    const ImageRef image = view.renderToImage(1);
    ASSERT_TRUE(image);
    // 45 degrees above and below the centre on the right, 15 pt out: about (30.6, 9.4) and (30.6, 30.6) as seen.
    const bool upperInked = image->pixel(30, 9).a > 128;
    const bool lowerInked = image->pixel(30, 30).a > 128;
    EXPECT_EQ(upperInked, test.upperRight) << test.flipped << test.clockwise;
    EXPECT_EQ(lowerInked, !test.upperRight) << test.flipped << test.clockwise;
  }
}

TEST(ViewDrawingSpaceTest, NestedViewsEachDrawInTheirOwnSpace) {
  const auto bottomRow = [](double width) {
    return [width](Canvas& c) { c.fillRect(Rect::make(0, 0, width, 1), kRed); };
  };
  // An unflipped root; a flipped child over its lower half; an unflipped grandchild at the
  // child's top-left; a flipped great-grandchild at the grandchild's bottom-left.
  Sketch root(Rect::make(0, 0, 40, 40), false, nullptr);
  auto& child = root.addSubview(std::make_unique<Sketch>(Rect::make(0, 0, 40, 20), true, bottomRow(40)));
  auto& grandchild = child.addSubview(std::make_unique<Sketch>(Rect::make(0, 0, 10, 10), false, bottomRow(10)));
  grandchild.addSubview(std::make_unique<Sketch>(Rect::make(0, 0, 4, 4), true, bottomRow(4)));
  const ImageRef image = root.renderToImage(1);
  ASSERT_TRUE(image);
  // The child's y 0 is its top edge, 20 pt down the root; the grandchild spans rows 20..29 and
  // its y 0 is its bottom row, 29; the great-grandchild spans rows 26..29, its y 0 at row 26.
  EXPECT_EQ(rowsWith(*image, kRedPixel), (std::set<int>{20, 26, 29}));
  EXPECT_EQ(image->pixel(39, 20), kRedPixel);
  EXPECT_EQ(image->pixel(9, 29), kRedPixel);
  EXPECT_NE(image->pixel(10, 29), kRedPixel);
  EXPECT_EQ(image->pixel(3, 26), kRedPixel);
  EXPECT_NE(image->pixel(4, 26), kRedPixel);
}

}  // namespace
