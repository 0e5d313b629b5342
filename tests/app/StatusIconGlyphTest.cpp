/*
 * Checks the geometry and pixels of the menu bar glyphs and of the frosted background mask. The
 * pure size and crop arithmetic runs as plain tests, while glyphs built from named symbols need
 * the simulated world and its symbol catalogue. The folder symbol serves as the yardstick: its ink
 * height and side inset set the height and margins that the other glyphs are compared with.
 * Missing symbols have to end in an empty optional or, for the hub, in a fallback size.
 */
#include "app/FrostMask.h"
#include "app/StatusIconGlyph.h"

#include "platform/SymbolCatalogue.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

using platform::Icon;
using platform::Image;
using platform::Pixel;
using platform::Size;

namespace {

class StatusIconGlyphTest : public testsupport::WorldTest {};

struct SizeCase {
  double srcW, srcH, targetH, widthScale;
  Size expected;
};

// With a usable source and target, both sides are scaled by targetH / srcH, and the width also by
// widthScale: 14 / 20 = 0.7 turns 10 x 20 into 7 x 14. A zero source height or zero target leaves
// the height as it was and applies only widthScale, as in 10 * 1.5 = 15. A negative width becomes
// 0, and the height then stays 20 instead of going to 14.
TEST(StatusIconGlyphMath, ScaledSize) {
  for (const auto& c : std::vector<SizeCase>{{10, 0, 14, 1, {10, 0}},
                                            {10, 20, 0, 1.5, {15, 20}},
                                            {10, 20, 14, 1, {7, 14}},
                                            {-4, 20, 14, 2, {0, 20}}}) {
    EXPECT_EQ(StatusIconGlyph::scaledSize(c.srcW, c.srcH, c.targetH, c.widthScale), c.expected)
        << c.srcW << " " << c.srcH << " " << c.targetH << " " << c.widthScale;
  }
}

TEST(StatusIconGlyphMath, TheInkCropAtThreeTimesKeepsExactlyThePixelsAboveOneTenthAlpha) {
  // A 10-point picture at 3x: ink in columns 6...14 and rows 9...23, a faint halo around it.
  auto picture = Image::make(30, 30, 3);
  for (int y = 0; y < 30; ++y) {
    // 20 / 255 is about 0.08, under the limit of 0.1, while the single pixel of 30 set further
    // down is about 0.12 and counts.
    for (int x = 0; x < 30; ++x) picture->setPixel(x, y, Pixel{0, 0, 0, 20});  // below 0.1: not ink
  }
  for (int y = 9; y <= 23; ++y) {
    for (int x = 6; x <= 14; ++x) picture->setPixel(x, y, Pixel{0, 0, 0, 255});
  }
  // This lone pixel stretches the crop to the right and upwards: without it the box would end at
  // column 14 and begin at row 9.
  picture->setPixel(20, 4, Pixel{0, 0, 0, 30});  // just above 0.1: ink
  const auto tight = StatusIconGlyph::tightGlyph(Icon{picture, true, {}}, 3);
  ASSERT_TRUE(tight.has_value());
  EXPECT_EQ(tight->image->width(), 15);   // columns 6...20
  EXPECT_EQ(tight->image->height(), 20);  // rows 4...23
  // The size is in points, the pixels divided by the scale of 3: 15 / 3 = 5 and 20 / 3.
  EXPECT_EQ(tight->size(), (Size{5, 20.0 / 3}));
  // The crop starts at column 6 and row 4, so its pixel (0, 5) is source pixel (6, 9), the first
  // corner of the solid block.
  EXPECT_EQ(tight->image->pixel(0, 5).a, 255);

  // A picture without ink and one with no columns both yield no glyph, not an empty one.
  EXPECT_FALSE(StatusIconGlyph::tightGlyph(Icon{Image::make(30, 30, 3), true, {}}, 3).has_value());
  EXPECT_FALSE(StatusIconGlyph::tightGlyph(Icon{Image::make(0, 30, 3), true, {}}, 3).has_value());
}

TEST_F(StatusIconGlyphTest, GlyphsShareTheReferenceInkHeight) {
  const auto reference = StatusIconGlyph::referenceMetrics("folder", 15);
  ASSERT_TRUE(reference.has_value());
  EXPECT_GT(reference->inkHeight, 5);
  EXPECT_GE(reference->sideInset, 0);
  // Half the reference inset, rounded to whole points, is the margin expected on either side of a
  // glyph.
  const double side = std::round(reference->sideInset * 0.5);

  const auto notes = StatusIconGlyph::notesIcon("note.text");
  const auto clipboard = StatusIconGlyph::clipboardIcon("doc.on.clipboard");
  const auto apps = StatusIconGlyph::appsIcon("square.grid.2x2");
  for (const auto& icon : {notes, clipboard, apps}) {
    ASSERT_TRUE(icon.has_value());
    EXPECT_TRUE(icon->isTemplate);
    EXPECT_EQ(icon->size().height, std::round(reference->inkHeight));
  }
  // The clipboard is half again as wide as its ink would be, with the margin on both sides.
  const auto plain = StatusIconGlyph::make("doc.on.clipboard", 15, reference->inkHeight, 1, 0, "x");
  // The margins come off before the comparison, and one point of slack absorbs rounding to whole
  // points.
  EXPECT_NEAR(clipboard->size().width - 2 * side, plain->size().width * 1.5, 1);
}

TEST_F(StatusIconGlyphTest, UnknownSymbolsGiveNoGlyph) {
  EXPECT_FALSE(StatusIconGlyph::make("no.such.symbol", 15, std::nullopt, 1, 0, "x").has_value());
  EXPECT_FALSE(StatusIconGlyph::appsIcon("no.such.symbol").has_value());
  EXPECT_FALSE(StatusIconGlyph::clipboardIcon("no.such.symbol").has_value());
  EXPECT_FALSE(StatusIconGlyph::notesIcon("no.such.symbol").has_value());
  // Without the reference the hub falls back to a one-point side.
  platform::SymbolCatalogue::hideForTesting("folder");
  EXPECT_FALSE(StatusIconGlyph::referenceMetrics("folder", 15).has_value());
  // 16 wide by 14 high leaves room for a 14-point square with one point on either side.
  EXPECT_EQ(StatusIconGlyph::hubIcon(14).size(), (Size{16, 14}));
}

TEST_F(StatusIconGlyphTest, DrawnGlyphs) {
  const Icon hub = StatusIconGlyph::hubIcon(3);  // at least 8 high
  EXPECT_EQ(hub.size().height, 8);
  EXPECT_TRUE(hub.isTemplate);
  EXPECT_EQ(StatusIconGlyph::appStoreAIcon(15, 0.34).size().height, 14);  // 13.5 rounds away from zero

  const auto fromAppStore = StatusIconGlyph::appsIcon("appstore");
  const auto fromCircle = StatusIconGlyph::appsIcon("a.circle");
  ASSERT_TRUE(fromAppStore && fromCircle);
  // Both names lead to the same drawn letter, so the size and then the whole pixel buffer, row
  // padding included, must agree.
  EXPECT_EQ(fromAppStore->size(), fromCircle->size());
  EXPECT_EQ(std::vector<std::uint8_t>(fromAppStore->image->data(), fromAppStore->image->data() + fromAppStore->image->bytesPerRow() * fromAppStore->image->height()),
            std::vector<std::uint8_t>(fromCircle->image->data(), fromCircle->image->data() + fromCircle->image->bytesPerRow() * fromCircle->image->height()));
  const auto drawnA = StatusIconGlyph::appsIcon("a.circle");
  const auto fromSymbol = StatusIconGlyph::appsIcon("folder");
  // An ordinary symbol name goes through the symbol's own picture, which shows here as a different
  // size from the drawn letter.
  EXPECT_NE(drawnA->size(), fromSymbol->size());
}

TEST(FrostMaskTest, TheMaskIsARoundedSquareThatStretchesByItsCapInsets) {
  const auto mask = FrostMask::image(12);
  // Two caps of 12 and a stretchable middle of 1 make the side 2 * 12 + 1 = 25.
  EXPECT_EQ(mask.size, (Size{25, 25}));
  EXPECT_EQ(mask.capInset, 12);
  EXPECT_EQ(mask.resizingMode, FrostMask::ResizingMode::tile);
  EXPECT_EQ(mask.picture->pixel(0, 0).a, 0);    // a curved corner
  // These coordinates are pixels while the size is in points, so index 25 is inside the picture
  // only because a point covers more than one pixel.
  EXPECT_EQ(mask.picture->pixel(25, 25).a, 255);  // the middle
  const auto rounded = mask.roundedMask();
  EXPECT_EQ(rounded.pictureSide, 25);
  EXPECT_EQ(rounded.radius, 12);
}

}  // namespace
