// The pixel rules of redrawing one of our icons into the packed photo while our icons are
// away: where the old drawing is found, and how the photo is spliced around the new one.

#include "menu-bar/away/DodiRerOwnRedrawMath.h"

#include "menu-bar/away/DodiRerAwayLogic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Math = DodiRerOwnRedrawMath::Pixels;
using DodiRerOwnRedrawMath::Found;

Math filled(int width, int height, std::uint8_t grey, std::uint8_t alpha = 255) {
  Math p{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4), width, height};
  for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
    p.rgba[i] = p.rgba[i + 1] = p.rgba[i + 2] = grey;
    p.rgba[i + 3] = alpha;
  }
  return p;
}

void paint(Math& p, int x, int y, const Math& what) {
  for (int row = 0; row < what.height; ++row) {
    for (int col = 0; col < what.width; ++col) {
      for (int c = 0; c < 4; ++c) {
        p.rgba[((static_cast<std::size_t>(y + row) * p.width) + x + col) * 4 + c] =
            what.rgba[((static_cast<std::size_t>(row) * what.width) + col) * 4 + c];
      }
    }
  }
}

std::uint8_t red(const std::vector<std::uint8_t>& rgba, int width, int x, int y = 0) {
  return rgba[((static_cast<std::size_t>(y) * width) + x) * 4];
}

TEST(CoverAwayRedrawMathTest, TheOldDrawingIsFoundNearItsPlaceAndTheFirstBestWins) {
  const Math icon = filled(4, 4, 100);
  struct Case {
    const char* why;
    int placeX;
    std::uint8_t placedGrey;
    int expected;
    std::optional<Found> found;
  };
  const Case cases[] = {
      {"exactly where expected", 20, 100, 20, Found{20, 2, 0}},
      {"eight columns off is still searched", 28, 100, 20, Found{28, 2, 0}},
      {"nine columns off: only a partial overlap scores", 29, 100, 20, Found{28, 2, 63.75}},
      {"a mean difference of 24 per pixel", 20, 124, 20, Found{20, 2, 24}},
  };
  for (const auto& c : cases) {
    Math photo = filled(60, 8, 0, 0);
    paint(photo, c.placeX, 2, filled(4, 4, c.placedGrey));
    const auto found = DodiRerOwnRedrawMath::findOld(photo, icon, c.expected);
    EXPECT_EQ(found, c.found) << c.why;
  }

  // Two equal places: scanning rows from the top and x from the left, the first stays.
  Math twice = filled(60, 12, 0, 0);
  paint(twice, 24, 6, icon);
  paint(twice, 18, 7, icon);
  EXPECT_EQ(DodiRerOwnRedrawMath::findOld(twice, icon, 20), (Found{24, 6, 0}));

  // 26 of 16 pixels a step further: a mean just above 24.
  Math slightly = filled(60, 8, 0, 0);
  paint(slightly, 20, 2, filled(4, 4, 124));
  slightly.rgba[((2 * 60) + 20) * 4] = 150;  // one pixel 50 off instead of 24: mean 25.6
  EXPECT_GT(DodiRerOwnRedrawMath::findOld(slightly, icon, 20)->score, 24);
}

TEST(CoverAwayRedrawMathTest, ClearPixelsOnBothSidesAreNotComparedAndBadBuffersFindNothing) {
  Math icon = filled(4, 4, 100);
  icon.rgba[3] = 0;  // one clear pixel in the drawing...
  Math photo = filled(30, 4, 0, 0);
  paint(photo, 10, 0, filled(4, 4, 100));
  photo.rgba[(10) * 4 + 3] = 1;  // ...over a nearly clear one: skipped, not a difference of 100
  photo.rgba[(10) * 4] = 0;
  EXPECT_EQ(DodiRerOwnRedrawMath::findOld(photo, icon, 10), (Found{10, 0, 0}));

  Math broken = photo;
  broken.rgba.pop_back();
  EXPECT_FALSE(DodiRerOwnRedrawMath::findOld(broken, icon, 10)) << "not width x height x 4 bytes";
  EXPECT_FALSE(DodiRerOwnRedrawMath::findOld(filled(3, 4, 0), icon, 0)) << "the drawing is wider than the photo";
  EXPECT_FALSE(DodiRerOwnRedrawMath::findOld(photo, filled(0, 0, 0), 10));
}

// One row of 40 pixels: red = column + 1, the icon at 20...29.
TEST(CoverAwayRedrawMathTest, TheContentLeftOfTheIconMovesByTheChangeOfWidth) {
  Math photo = filled(40, 1, 0);
  for (int x = 0; x < 40; ++x) photo.rgba[static_cast<std::size_t>(x) * 4] = static_cast<std::uint8_t>(x + 1);
  const Math nothing = filled(1, 1, 0, 0);

  // Narrower by 4 pt at 2x: 8 px opened on the left are filled with the first pixel (the bar).
  DodiRerOwnRedrawMath::Splice narrower{8, 20, 30, 28, 28, 0};
  auto out = DodiRerOwnRedrawMath::edited(photo, narrower, nothing);
  ASSERT_EQ(out.size(), photo.rgba.size());
  EXPECT_EQ(red(out, 40, 0), 1);
  EXPECT_EQ(red(out, 40, 7), 1);
  EXPECT_EQ(red(out, 40, 8), 1) << "what lay at 0 now lies at 8";
  EXPECT_EQ(red(out, 40, 27), 20) << "what lay at 19 now lies at 27";
  EXPECT_EQ(red(out, 40, 28), 1) << "the icon's old span is bar";
  EXPECT_EQ(red(out, 40, 29), 1);
  EXPECT_EQ(red(out, 40, 30), 31) << "right of the icon stays";

  // Wider by 2 pt at 2x: the content moves left and what falls off the border is gone.
  DodiRerOwnRedrawMath::Splice wider{-4, 20, 30, 16, 16, 0};
  out = DodiRerOwnRedrawMath::edited(photo, wider, filled(14, 1, 200));
  EXPECT_EQ(red(out, 40, 0), 5) << "what lay at 4 now lies at 0";
  EXPECT_EQ(red(out, 40, 15), 20);
  EXPECT_EQ(red(out, 40, 16), 200) << "the new drawing";
  EXPECT_EQ(red(out, 40, 29), 200);
  EXPECT_EQ(red(out, 40, 30), 31);
}

TEST(CoverAwayRedrawMathTest, TheNewDrawingIsLaidOverWithSourceOverAndClipped) {
  const Math photo = filled(10, 2, 100);
  Math half = filled(4, 1, 64, 128);  // premultiplied: half-opaque
  DodiRerOwnRedrawMath::Splice splice{0, 4, 6, 4, 8, 1};
  const auto out = DodiRerOwnRedrawMath::edited(photo, splice, half);
  // 64 + 100 x 127 / 255 = 113 where it lands, and the two columns past the edge are dropped.
  EXPECT_EQ(red(out, 10, 8, 1), 113);
  EXPECT_EQ(red(out, 10, 9, 1), 113);
  EXPECT_EQ(out[((1 * 10) + 9) * 4 + 3], 255);
  EXPECT_EQ(red(out, 10, 8, 0), 100) << "the row above is untouched";
}

TEST(CoverAwayLogicTest, StripHashesAreFnv1a) {
  EXPECT_EQ(DodiRerAwayLogic::fnv1a({}), 0xcbf29ce484222325ULL);
  const std::string a = "a";
  EXPECT_EQ(DodiRerAwayLogic::fnv1a({reinterpret_cast<const std::uint8_t*>(a.data()), a.size()}),
            0xaf63dc4c8601ec8cULL);
  const std::string foobar = "foobar";
  EXPECT_EQ(DodiRerAwayLogic::fnv1a({reinterpret_cast<const std::uint8_t*>(foobar.data()), foobar.size()}),
            0x85944171f73967e8ULL);
}

TEST(CoverAwayLogicTest, ItemsLeftOfARedrawnIconMoveAndTheRestStay) {
  TightCoverInputs inputs;
  inputs.items = {{"left", platform::Rect::make(100, 0, 20, 24), false, "k1"},
                  {"touching", platform::Rect::make(120, 0, 20.5, 24), false, std::nullopt},
                  {"icon", platform::Rect::make(140, 0, 30, 24), true, "k3"},
                  {"right", platform::Rect::make(170, 0, 20, 24), false, std::nullopt}};
  inputs.appleArrow = platform::Rect::make(60, 0, 10, 24);
  std::vector<DodiRerGlyphBoxes::Box> unlisted{{"u1", platform::Rect::make(80, 0, 10, 24)},
                                               {"u2", platform::Rect::make(180, 0, 5, 24)}};
  DodiRerAwayLogic::shiftLeftOf(inputs, unlisted, "icon", 140, 4);
  EXPECT_EQ(inputs.items[0].frame.minX(), 104);
  EXPECT_EQ(inputs.items[1].frame.minX(), 124) << "its right edge lies within 0.5 pt of the icon";
  EXPECT_EQ(inputs.items[2].frame.minX(), 140) << "the icon itself is placed by its caller";
  EXPECT_EQ(inputs.items[3].frame.minX(), 170);
  EXPECT_EQ(inputs.appleArrow->minX(), 64);
  EXPECT_EQ(unlisted[0].rect.minX(), 84);
  EXPECT_EQ(unlisted[1].rect.minX(), 180);
  for (const auto& item : inputs.items) EXPECT_FALSE(item.key) << item.id;
}

}  // namespace
