#include "app/AppsPanelRowCell.h"
#include "launchers/TintedTemplate.h"
#include "platform/Appearance.h"
#include "platform/SymbolCatalogue.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;

// Whether any pixel of the rectangle (in points) has ink, at scale 1.
bool inked(const platform::Image& image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (image.pixel(x, y).a > 0) return true;
    }
  }
  return false;
}

TEST(AppsPanelRowCellTest, DrawsTheDotTheShortcutAndTheChevronButNothingButTheTitleAsAHeader) {
  AppsPanelRowCell cell;
  cell.setFrame(platform::Rect::make(0, 0, 300, 24));
  cell.title = "Games";
  cell.isRunning = true;
  cell.isFolder = true;
  cell.shortcut = 3;
  cell.icon = platform::SymbolCatalogue::symbol("star.fill", 16);
  auto image = cell.renderToImage(1);
  ASSERT_TRUE(image);
  EXPECT_TRUE(inked(*image, 5, 9, 11, 15));     // the running dot
  EXPECT_TRUE(inked(*image, 16, 4, 32, 20));    // the icon
  EXPECT_TRUE(inked(*image, 240, 4, 288, 20));  // "⌘3" and the chevron at the right
  EXPECT_EQ(cell.shortcutText(), "⌘3");

  cell.isHeader = true;
  image = cell.renderToImage(1);
  EXPECT_FALSE(inked(*image, 0, 0, 36, 24));   // neither dot nor icon
  EXPECT_FALSE(inked(*image, 200, 0, 300, 24));  // no right-hand items
  EXPECT_TRUE(inked(*image, 38, 4, 100, 20));    // the title
}

TEST(TintedTemplateTest, KeepsTheColourWhereThePictureIsOpaque) {
  const auto symbol = platform::SymbolCatalogue::symbol("folder.fill", 16);
  ASSERT_TRUE(symbol);
  const auto tinted = tintedTemplate(*symbol->image, Color{0, 0, 1, 1});
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->size(), symbol->image->size());
  for (int y = 0; y < tinted->height(); ++y) {
    for (int x = 0; x < tinted->width(); ++x) {
      const platform::Pixel p = tinted->pixel(x, y);
      EXPECT_EQ(p.a == 0, symbol->image->pixel(x, y).a == 0);
      if (p.a > 0) {
        EXPECT_EQ(p.r, 0);
        EXPECT_EQ(p.b, p.a);
      }
    }
  }
}

}  // namespace
