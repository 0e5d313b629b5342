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

namespace {

// A picture of one colour, `width` x `height` pixels.
ImageRef solid(int width, int height, Pixel pixel, double scale = 1) {
  auto picture = Image::make(width, height, scale);
  picture->fill(pixel);
  return picture;
}

// One pixel column holding each alpha in every component, as a mask picture.
ImageRef alphaColumn(const std::vector<std::uint8_t>& alphas) {
  auto column = Image::make(1, static_cast<int>(alphas.size()));
  for (std::size_t row = 0; row < alphas.size(); ++row) {
    const std::uint8_t a = alphas[row];
    column->setPixel(0, static_cast<int>(row), Pixel{a, a, a, a});
  }
  return column;
}

}  // namespace

TEST(ViewTest, LayerContentsSitAtTheTopAtNaturalSizeOrStretchOverTheBounds) {
  View view(Rect::make(0, 0, 10, 6));
  view.setWantsLayer(true);
  view.layer().backgroundColor = DynamicColor(kBlue);
  // 8 x 4 pixels at 2 per point: 4 x 2 pt, centred along the top of a 10 x 6 pt view.
  view.layer().contents = solid(8, 4, kRedPixel, 2);
  view.layer().contentsScale = 2;
  view.layer().contentsGravity = ContentsGravity::top;
  ImageRef image = view.renderToImage(2);
  ASSERT_TRUE(image);
  EXPECT_EQ(extent(*image, kRedPixel), (std::array<int, 4>{6, 0, 14, 4}));
  EXPECT_EQ(image->pixel(0, 11), kBluePixel);

  view.layer().contentsGravity = ContentsGravity::resize;
  image = view.renderToImage(2);
  ASSERT_TRUE(image);
  EXPECT_EQ(extent(*image, kRedPixel), (std::array<int, 4>{0, 0, 20, 12}));

  // Only a layer-backed view shows its layer.
  view.setWantsLayer(false);
  image = view.renderToImage(2);
  ASSERT_TRUE(image);
  EXPECT_EQ(extent(*image, kRedPixel), (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST(ViewTest, LayerMaskMultipliesTheLayerAndItsSubviewsByItsAlpha) {
  View view(Rect::make(0, 0, 4, 10));
  view.setWantsLayer(true);
  view.layer().backgroundColor = DynamicColor(kRed);
  // At the foot, where the mask is clear.
  view.addSubview(std::make_unique<Swatch>(Rect::make(0, 0, 4, 2), kBlue));
  MaskLayer mask;
  mask.contents = alphaColumn({255, 255, 128, 0, 0});
  mask.magnificationFilter = MagnificationFilter::nearest;
  mask.frame = view.bounds();
  view.layer().mask = mask;

  constexpr Pixel kHalfRed{0, 0, 128, 128};
  constexpr Pixel kClear{0, 0, 0, 0};
  const auto rows = [](const Image& image) {
    std::vector<Pixel> out;
    for (int y = 0; y < image.height(); ++y) out.push_back(image.pixel(2, y));
    return out;
  };
  // Five mask rows stretched onto ten pixel rows, two each, without blending.
  ImageRef image = view.renderToImage(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(rows(*image), (std::vector<Pixel>{kRedPixel, kRedPixel, kRedPixel, kRedPixel, kHalfRed, kHalfRed, kClear,
                                              kClear, kClear, kClear}));

  // A mask over the top half only: nothing shows below it.
  view.layer().mask->frame = Rect::make(0, 5, 4, 5);
  image = view.renderToImage(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(rows(*image), (std::vector<Pixel>{kRedPixel, kRedPixel, kHalfRed, kClear, kClear, kClear, kClear, kClear,
                                              kClear, kClear}));

  // A mask without a picture hides everything.
  view.layer().mask->contents = nullptr;
  image = view.renderToImage(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(extent(*image, kClear), (std::array<int, 4>{0, 0, 4, 10}));
}
