#include "app/AppsPanelRowCell.h"
#include "platform/Appearance.h"
#include "platform/Event.h"
#include "platform/SymbolCatalogue.h"

#include <algorithm>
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
  EXPECT_TRUE(cell.acceptsFirstMouse(platform::Event{}));

  cell.isHeader = true;
  image = cell.renderToImage(1);
  EXPECT_FALSE(inked(*image, 0, 0, 36, 24));   // neither dot nor icon
  EXPECT_FALSE(inked(*image, 200, 0, 300, 24));  // no right-hand items
  EXPECT_TRUE(inked(*image, 38, 4, 100, 20));    // the title
}

// The highest pixel alpha in the rectangle of pixels.
int strongest(const platform::Image& image, int x0, int y0, int x1, int y1) {
  int best = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) best = std::max<int>(best, image.pixel(x, y).a);
  }
  return best;
}

// Measured up from the bottom edge the title's box starts at midY + 1 and the subtitle's ends at
// midY − 1, so on the picture (rows from the top) a 2-pt band around the middle stays clear.
TEST(AppsPanelRowCellTest, TitleAndSubtitleKeepTwoPointsApartAboutTheMiddle) {
  AppsPanelRowCell cell;
  cell.setFrame(platform::Rect::make(0, 0, 300, 40));  // midY 20
  cell.title = "Jgypq Qjy";                             // descenders reach the box's foot
  cell.subtitle = "Thbdlk fT";                          // ascenders reach the box's top
  const auto image = cell.renderToImage(1);
  ASSERT_TRUE(image);
  EXPECT_TRUE(inked(*image, 38, 0, 250, 19));
  EXPECT_FALSE(inked(*image, 38, 19, 250, 21));
  EXPECT_TRUE(inked(*image, 38, 21, 250, 40));
  // Nothing starts left of x 38.
  EXPECT_FALSE(inked(*image, 0, 0, 38, 40));
}

// The bright subtitle is the label colour at alpha 0.75 (black 0.75 under aqua), the plain one the
// secondary label colour (black 0.5); a selected row's subtitle is never the bright one.
TEST(AppsPanelRowCellTest, ABrightSubtitleIsTheLabelColourAtThreeQuartersAlpha) {
  AppsPanelRowCell cell;
  cell.setFrame(platform::Rect::make(0, 0, 300, 40));
  cell.setAppearance(platform::AppearanceName::aqua);
  cell.title = "Title";
  cell.subtitle = "llll IIII";
  const double scale = 4;
  const auto subtitleInk = [&] {
    const auto image = cell.renderToImage(scale);
    return strongest(*image, static_cast<int>(38 * scale), static_cast<int>(21 * scale), static_cast<int>(250 * scale),
                     static_cast<int>(40 * scale));
  };
  EXPECT_NEAR(subtitleInk(), 128, 1);
  cell.brightSubtitle = true;
  EXPECT_NEAR(subtitleInk(), 191, 1);
  cell.setAppearance(platform::AppearanceName::darkAqua);
  EXPECT_NEAR(subtitleInk(), 191, 1);
}

// A separator row is a 1-pt line at round(midY) + 0.5 measured up from the bottom edge: the pixel
// row from round(midY) to round(midY) + 1 above the foot, from x 16 to maxX − 16.
TEST(AppsPanelRowCellTest, TheSeparatorLineSitsAtTheRoundedMiddleMeasuredUpwards) {
  struct Case {
    double height;
    int row;  // counted from the top
  };
  for (const Case c : {Case{24, 24 - 12 - 1}, Case{25, 25 - 13 - 1}, Case{21, 21 - 11 - 1}}) {
    AppsPanelRowCell cell;
    cell.setFrame(platform::Rect::make(0, 0, 300, c.height));
    cell.isSeparator = true;
    cell.title = "ignored";
    const auto image = cell.renderToImage(1);
    ASSERT_TRUE(image);
    for (int y = 0; y < image->height(); ++y) {
      EXPECT_EQ(inked(*image, 16, y, 284, y + 1), y == c.row) << "height " << c.height << ", row " << y;
    }
    EXPECT_FALSE(inked(*image, 0, 0, 16, image->height()));
    EXPECT_FALSE(inked(*image, 284, 0, 300, image->height()));
  }
}

}  // namespace
