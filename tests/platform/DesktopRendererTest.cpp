#include "platform/sim/DesktopRenderer.h"

#include "platform/ColorConversion.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"
#include "platform/WindowServer.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cmath>

using namespace platform;
using sim::DesktopRenderer::Filter;

namespace {

class DesktopRendererTest : public testsupport::WorldTest {
 protected:
  // The bar strip of the main display, as a display capture would take it.
  std::shared_ptr<Image> strip(Filter filter = {}, double x = 0, double width = 1440) {
    return sim::DesktopRenderer::renderArea(driver.desktop(), 0, Rect::make(x, 0, width, 24), 2, filter);
  }
  const sim::BarLayout& layout() { return *driver.desktop().bar().layoutFor(driver.desktop(), 0); }
  Rect frameOf(std::uint64_t id) {
    for (const auto& item : layout().items) {
      if (item.id == id) return item.frame;
    }
    return {};
  }
  std::uint32_t barWindow() {
    for (const auto& w : WindowServer::windowList(WindowListOption::all)) {
      if (w.layer == WindowLayer::mainMenu) return w.number;
    }
    return 0;
  }
  // The strongest ink alpha in a column range of a picture at 2x.
  static int maxAlpha(const Image& image, double fromPt, double toPt) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = static_cast<int>(fromPt * 2); x < static_cast<int>(toPt * 2); ++x) most = std::max<int>(most, image.pixel(x, y).a);
    }
    return most;
  }
};

int brightness(Pixel p) { return p.r + p.g + p.b; }

TEST_F(DesktopRendererTest, SnapshotIsTheWholeDisplayAtItsScaleWithALightBarOnTop) {
  const std::string path = home() + "/shot.png";
  ASSERT_TRUE(driver.snapshotPng(0, path).has_value());
  auto picture = PngCodec::read(path);
  ASSERT_TRUE(picture.has_value());
  const Image& image = **picture;
  ASSERT_EQ(image.width(), 2880);
  ASSERT_EQ(image.height(), 1800);
  // The bar is 24 pt: 48 pixels at 2x, lighter than the wallpaper just below it. Between the
  // menus and the items it is plain bar.
  const Pixel bar = image.pixel(1200, 4);
  const Pixel wallpaper = image.pixel(1200, 60);
  EXPECT_EQ(bar.a, 255);
  EXPECT_EQ(wallpaper.a, 255);
  EXPECT_GT(brightness(bar), brightness(wallpaper) + 200);
  EXPECT_EQ(image.pixel(1200, 20), image.pixel(1600, 20));
  // The menus and the clock leave dark ink on the bar.
  int darkest = 255 * 3;
  for (int x = 2700; x < 2880; ++x) darkest = std::min(darkest, brightness(image.pixel(x, 24)));
  EXPECT_LT(darkest, 200);
}

TEST_F(DesktopRendererTest, SecondDisplayUsesItsOwnSizeAndScaleAndBadIndexesAreErrors) {
  driver.addDisplay(Rect::make(1440, 0, 800, 600), 1, "Side");
  const ImageRef side = sim::DesktopRenderer::render(driver.desktop().displays()[1]);
  ASSERT_TRUE(side);
  EXPECT_EQ(side->width(), 800);
  EXPECT_EQ(side->height(), 600);
  EXPECT_EQ(side->scale(), 1);
  EXPECT_FALSE(driver.snapshotPng(2, home() + "/none.png").has_value());
  EXPECT_FALSE(driver.snapshotPng(0, home() + "/no/such/folder/shot.png").has_value());
}

TEST_F(DesktopRendererTest, OnlyTheRequestedRectangleIsDrawnAndItMatchesTheWholePicture) {
  driver.launchApp("Weather", 3);
  const auto whole = sim::DesktopRenderer::render(driver.desktop().displays()[0]);
  const auto part = strip({}, 1100, 340);
  ASSERT_TRUE(part && whole);
  EXPECT_EQ(part->width(), 680);
  EXPECT_EQ(part->height(), 48);
  int differing = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 680; ++x) differing += part->pixel(x, y) != whole->pixel(2200 + x, y);
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(DesktopRendererTest, TheBarWindowAloneIsInkOnAClearGroundWithFaintMargins) {
  const pid_t app = driver.launchApp("Weather", 1, {20});
  const Rect item = frameOf(driver.itemsOf(app).front());
  const auto glyphs = sim::DesktopRenderer::renderWindow(driver.desktop(), barWindow(), Rect::make(0, 0, 1440, 24), 2);
  ASSERT_TRUE(glyphs);
  EXPECT_EQ(glyphs->pixel(1200, 10).a, 0);               // plain bar: nothing
  EXPECT_GT(maxAlpha(*glyphs, item.minX() + 9, item.maxX() - 9), 200);  // the ink
  const int margin = maxAlpha(*glyphs, item.minX(), item.minX() + 7);
  EXPECT_GT(margin, 0);  // faint, not clear
  EXPECT_LT(margin, 8);

  // Without the bar, a display capture keeps the bar's ground but not its titles and icons.
  Filter noBar;
  noBar.includeMenuBar = false;
  const auto background = strip(noBar);
  const auto seen = strip();
  const int inkX = static_cast<int>(item.midX() * 2);
  int inkRow = 0;
  for (int y = 0; y < 48; ++y) {
    if (glyphs->pixel(inkX, y).a > glyphs->pixel(inkX, inkRow).a) inkRow = y;
  }
  ASSERT_GT(glyphs->pixel(inkX, inkRow).a, 200);
  EXPECT_NE(background->pixel(inkX, inkRow), seen->pixel(inkX, inkRow));  // the icon is left out
  EXPECT_EQ(background->pixel(inkX, inkRow), background->pixel(1200, inkRow));
  EXPECT_EQ(background->pixel(1200, 10), seen->pixel(1200, 10));  // the bar's ground stays
  Filter desktopOnly{Filter::Kind::including, {}, false};
  for (const auto& w : WindowServer::windowList(WindowListOption::all)) {
    if (w.layer < WindowLayer::mainMenu) desktopOnly.windows.insert(w.number);
  }
  EXPECT_NE(background->pixel(1200, 10), strip(desktopOnly)->pixel(1200, 10)) << "the desktop alone is not the bar";
}

TEST_F(DesktopRendererTest, KnobsChangeTheBarAsTheySay) {
  const pid_t app = driver.launchApp("Weather", 1, {20});
  const auto id = driver.itemsOf(app).front();
  const Rect item = frameOf(id);
  auto glyphAlpha = [&] {
    const auto glyphs = sim::DesktopRenderer::renderWindow(driver.desktop(), barWindow(), Rect::make(0, 0, 1440, 24), 2);
    return maxAlpha(*glyphs, item.minX() + 9, item.maxX() - 9);
  };
  const int full = glyphAlpha();

  sim::BarLook look;
  look.dimmed = true;
  driver.setBarLook(1, look);
  EXPECT_LT(glyphAlpha(), full * 2 / 3);

  look = {};
  look.black = true;
  driver.setBarLook(1, look);
  const auto black = strip();
  EXPECT_EQ(black->pixel(1200, 10), (Pixel{0, 0, 0, 255}));
  int brightest = 0;
  for (int x = static_cast<int>(item.minX() * 2); x < static_cast<int>(item.maxX() * 2); ++x) {
    for (int y = 0; y < 48; ++y) brightest = std::max(brightest, brightness(black->pixel(x, y)));
  }
  EXPECT_GT(brightest, 600);  // light ink on the black bar

  driver.setBarLook(1, {});
  driver.setItemHighlight(id, sim::ItemHighlight::pill);
  const auto pill = sim::DesktopRenderer::renderWindow(driver.desktop(), barWindow(), Rect::make(0, 0, 1440, 24), 2);
  EXPECT_GT(pill->pixel(static_cast<int>(item.minX() * 2) + 6, 24).a, 30);  // the pill beside the ink
  driver.setItemHighlight(id, sim::ItemHighlight::spill);
  const auto spill = sim::DesktopRenderer::renderWindow(driver.desktop(), barWindow(), Rect::make(0, 0, 1440, 24), 2);
  EXPECT_GT(spill->pixel(static_cast<int>(item.minX() * 2) - 2, 10).a, 0);  // spills past the box
}

TEST_F(DesktopRendererTest, TheNotchIsBlackAndADarkBarIsDark) {
  driver.setNotch(1, 200, 37);
  driver.desktop().ui().darkMode = true;
  const auto picture = sim::DesktopRenderer::renderArea(driver.desktop(), 0, Rect::make(0, 0, 1440, 37), 2, {});
  EXPECT_EQ(picture->pixel(1440, 30), (Pixel{0, 0, 0, 255}));
  EXPECT_LT(brightness(picture->pixel(1200, 4)), 200);
}

TEST_F(DesktopRendererTest, OtherWindowsDrawByLayerAndOurOwnStatusItemShowsItsImage) {
  const auto overlay = driver.addOverlayWindow(Rect::make(1000, 0, 60, 24), "com.example.overlay");
  auto item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  const auto folder = SymbolCatalogue::symbol("folder", 15, FontWeight::regular, 2);
  ASSERT_TRUE(folder.has_value());
  item->button()->setImage(*folder);
  const Rect frame = [&] {
    for (const auto& placed : layout().items) {
      if (placed.id == item->barId()) return placed.frame;
    }
    return Rect{};
  }();
  const auto seen = strip();
  EXPECT_EQ(seen->pixel(2060, 24), seen->pixel(2100, 24));  // the plain overlay panel
  EXPECT_NE(seen->pixel(2060, 24), seen->pixel(1900, 24));
  Filter without;
  without.windows = {overlay};
  EXPECT_EQ(strip(without)->pixel(2060, 24), seen->pixel(1900, 24));
  const auto glyphs = sim::DesktopRenderer::renderWindow(driver.desktop(), barWindow(), Rect::make(0, 0, 1440, 24), 2);
  EXPECT_GT(maxAlpha(*glyphs, frame.minX() + 8, frame.maxX() - 8), 200);
}

TEST_F(DesktopRendererTest, TheDesktopPictureAloneIsTheGradientRowByRowAndBlackBeyondTheDisplay) {
  std::uint32_t paper = 0;
  for (const auto& w : WindowServer::windowList(WindowListOption::all)) {
    if (w.layer == WindowLayer::desktop) paper = w.number;
  }
  ASSERT_NE(paper, 0u);
  const sim::Wallpaper colours;
  const auto channel = [](double from, double to, double t) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(from + (to - from) * t, 0.0, 1.0) * 255.0));
  };
  // Half a point past the left edge and a fractional top, at two scales.
  for (const double scale : {1.0, 2.0}) {
    const Rect area = Rect::make(-0.5, 300.5, 60, 40);
    const auto picture = sim::DesktopRenderer::renderArea(driver.desktop(), 0, area, scale,
                                                          Filter{Filter::Kind::including, {paper}, false});
    ASSERT_TRUE(picture);
    const double rows = std::round(900 * scale);
    const double firstRow = std::round(area.minY() * scale);
    const int firstColumn = static_cast<int>(std::lround(0.5 * scale));
    for (int y = 0; y < picture->height(); ++y) {
      const double t = std::clamp((firstRow + y) / (rows - 1), 0.0, 1.0);
      // The blend's sRGB rows, as the built-in Display P3 panel shows them.
      const Pixel expected = ColorConversion::converted(
          Pixel{channel(colours.top.blue, colours.bottom.blue, t), channel(colours.top.green, colours.bottom.green, t),
                channel(colours.top.red, colours.bottom.red, t), 255},
          ColorSpace::sRGB, ColorSpace::displayP3);
      for (int x = 0; x < picture->width(); ++x) {
        ASSERT_EQ(picture->pixel(x, y), x < firstColumn ? (Pixel{0, 0, 0, 255}) : expected) << scale << ": " << x << "," << y;
      }
    }
  }
}

TEST_F(DesktopRendererTest, AnAppsOwnColourGlyphIsDrawnAsItIs) {
  auto red = Image::make(32, 32, 2);
  red->fill(Pixel{0, 0, 255, 255});
  const pid_t app = driver.launchApp("Painter", std::vector<sim::Driver::ItemSpec>{{16, red, false}});
  const Rect item = frameOf(driver.itemsOf(app).front());
  const auto seen = strip();
  // Not tinted: the picture's own sRGB red, as the built-in Display P3 panel shows it.
  EXPECT_EQ(seen->pixel(static_cast<int>(item.midX() * 2), 24), Image::premultiplied(234, 51, 35, 255));
}

}  // namespace
