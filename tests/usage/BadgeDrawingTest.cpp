/*
 * Checks the badge in two stages: first the plan, a list of marks with exact positions and
 * colours, then the picture drawn from it. Most expectations are built from the measured text
 * width, so they hold whatever width the font gives a string. The plan tests pick marks by kind
 * and rely on their order, while the drawing test reads colours back from pixels. The last tests
 * cover the severity colours and the text measuring that the others depend on.
 */
#include "usage/BadgeDrawing.h"

#include "app/SeverityColors.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace usage;

namespace {

double textWidth(const std::string& text) { return platform::Canvas::measureText(text, BadgeDrawing::font()).width; }

// The default colour is a threshold without a band. Passing {} for it gives the
// default-constructed specification instead, which stands for monochrome in these tests.
BadgeSegment segment(IconShape shape, std::optional<double> fill, std::string text,
                     BadgeColorSpec color = BadgeColorSpec{BadgeColorSpec::Threshold{}}) {
  return BadgeSegment{shape, fill, std::move(text), color};
}

// The pointers lead into plan.marks and keep its order, so the plan must outlive the result.
std::vector<const BadgeMark*> marksOf(const BadgePlan& plan, BadgeMark::Kind kind) {
  std::vector<const BadgeMark*> out;
  for (const BadgeMark& mark : plan.marks) {
    if (mark.kind == kind) out.push_back(&mark);
  }
  return out;
}

// The straight colour of the most opaque pixel: the ink a reader sees, whatever the edges do.
platform::Color ink(const platform::Image& image) {
  platform::Pixel best;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Strictly greater: among equally opaque pixels the first one, reading row by row, is kept.
      if (image.pixel(x, y).a > best.a) best = image.pixel(x, y);
    }
  }
  // A fully transparent picture has no ink, and going on would divide by zero.
  if (best.a == 0) return platform::Color::clear();
  const double a = best.a / 255.0;
  // Pixels hold colour already multiplied by alpha. Red 128 at alpha 128 is 0.5 / 0.5 = 1, full
  // red.
  return {best.r / 255.0 / a, best.g / 255.0 / a, best.b / 255.0 / a, a};
}

// Alpha is left out of the comparison. The margin of 0.04 is about 10 steps of 255 per channel.
bool looksLike(platform::Color a, platform::Color b) {
  return std::abs(a.red - b.red) < 0.04 && std::abs(a.green - b.green) < 0.04 && std::abs(a.blue - b.blue) < 0.04;
}

TEST(BadgeDrawingTest, PlainPillsAndTheChoiceOfPicture) {
  const BadgePlan one = BadgeDrawing::plan({segment(IconShape::pill, 0.42, "42%", {})}, false);
  EXPECT_EQ(one.size.width, std::ceil(textWidth("42%")) + 9);
  EXPECT_EQ(one.size.height, 18);
  ASSERT_EQ(one.marks.size(), 2u);
  // The pill is the rounded-up text width plus 6, and the picture is 3 wider. For text 30 wide, w
  // is 36, the outline runs from 2.25 to 36.75, and the picture is 39 wide, leaving 2.25 on both
  // sides.
  const double w = std::ceil(textWidth("42%")) + 6;
  EXPECT_EQ(one.marks[0].rect, platform::Rect::make(2.25, 1.5, w - 1.5, 15));
  EXPECT_EQ(one.marks[0].color, platform::Color::black(0.6));
  // Centring uses the measured width before rounding, so the text may start at a fraction of a
  // point.
  EXPECT_DOUBLE_EQ(one.marks[1].rect.minX(), (w + 3 - textWidth("42%")) / 2);

  // Two monochrome pills share one outline around the joined text.
  const BadgePlan two =
      BadgeDrawing::plan({segment(IconShape::pill, 0.42, "C 42%", {}), segment(IconShape::pill, 0.1, "X 10%", {})}, true);
  ASSERT_EQ(marksOf(two, BadgeMark::Kind::strokeRoundedRect).size(), 1u);
  EXPECT_EQ(marksOf(two, BadgeMark::Kind::text)[0]->text, "C 42% \u00B7 X 10%");
  EXPECT_EQ(marksOf(two, BadgeMark::Kind::text)[0]->color, platform::Color::white());

  // The temporary plan lives until the end of this full expression, which keeps the pointer from
  // marksOf valid while the text is compared.
  EXPECT_EQ(marksOf(BadgeDrawing::plan({}, false), BadgeMark::Kind::text)[0]->text, "AI");

  // Threshold colouring, even without a band, takes the shaped path: the outline starts at 1.5.
  const BadgePlan shaped = BadgeDrawing::plan({segment(IconShape::pill, 0.42, "42%")}, false);
  EXPECT_EQ(shaped.size.width, std::ceil(textWidth("42%")) + 6 + 3);
  EXPECT_EQ(shaped.marks[0].rect.minX(), 1.5);
  // The outline's left edge at 1.5 plus half of the pill's 6 points of padding.
  EXPECT_EQ(shaped.marks[1].rect.minX(), 4.5);
  EXPECT_EQ(shaped.marks[1].color, platform::Color::black());
}

TEST(BadgeDrawingTest, ShapedSegmentsAddTheirGlyphWidths) {
  const BadgePlan plan =
      BadgeDrawing::plan({segment(IconShape::pill, 0.5, "C 50%"), segment(IconShape::battery, 0.25, "X 25%")}, false);
  const double first = std::ceil(textWidth("C 50%")) + 6;
  // The battery adds 19.5 to its text, the gap between segments is 6, and the outer margins are
  // 1.5 on each side.
  EXPECT_EQ(plan.size.width, first + std::ceil(textWidth("X 25%")) + 19.5 + 3 + 6);
  const auto texts = marksOf(plan, BadgeMark::Kind::text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->rect.minX(), 1.5 + first + 6 + 19.5);
  // The battery's charge: inset 1.8, 11.4 wide when full, grown from the left.
  const auto fills = marksOf(plan, BadgeMark::Kind::fillRoundedRect);
  ASSERT_EQ(fills.size(), 2u);  // the tip, then the charge
  EXPECT_DOUBLE_EQ(fills[1]->rect.minX(), 1.5 + first + 6 + 1.8);
  // A height of 5.4 starting at 6.3 centres the charge on 9, the middle of the 18-point badge.
  EXPECT_NEAR(fills[1]->rect.minY(), 6.3, 1e-9);
  EXPECT_DOUBLE_EQ(fills[1]->rect.width(), 11.4 * 0.25);
  EXPECT_NEAR(fills[1]->rect.height(), 5.4, 1e-9);

  // Runs over every shape, so a new one is held to the width that extraWidth reports for it.
  for (const IconShape shape : allCases<IconShape>()) {
    EXPECT_EQ(BadgeDrawing::shapedPlan({segment(shape, 1, "9%")}, false).size.width,
              std::ceil(textWidth("9%")) + BadgeDrawing::extraWidth(shape) + 3)
        << rawValue(shape);
  }
  // Without segments just the two outer margins remain.
  EXPECT_EQ(BadgeDrawing::shapedPlan({}, false).size.width, 3);
}

TEST(BadgeDrawingTest, ProgressBarAndRingFillAsTheyShould) {
  // Each fill is paired with the expected inner width, 13 when full. A fill of 0.01 would be 0.13
  // wide and is raised to 1; 1.7 is cut to 13; a missing, zero or negative fill draws no inner
  // bar.
  const std::pair<std::optional<double>, std::optional<double>> bars[] = {
      {std::nullopt, std::nullopt}, {0.0, std::nullopt}, {0.01, 1.0}, {0.5, 6.5}, {1.0, 13.0}, {1.7, 13.0}, {-2.0, std::nullopt},
  };
  for (const auto& [fill, width] : bars) {
    const BadgePlan plan = BadgeDrawing::shapedPlan({segment(IconShape::progressBar, fill, "5%")}, false);
    const auto inner = marksOf(plan, BadgeMark::Kind::fillRoundedRect);
    ASSERT_EQ(marksOf(plan, BadgeMark::Kind::strokeRoundedRect).size(), 1u);
    if (!width) {
      EXPECT_TRUE(inner.empty()) << fill.value_or(-1);
      continue;
    }
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_DOUBLE_EQ(inner[0]->rect.width(), *width) << *fill;
    EXPECT_EQ(inner[0]->rect.minX(), 2.5);
  }

  const BadgePlan ring = BadgeDrawing::shapedPlan({segment(IconShape::gaugeRing, 0.25, "25%")}, false);
  const auto arcs = marksOf(ring, BadgeMark::Kind::strokeArc);
  // The second arc shows the value; its end is -π/2 + 0.25 · 2π = 0.
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[1]->rect.midX(), 1.5 + 5.5);
  EXPECT_EQ(arcs[1]->rect.midY(), 9);
  // From the top a quarter turn clockwise: to the right side.
  EXPECT_DOUBLE_EQ(arcs[1]->startRadians, -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(arcs[1]->endRadians, 0);
  EXPECT_TRUE(arcs[1]->roundCaps);
}

TEST(BadgeDrawingTest, ThresholdRedIsTheSystemRedOnDarkBarsAndADeeperRedOnLightOnes) {
  const BadgeColorSpec red{BadgeColorSpec::Threshold{ThresholdBand::red}};
  const auto draw = [&](bool dark) {
    // Drawn at scale 2, so the 18-point height becomes 36 pixels and the width is doubled before
    // rounding up.
    return BadgeDrawing::draw(BadgeDrawing::shapedPlan({segment(IconShape::minimalDot, 1, "95%", red)}, dark), 2);
  };
  const platform::ImageRef light = draw(false);
  const platform::ImageRef dark = draw(true);
  EXPECT_TRUE(looksLike(ink(*light), platform::Color::rgb(215, 0, 21)));
  EXPECT_TRUE(looksLike(ink(*dark), platform::Appearance::resolve(platform::NamedColor::systemRed,
                                                                  platform::AppearanceName::darkAqua)));
  EXPECT_FALSE(looksLike(ink(*light), ink(*dark)));
  EXPECT_EQ(light->width(), static_cast<int>(std::ceil((std::ceil(textWidth("95%")) + 8.5 + 3) * 2)));
  EXPECT_EQ(light->height(), 36);

  EXPECT_EQ(BadgeDrawing::color(BadgeColorSpec{BadgeColorSpec::Custom{0.2, 0.4, 0.6}}, true),
            (platform::Color{0.2, 0.4, 0.6, 1}));
  EXPECT_EQ(BadgeDrawing::color(BadgeColorSpec{BadgeColorSpec::Threshold{ThresholdBand::none}}, true), platform::Color::white());
  EXPECT_EQ(BadgeDrawing::color(BadgeColorSpec{BadgeColorSpec::Threshold{ThresholdBand::yellow}}, false),
            SeverityColors::lightYellow());
}

TEST(BadgeDrawingTest, SeverityColoursFollowTheAppearanceTheyAreDrawnIn) {
  using platform::AppearanceName;
  const auto systemYellow = platform::Appearance::resolve(platform::NamedColor::systemYellow, AppearanceName::darkAqua);
  EXPECT_EQ(SeverityColors::yellow().resolve(AppearanceName::darkAqua), systemYellow);
  // The vibrant appearances are expected to follow their plain counterparts: dark ones give the
  // system colour, light ones the deeper shade.
  EXPECT_EQ(SeverityColors::yellow().resolve(AppearanceName::vibrantDark), systemYellow);
  EXPECT_EQ(SeverityColors::yellow().resolve(AppearanceName::aqua), platform::Color::rgb(140, 112, 0));
  EXPECT_EQ(SeverityColors::orange().resolve(AppearanceName::vibrantLight), platform::Color::rgb(168, 84, 0));
  EXPECT_EQ(SeverityColors::red().resolve(AppearanceName::aqua), platform::Color::rgb(215, 0, 21));
  EXPECT_EQ(SeverityColors::badgeOrange(), SeverityColors::lightOrange());
}

TEST(BadgeDrawingTest, KernCountsInMeasuredWidths) {
  // Widths come in the text layout's units of 1/1024 pt.
  constexpr double kLayoutUnit = 1.0 / 1024;
  platform::Font plain{9.5, platform::FontWeight::semibold};
  platform::Font tight = plain;
  tight.kern = -0.3;
  // Each of the three characters carries the kern, the last one included: 3 · 0.3 = 0.9.
  EXPECT_NEAR(platform::Canvas::measureText("42%", tight).width, platform::Canvas::measureText("42%", plain).width - 0.9,
              kLayoutUnit);
  // Characters, not bytes.
  EXPECT_NEAR(platform::Canvas::measureText("\u00B7", tight).width, platform::Canvas::measureText("\u00B7", plain).width - 0.3,
              kLayoutUnit);
}

}  // namespace
