#include "platform/View.h"

#include "platform/Canvas.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Fills its whole bounds with one colour.
class Swatch : public View {
 public:
  Swatch(const Rect& frame, Color color, bool flipped = false) : View(frame), color_(color), flipped_(flipped) {}
  bool isFlipped() const override { return flipped_; }

 protected:
  void draw(Canvas& canvas) override { canvas.fillRect(Rect::make(-1000, -1000, 3000, 3000), color_); }

 private:
  Color color_;
  bool flipped_;
};

constexpr Color kGrey{0.5, 0.5, 0.5, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Pixel kRedPixel{0, 0, 255, 255};
constexpr Pixel kBluePixel{255, 0, 0, 255};

// The pixel rectangle holding `pixel`, as x0, y0, x1, y1 (exclusive); all -1 when absent.
std::array<int, 4> extent(const Image& image, Pixel pixel) {
  std::array<int, 4> box{image.width(), image.height(), -1, -1};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != pixel) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    }
  }
  if (box[2] < 0) return {-1, -1, -1, -1};
  return box;
}

TEST(ViewTest, ChildrenArePlacedFromTheBottomUnlessFlippedAndClippedToTheirParent) {
  Swatch root(Rect::make(0, 0, 100, 50), kGrey);
  // y up: 10 pt from the bottom of a 50 pt view is 20..40 pt from the top.
  auto& child = root.addSubview(std::make_unique<Swatch>(Rect::make(10, 10, 20, 20), kRed));
  // Reaches far outside its parent; only the part inside the child shows.
  child.addSubview(std::make_unique<Swatch>(Rect::make(15, -30, 100, 40), kBlue, true));
  root.addSubview(std::make_unique<Swatch>(Rect::make(60, 0, 10, 10), kBlue)).setHidden(true);

  const ImageRef image = root.renderToImage(2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 200);
  EXPECT_EQ(image->height(), 100);
  EXPECT_EQ(extent(*image, kRedPixel), (std::array<int, 4>{20, 40, 60, 80}));
  // Of the grandchild only the child's lower-right 5 x 10 pt shows (y up: -30..10).
  EXPECT_EQ(extent(*image, kBluePixel), (std::array<int, 4>{50, 60, 60, 80}));
}

TEST(ViewTest, FlippedParentsPlaceChildrenFromTheTopAndBoundsOriginShiftsThem) {
  Swatch root(Rect::make(0, 0, 40, 40), kGrey, true);
  root.setBoundsOrigin(Point{5, 0});
  root.addSubview(std::make_unique<Swatch>(Rect::make(10, 2, 4, 6), kRed));
  const ImageRef image = root.renderToImage(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(extent(*image, kRedPixel), (std::array<int, 4>{5, 2, 9, 8}));
}

TEST(ViewTest, TreeOwnershipAndEmptyRenders) {
  View root(Rect::make(0, 0, 10, 10));
  View& child = root.addSubview(std::make_unique<View>(Rect::make(1, 1, 2, 2)));
  EXPECT_EQ(child.superview(), &root);
  std::unique_ptr<View> taken = child.removeFromSuperview();
  EXPECT_EQ(taken.get(), &child);
  EXPECT_TRUE(root.subviews().empty());
  EXPECT_EQ(taken->superview(), nullptr);
  EXPECT_EQ(taken->removeFromSuperview(), nullptr);

  EXPECT_EQ(View(Rect::make(0, 0, 0, 10)).renderToImage(2), nullptr);
  EXPECT_EQ(View(Rect::make(0, 0, 10, 10)).renderToImage(0), nullptr);
  // A fractional size rounds up to whole pixels.
  const ImageRef odd = View(Rect::make(0, 0, 10.2, 3)).renderToImage(1);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->width(), 11);
}

}  // namespace
