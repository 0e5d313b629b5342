#include "mail/windows/status-icon/GmailMark.h"

#include "mail/controller/GmailController.h"
#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"
#include "tests/support/TestWorld.h"
#include "tests/support/VisuallyEquals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Point;
using platform::Rect;
using testsupport::visuallyEquals;

namespace {

constexpr int kScale = 3;

// The straight colour of the most opaque pixel of the columns from `fromX` up to `toX`: the
// ink a reader sees there, whatever the edges do.
Color ink(const platform::Image& image, int fromX = 0, int toX = 1 << 20) {
  platform::Pixel best;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = fromX; x < std::min(toX, image.width()); ++x) {
      if (image.pixel(x, y).a > best.a) best = image.pixel(x, y);
    }
  }
  if (best.a == 0) return Color::clear();
  const double a = best.a / 255.0;
  return {best.r / 255.0 / a, best.g / 255.0 / a, best.b / 255.0 / a, a};
}

bool near(Color a, Color b) {
  return std::abs(a.red - b.red) < 0.05 && std::abs(a.green - b.green) < 0.05 && std::abs(a.blue - b.blue) < 0.05;
}

// The mark as a display at three pixels a point draws it: the picture draws itself.
platform::ImageRef shown(const platform::Icon& icon) {
  const platform::Size size = icon.size();
  platform::Canvas canvas(static_cast<int>(std::ceil(size.width * kScale)), static_cast<int>(std::ceil(size.height * kScale)),
                          kScale);
  canvas.drawImage(*icon.image, Rect::make(0, 0, size.width, size.height));
  return canvas.finish();
}

platform::Pixel at(const platform::Icon& icon, double x, double y) {
  return shown(icon)->pixel(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

// The straight colour of one pixel (clear when it is transparent).
Color colorAt(const platform::Icon& icon, double x, double y) {
  const platform::Pixel p = at(icon, x, y);
  if (p.a == 0) return Color::clear();
  const double a = p.a / 255.0;
  return {p.r / 255.0 / a, p.g / 255.0 / a, p.b / 255.0 / a, a};
}

// A round-capped stroke between two points, for the expected pictures.
void line(platform::Canvas& canvas, Point a, Point b, Color color, double width) {
  canvas.strokeLine(a, b, color, width);
  for (const Point end : {a, b}) canvas.fillOval(Rect::make(end.x - width / 2, end.y - width / 2, width, width), color);
}

class GmailMarkTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Without the reference symbol the marks are 15 pt tall, which the pictures below are drawn for.
    platform::SymbolCatalogue::hideForTesting("folder");
  }
};

// At 15 pt: a 19 pt wide mark, the envelope 13.1 tall from y 2.7 (top-down) on the 17 pt canvas.
TEST_F(GmailMarkTest, DrawnEnvelopeLooksAsLaidOut) {
  ASSERT_EQ(GmailMark::referenceHeight(), 15);
  const Rect body = Rect::make(0.7, 2.7, 17.6, 13.1);
  struct Case {
    bool colored;
    double outline, flap, tipY;
  };
  for (const Case& c : {Case{true, 1.7, 2.0, 11.53}, Case{false, 1.4, 1.7, 11.59}}) {
    const platform::Icon mark = mail::GmailController::gmailMark(std::nullopt, false, c.colored);
    EXPECT_EQ(mark.isTemplate, !c.colored);
    EXPECT_EQ(mark.size().width, 19);
    EXPECT_EQ(mark.size().height, 17);

    platform::Canvas expected(19 * kScale, 17 * kScale, kScale);
    const Color red{0.9, 0.16, 0.14, 1};
    const Color ink = c.colored ? red : Color::black();
    if (c.colored) {
      expected.fillRoundedRect(body, 2.4, Color::white());
      expected.strokeRoundedRect(body, 2.4, red, c.outline);
    } else {
      expected.strokeRoundedRect(body, 2.4, Color::black(0.55), c.outline);
      line(expected, {0.7, 5.1}, {0.7, 13.4}, ink, c.outline);
      line(expected, {18.3, 5.1}, {18.3, 13.4}, ink, c.outline);
    }
    line(expected, {0.7, 5.1}, {9.5, c.tipY}, ink, c.flap);
    line(expected, {9.5, c.tipY}, {18.3, 5.1}, ink, c.flap);
    EXPECT_TRUE(visuallyEquals(*shown(mark), *expected.finish())) << c.colored;
  }

  // The top edge halfway along: red over white when coloured; a 55 % outline when monochrome,
  // while the sides are opaque.
  const auto colored = mail::GmailController::gmailMark(std::nullopt, false, true);
  const auto mono = mail::GmailController::gmailMark(std::nullopt, false, false);
  EXPECT_TRUE(near(colorAt(colored, 9.5, 2.8), Color{0.9, 0.16, 0.14, 1}));
  EXPECT_TRUE(near(colorAt(colored, 9.5, 7), Color::white()));
  EXPECT_EQ(at(colored, 9.5, 7).a, 255);
  EXPECT_NEAR(at(mono, 9.5, 2.8).a, 140, 3);
  EXPECT_EQ(at(mono, 0.8, 9).a, 255);
  EXPECT_EQ(at(mono, 9.5, 7).a, 0);
}

TEST_F(GmailMarkTest, CountFollowsTheMarkInTheVariantsColour) {
  const auto bare = mail::GmailController::gmailMark(std::nullopt, true, true);
  struct Case {
    bool dark, colored;
    Color text;
  };
  for (const Case& c : {Case{true, true, Color::white()}, Case{false, true, Color::black()},
                        Case{true, false, Color::black()}, Case{false, false, Color::black()}}) {
    const auto mark = mail::GmailController::gmailMark("7", c.dark, c.colored);
    const double textWidth = std::ceil(platform::Canvas::measureText("7", GmailMark::countFont(c.colored)).width);
    EXPECT_EQ(mark.size().width, 19 + textWidth + 2);
    EXPECT_TRUE(near(ink(*shown(mark), 21 * kScale), c.text)) << c.dark << c.colored;
    EXPECT_EQ(mark.isTemplate, !c.colored);
  }
  // The count leaves the envelope as it was, and the light and the dark bar differ only in it.
  const auto counted = mail::GmailController::gmailMark("7", true, true);
  EXPECT_TRUE(visuallyEquals(*shown(counted)->cropped(0, 0, 19 * kScale, 17 * kScale), *shown(bare)));
  EXPECT_TRUE(visuallyEquals(*shown(mail::GmailController::gmailMark(std::nullopt, false, true)), *shown(bare)));
  EXPECT_EQ(GmailMark::countFont(true).weight, platform::FontWeight::semibold);
  EXPECT_EQ(GmailMark::countFont(false).weight, platform::FontWeight::regular);
}

TEST_F(GmailMarkTest, SymbolMarkScalesToTheReferenceAndFallsBack) {
  const auto star = mail::GmailController::gmailSymbolMark("star.fill", std::nullopt, false, false);
  EXPECT_TRUE(star.isTemplate);
  EXPECT_EQ(star.size().height, 15);
  const auto red = mail::GmailController::gmailSymbolMark("star.fill", "12", true, true);
  EXPECT_FALSE(red.isTemplate);
  const int glyphPixels = static_cast<int>(star.size().width * kScale);
  EXPECT_TRUE(near(ink(*shown(red), 0, glyphPixels), Color{0.9, 0.16, 0.14, 1}));
  EXPECT_TRUE(near(ink(*shown(red), glyphPixels + 2 * kScale), Color::white()));
  const double textWidth = std::ceil(platform::Canvas::measureText("12", GmailMark::countFont(true)).width);
  EXPECT_EQ(red.size().width, star.size().width + textWidth + 2);

  // A name the system lacks: the plain envelope symbol at its own size, tinted like any other.
  const auto envelope = platform::SymbolCatalogue::symbol("envelope");
  ASSERT_TRUE(envelope);
  const auto missing = mail::GmailController::gmailSymbolMark("no.such.symbol", std::nullopt, false, true);
  EXPECT_EQ(missing.size().width, std::ceil(envelope->size().width * kScale) / kScale);
  EXPECT_TRUE(near(ink(*shown(missing)), Color{0.9, 0.16, 0.14, 1}));

  // Without even that: an empty square of the reference height.
  platform::SymbolCatalogue::hideForTesting("envelope");
  const auto empty = mail::GmailController::gmailSymbolMark("no.such.symbol", std::nullopt, false, false);
  EXPECT_EQ(empty.size().width, 15);
  EXPECT_EQ(empty.size().height, 15);
  EXPECT_EQ(ink(*shown(empty)).alpha, 0);
}

}  // namespace
