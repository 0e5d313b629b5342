#include "menu-bar/packed/PackedPictures.h"

#include <gtest/gtest.h>

#include <random>

using platform::Image;
using platform::ImageRef;

namespace {

// A 120 x 24 pt bar photographed at 2x: icons' ink on a grey bar, the glyphs alone, the bar alone.
struct PackedPhotograph {
  std::shared_ptr<Image> composed, background, glyphs;
  platform::Rect cropPx = platform::Rect::make(20, 0, 200, 46);
  platform::Rect region = platform::Rect::make(1320, 0, 120, 24);
  std::vector<DodiRerTightPlan::Placement> drawn;

  PackedPhotograph() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    composed = Image::make(240, 48, 2);
    background = Image::make(240, 48, 2);
    glyphs = Image::make(240, 48, 2);
    background->fill(Image::premultiplied(60, 62, 70, 255));
    composed->fill(Image::premultiplied(60, 62, 70, 255));
    for (int icon = 0; icon < 4; ++icon) {
      const int left = 30 + icon * 50;
      drawn.push_back({"item" + std::to_string(icon), platform::Rect::make(1320 + left / 2.0, 4, 16, 16),
                       platform::Rect::make(1320 + left / 2.0, 4, 16, 16)});
      for (int y = 8; y < 48; ++y) {  // the last icon's ink reaches below the band
        for (int x = left; x < left + 32; ++x) {
          if (y >= 40 && icon != 3) continue;
          const auto alpha = static_cast<std::uint8_t>(byte(random) % 2 ? 255 : byte(random));
          glyphs->setPixel(x, y, Image::premultiplied(0, 0, 0, alpha));
          composed->setPixel(x, y, Image::premultiplied(static_cast<std::uint8_t>(byte(random)), 40, 40, 255));
        }
      }
    }
  }
  static std::shared_ptr<Image> copy(const Image& image) { return std::make_shared<Image>(image); }
  ImageRef cutOut() const {
    return composed->cropped(static_cast<int>(cropPx.minX()), 0, static_cast<int>(cropPx.width()),
                             static_cast<int>(cropPx.height()));
  }
};

PackedPictures makePictures(bool darkBar) {
  return PackedPictures(PackedPictures::Needs{
      .barIsDimmed = [](const platform::Screen&) { return true; },
      .revealPictureWanted = [](const platform::Screen&) { return false; },
      .darkensWhenDimmed = [darkBar](const std::optional<platform::Screen>&) { return darkBar; },
  });
}

void takeFrom(PackedPictures& pictures, const PackedPhotograph& shot, const ImageRef& composed, const ImageRef& background,
              const ImageRef& glyphs) {
  pictures.take(shot.cutOut(), composed, background, shot.cropPx, glyphs, shot.drawn, shot.region, 2, 24,
                platform::Screen{}, 1);
}

std::vector<ImageRef> variantsOf(const PackedPictures& pictures) {
  return {pictures.dim(),         pictures.dimBackground(), pictures.revealed(),      pictures.dimRevealed(),
          pictures.shownBright(), pictures.shownDim(),      pictures.shownRevealed(), pictures.shownDimRevealed()};
}

bool sameBytes(const ImageRef& a, const ImageRef& b) {
  if (!a || !b) return a == b;
  return a->width() == b->width() && a->height() == b->height() &&
         std::equal(a->data(), a->data() + a->bytesPerRow() * a->height(), b->data());
}

// A repaint hands over a photograph the same to the byte as the last one (in new pictures): the
// variants made from the last one stay, and they are what a first take of it makes.
TEST(PackedPicturesTest, AnUnchangedPhotographKeepsItsVariantsAndAChangedOneMakesThemAgain) {
  for (const bool darkBar : {false, true}) {
    SCOPED_TRACE(darkBar ? "darkened bar" : "faded");
    const PackedPhotograph shot;
    PackedPictures pictures = makePictures(darkBar);
    takeFrom(pictures, shot, shot.composed, shot.background, shot.glyphs);
    const auto first = variantsOf(pictures);
    ASSERT_TRUE(pictures.dim() && pictures.revealed());

    takeFrom(pictures, shot, PackedPhotograph::copy(*shot.composed), PackedPhotograph::copy(*shot.background),
             PackedPhotograph::copy(*shot.glyphs));
    EXPECT_EQ(variantsOf(pictures), first);  // the very same pictures

    // One byte of the bar's ground changed: every variant is made again, as a fresh take makes it.
    auto changed = PackedPhotograph::copy(*shot.background);
    changed->setPixel(100, 10, Image::premultiplied(61, 62, 70, 255));
    takeFrom(pictures, shot, shot.composed, changed, shot.glyphs);
    PackedPictures fresh = makePictures(darkBar);
    takeFrom(fresh, shot, shot.composed, changed, shot.glyphs);
    const auto remade = variantsOf(pictures);
    const auto expected = variantsOf(fresh);
    for (std::size_t i = 0; i < remade.size(); ++i) {
      EXPECT_TRUE(sameBytes(remade[i], expected[i])) << "variant " << i;
      if (first[i]) {
        EXPECT_NE(remade[i], first[i]) << "variant " << i;
      }
    }
  }
}

// The set changed another way (a recolouring) is never taken for the one a photograph made.
TEST(PackedPicturesTest, AfterARecolouringTheSamePhotographMakesItsVariantsAgain) {
  const PackedPhotograph shot;
  PackedPictures pictures = makePictures(false);
  takeFrom(pictures, shot, shot.composed, shot.background, shot.glyphs);
  const ImageRef madeDim = pictures.dim();
  pictures.dimOnDarkenedBar(pictures.bright(), pictures.background());
  takeFrom(pictures, shot, shot.composed, shot.background, shot.glyphs);
  EXPECT_TRUE(sameBytes(pictures.dim(), madeDim));
  EXPECT_EQ(pictures.dimBackground(), nullptr);
}

}  // namespace
