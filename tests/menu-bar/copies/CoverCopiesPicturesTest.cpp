/*
 * Checks the set of pictures made from one packed photo: bright, dimmed, revealed, and the taller
 * ones that reach below the band. Apart from the first photo, the tests call setTightImages with
 * small made-up images, so that rows and columns can be counted by hand. One call replaces the
 * whole set together with the foot fade and the shown columns, and the view is given the same
 * fade. Pictures that cannot be made from the new images must end up empty rather than keep their
 * older content.
 */
#include "menu-bar/packed/PackedCover.h"
#include "tests/menu-bar/copies/CoverCopiesWorld.h"
#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/packed/PackedPictures.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

class CoverCopiesPicturesTest : public covertest::CopiesWorldTest {};

TEST_F(CoverCopiesPicturesTest, APackedPictureDownToTheBarsBottomLosesItsLastRowAndFadesAtItsFoot) {
  showPacked();  // a 33 pt bar at 2x, the whole photo's height shown
  const auto& photo = cover.packed().photo()->background;
  ASSERT_TRUE(cover.packedPictures().bright() && photo);
  // 33 pt at 2 px a point is 66 rows; the pictures made from it have one fewer.
  EXPECT_EQ(photo->height(), 66);
  EXPECT_EQ(cover.packedPictures().bright()->height(), 65) << "the bar's edge row is dropped";
  ASSERT_TRUE(cover.packedPictures().background());
  EXPECT_EQ(cover.packedPictures().background()->height(), 65);
  EXPECT_TRUE(cover.packedPictures().dim() && cover.packedPictures().revealed() &&
              cover.packedPictures().dimRevealed());
  EXPECT_EQ(cover.packed().shot().screenID, screen().number);

  // A 24 pt bar at 2x whose ink ends at row 30: the fade from row 46 down to the 48th.
  const auto composed = platform::Image::make(80, 48, 2);
  composed->fill(platform::Image::premultiplied(50, 50, 50, 255));
  auto glyphs = platform::Image::make(80, 48, 2);
  glyphs->fill(platform::PixelRect{40, 10, 10, 21}, platform::Image::premultiplied(255, 255, 255, 255));
  // The crop reaches row 48, so the picture loses its last row and has 47, while the fade still
  // counts to 48, the bar's own bottom. The ink covers rows 10 to 30, well above the fade's start
  // at (24 - 1) x 2 = 46.
  cover.packed().setTightImages(composed, composed, composed, Rect::make(0, 0, 80, 48), glyphs, {},
                                Rect::make(100, 0, 40, 24), 2, 24, screen());
  EXPECT_EQ(cover.packedPictures().bright()->height(), 47);
  EXPECT_EQ(cover.packed().footFade(), (DodiRerGlyphBoxes::FootFade{46, 48, 2}));
  EXPECT_EQ(cover.view()->footFade, cover.packed().footFade());
  EXPECT_EQ(logged("COVER foot left to the bar: from row 46 to 48"), 1);

  // Ink down to row 46 leaves no room for a fade.
  auto deeper = platform::Image::make(80, 48, 2);
  deeper->fill(platform::PixelRect{40, 10, 10, 37}, platform::Image::premultiplied(255, 255, 255, 255));
  // Ink from row 10 over 37 rows ends at row 46, the very row where the fade would begin.
  cover.packed().setTightImages(composed, composed, composed, Rect::make(0, 0, 80, 48), deeper, {},
                                Rect::make(100, 0, 40, 24), 2, 24, screen());
  EXPECT_FALSE(cover.packed().footFade().has_value());
  EXPECT_FALSE(cover.view()->footFade.has_value());
}

TEST_F(CoverCopiesPicturesTest, ANewBrightPictureNeverStandsNextToTheVariantsOfAnOlderOne) {
  showPacked();
  // Makes sure there are older variants to clear; without them the checks below would prove
  // nothing.
  ASSERT_TRUE(cover.packedPictures().dim());
  const int generation = cover.barBrightness().reshootGeneration();
  const auto bright = platform::Image::make(100, 40, 2);
  // 90 columns against the bright picture's 100: a background that does not match it pixel for
  // pixel cannot yield variants.
  const auto otherSize = platform::Image::make(90, 40, 2);
  cover.packed().setTightImages(bright, bright, otherSize, Rect::make(0, 0, 100, 40), otherSize, {},
                                Rect::make(0, 0, 50, 20), 2, 24, screen());
  EXPECT_EQ(cover.packedPictures().bright(), bright);
  EXPECT_FALSE(cover.packedPictures().dim() || cover.packedPictures().background() ||
               cover.packedPictures().dimBackground() || cover.packedPictures().revealed() ||
               cover.packedPictures().dimRevealed() || cover.packedPictures().shownBright() ||
               cover.packedPictures().shownDim() || cover.packedPictures().shownRevealed() ||
               cover.packedPictures().shownDimRevealed())
      << "a background of another size leaves every variant cleared";
  EXPECT_TRUE(cover.packedPictures().shownColumns().empty());
  // One new picture counts as one step, however many variants were cleared with it.
  EXPECT_EQ(cover.barBrightness().reshootGeneration(), generation + 1);
  EXPECT_FALSE(cover.packed().footFade().has_value()) << "the crop ends above the bar's 48th row";
}

TEST_F(CoverCopiesPicturesTest, InkBelowTheBandIsPaintedOnTheTallerVariantsInItsStretches) {
  // A 40 x 24 pt photo at 2x, the band 30 rows of a 48-row bar, ink below the band at 40...49.
  const auto composed = platform::Image::make(80, 48, 2);
  composed->fill(platform::Image::premultiplied(50, 50, 50, 255));
  auto glyphs = platform::Image::make(80, 48, 2);
  glyphs->fill(platform::PixelRect{40, 10, 10, 30}, platform::Image::premultiplied(255, 255, 255, 255));
  const platform::ImageRef band = composed->cropped(0, 0, 80, 30);
  // The glyph starts at the crop's left edge and is drawn where it was photographed, so neither
  // the whole-crop rule nor a moved glyph adds a stretch.
  const DodiRerTightPlan::Placement placed{"g", Rect::make(100, 5, 5, 15), Rect::make(100, 5, 5, 15)};
  // The ink covers rows 10 to 39, so rows 30 to 39 fall below the 30-row band and call for the
  // taller pictures of 48 - 1 = 47 rows.
  cover.packed().setTightImages(band, composed, composed, Rect::make(0, 0, 80, 30), glyphs, {placed},
                                Rect::make(100, 0, 40, 24), 2, 24, screen());
  ASSERT_TRUE(cover.packedPictures().shownBright());
  EXPECT_EQ(cover.packedPictures().shownBright()->height(), 47);
  EXPECT_EQ(cover.packedPictures().shownRows(), 47);
  EXPECT_TRUE(cover.packedPictures().shownDim() && cover.packedPictures().shownRevealed() &&
              cover.packedPictures().shownDimRevealed());
  ASSERT_EQ(cover.packedPictures().shownColumns().size(), 1u);
  // Ink in columns 40 to 49 is widened by 2 on both sides to 38 to 51, and here the last column is
  // included. In points that is 100 + 38 / 2 = 119 up to 100 + 52 / 2 = 126, as logged.
  EXPECT_EQ(cover.packedPictures().shownColumns().front(), (DodiRerTightPlan::Columns{38, 51}));
  EXPECT_EQ(logged("COVER paints below its band in 1 stretch(es): 119.0..126.0 pt, down to 47 px"), 1);
}

}  // namespace
