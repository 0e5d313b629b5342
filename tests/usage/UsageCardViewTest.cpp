/*
 * Checks how a usage card is laid out, coloured and drawn, by exact frames and rendered pixels.
 * The builders make a model, shown() configures a view with it, and the tests read its fields or
 * render it. The model's content picks the kind: a fraction makes a ring card, the caption
 * "Tokens" without a fraction a token card, anything else an icon card. Expected numbers belong to
 * a card of 282 by 40, whose text ends at 268, 14 points from the right edge. The hover test needs
 * the simulated world, because the tooltip waits for time that the driver advances.
 */
#include "usage/UsageCardView.h"

#include "app/PopoverTooltip.h"
#include "platform/Appearance.h"
#include "platform/Event.h"
#include "platform/ImageView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"
#include "app/SeverityColors.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace usage;
using platform::Rect;

namespace {

// The big number stays "9%" whatever the fraction, so the text has the same width in each ring
// test.
UsageCardModel ringCard(double fraction) {
  UsageCardModel card;
  card.symbol = "bolt.fill";
  card.label = "SESSION";
  card.bigNumber = "9%";
  card.caption = "Used";
  card.fraction = fraction;
  return card;
}

// Leaves the fraction unset, so the caption alone decides between a token card and an ordinary
// icon card.
UsageCardModel iconCard(std::string caption) {
  UsageCardModel card;
  card.symbol = "arrow.down.circle";
  card.label = "INPUT";
  card.bigNumber = "12k";
  card.caption = std::move(caption);
  return card;
}

// The height is fixed at 40, on which the vertical positions in these tests depend.
std::unique_ptr<UsageCardView> shown(const UsageCardModel& model, double width = 282) {
  auto view = std::make_unique<UsageCardView>(Rect::make(0, 0, width, 40));
  view->configure(model);
  return view;
}

// Within a few steps of the accent colour and nearly opaque: the progress arc.
bool isAccent(const platform::Image& image, double x, double y) {
  // Takes x and y in points and scales them to pixels: at scale 2, x = 33.07 reads column 66.
  // Colour channels run from 0 to 1 and pixels from 0 to 255, hence the factor in the comparison.
  const platform::Pixel p = image.pixel(static_cast<int>(x * image.scale()), static_cast<int>(y * image.scale()));
  const platform::Color accent = platform::Appearance::accentColor();
  const auto near = [](std::uint8_t channel, double want) { return std::abs(channel - want * 255) < 40; };
  return p.a > 220 && near(p.r, accent.red) && near(p.g, accent.green) && near(p.b, accent.blue);
}

}  // namespace

TEST(UsageCardView, SeverityColourByUsedPercent) {
  struct Case {
    std::optional<int> percent;
    // Null means that no colour is expected, as below 60 or without a percent.
    const platform::DynamicColor* expected;
  };
  // Each threshold is tested with the value just under it: 59 and 60, 74 and 75, 89 and 90. A
  // percent far above 100 stays red.
  const Case cases[] = {{59, nullptr},
                        {60, &SeverityColors::yellow()},
                        {74, &SeverityColors::yellow()},
                        {75, &SeverityColors::orange()},
                        {89, &SeverityColors::orange()},
                        {90, &SeverityColors::red()},
                        {250, &SeverityColors::red()},
                        {std::nullopt, nullptr}};
  for (const auto& c : cases) {
    const auto colour = UsageCardView::severityColor(c.percent);
    ASSERT_EQ(colour.has_value(), c.expected != nullptr) << c.percent.value_or(-1);
    if (colour) {
      EXPECT_EQ(*colour, *c.expected) << *c.percent;
    }
  }
}

TEST(UsageCardView, FramesOfTheThreeKindsInThePopoversCardSize) {
  // A ring card with one caption line.
  auto ring = shown(ringCard(0.09));
  EXPECT_TRUE(ring->iconView().isHidden());
  // The hidden icon keeps its frame, whose middle is (17 + 9, 11 + 9) = (26, 20), the centre of
  // the ring drawn in its place.
  EXPECT_EQ(ring->iconView().frame(), Rect::make(17, 11, 18, 18));
  EXPECT_EQ(ring->bigField().frame().origin, (platform::Point{46, 9.5}));
  EXPECT_EQ(ring->labelField().frame().minY(), 11.5);
  EXPECT_EQ(ring->captionField().frame().minY(), 12.5);
  EXPECT_EQ(ring->captionField().frame().maxX(), 268);
  EXPECT_TRUE(ring->subCaptionField().isHidden());
  // Measured from the big number's edge, because that edge moves with the width of its text.
  EXPECT_EQ(ring->labelField().frame().minX(), ring->bigField().frame().maxX() + 6);

  // With a reset text the caption goes up and the old caption moves below it.
  UsageCardModel reset = ringCard(0.09);
  reset.resetText = "Resets In 2h 05m";
  auto two = shown(reset);
  EXPECT_EQ(two->captionField().stringValue(), "Resets In 2h 05m");
  EXPECT_EQ(two->subCaptionField().stringValue(), "Used");
  EXPECT_FALSE(two->subCaptionField().isHidden());
  // The two lines are centred as a pair: 7 to 20, a gap of one point, then 21 to 33, with the
  // middle at 20.
  EXPECT_EQ(two->captionField().frame().minY(), 7);
  EXPECT_EQ(two->captionField().frame().height(), 13);
  EXPECT_EQ(two->subCaptionField().frame().minY(), 21);
  EXPECT_EQ(two->subCaptionField().frame().height(), 12);

  // A reset text with an empty caption keeps one centred line.
  reset.caption = "";
  // With nothing to move down, the reset line sits at 12.5 like a lone caption.
  auto lone = shown(reset);
  EXPECT_TRUE(lone->subCaptionField().isHidden());
  EXPECT_EQ(lone->captionField().frame().minY(), 12.5);

  // A token card: big number at the right, label with TOKENS, no captions.
  auto token = shown(iconCard("Tokens"));
  EXPECT_FALSE(token->iconView().isHidden());
  EXPECT_EQ(token->bigField().alignment(), platform::TextAlignment::right);
  EXPECT_EQ(token->bigField().frame().maxX(), 268);
  EXPECT_EQ(token->labelField().stringValue(), "INPUT TOKENS");
  EXPECT_TRUE(token->captionField().isHidden());
  EXPECT_TRUE(token->subCaptionField().isHidden());

  // Lower-case "tokens" is an ordinary icon card.
  auto icon = shown(iconCard("tokens"));
  // The match on "Tokens" is case-sensitive, so this card keeps its left-aligned number and its
  // caption.
  EXPECT_EQ(icon->bigField().alignment(), platform::TextAlignment::left);
  EXPECT_EQ(icon->bigField().frame().minX(), 46);
  EXPECT_EQ(icon->labelField().stringValue(), "INPUT");
  EXPECT_EQ(icon->captionField().stringValue(), "tokens");
}

TEST(UsageCardView, TheLabelReadsInFullBesideALongResetLine) {
  // Codex's windows with long reset lines, and a Claude card; the last is the widest there is,
  // where only the reset line may be cut.
  struct Case {
    const char* label;
    const char* bigNumber;
    const char* resetText;
    // False only for the row where the reset line has to be cut.
    bool captionFits;
  };
  for (const Case& c : {Case{"CODEX 5H", "12%", "2h 59m \u00B7 Fri 4:54 AM", true},
                        Case{"CODEX WK", "30%", "3d 23h \u00B7 Tue 1:54 AM", true},
                        Case{"CODEX 5H", "45%", "4h 59m \u00B7 Wed 12:54 PM", true},
                        Case{"CODEX WK", "88%", "6d 23h \u00B7 Wed 12:54 PM", true},
                        Case{"SESSION", "9%", "Resets In 4h 04m", true},
                        Case{"CODEX WK", "100%", "6d 23h \u00B7 Wed 12:54 PM", false}}) {
    SCOPED_TRACE(std::string(c.label) + " " + c.bigNumber + " " + c.resetText);
    // The caption stays "Used", so with the reset text set it becomes the second line, checked
    // below as `sub`.
    UsageCardModel card = ringCard(0.3);
    card.label = c.label;
    card.bigNumber = c.bigNumber;
    card.resetText = c.resetText;
    auto view = shown(card);
    const auto& label = view->labelField();
    const auto& caption = view->captionField();
    const auto& sub = view->subCaptionField();
    const auto fits = [](const platform::TextField& field) {
      // Rounds the text's width up, so a field even a fraction of a point too narrow counts as
      // cut.
      return field.frame().width() >= std::ceil(field.intrinsicContentSize().width);
    };
    EXPECT_TRUE(fits(label)) << label.frame().width() << " for " << label.intrinsicContentSize().width;
    // Compared for equality, so the last row also fails if its reset line suddenly fits;
    // `captionFits` then has to change with the layout.
    EXPECT_EQ(fits(caption), c.captionFits) << caption.frame().width() << " for " << caption.intrinsicContentSize().width;
    EXPECT_TRUE(fits(sub));
    // The reset line may shrink from its usual 11 to make room for the label, but not below 8.
    EXPECT_GE(caption.font().size, 8);
    // Side by side, within the card.
    EXPECT_LE(label.frame().maxX(), caption.frame().minX());
    EXPECT_LE(label.frame().maxX(), sub.frame().minX());
    EXPECT_EQ(caption.frame().maxX(), 268);
  }
  // A reset line that fits keeps its usual font.
  UsageCardModel card = ringCard(0.3);
  card.resetText = "Resets In 4h 04m";
  EXPECT_EQ(shown(card)->captionField().font().size, 11);
}

TEST(UsageCardView, EstimateCapsuleKeepsRoomAtTheRightEdge) {
  UsageCardModel card = ringCard(0.5);
  card.badge = SourceBadge::estimate;
  auto view = shown(card);
  // The caption gives up 32 points, ending at 236 and not at 268, so that the capsule ending at
  // 270 has room beside it.
  EXPECT_EQ(view->captionField().frame().maxX(), 282 - 46);
  const auto badge = view->badgeRect();
  ASSERT_TRUE(badge.has_value());
  EXPECT_EQ(badge->maxX(), 282 - 12);
  EXPECT_DOUBLE_EQ(badge->midY(), 20);
  // A live badge draws nothing and keeps the caption at the edge.
  card.badge = SourceBadge::live;
  EXPECT_FALSE(shown(card)->badgeRect().has_value());
  EXPECT_EQ(shown(card)->captionField().frame().maxX(), 268);
}

TEST(UsageCardView, NarrowCardsKeepTheLabelTenWideAndUnknownSymbolsShowNothing) {
  // The big number starts at 46, which leaves a card of 60 almost nothing for the label; the
  // minimum of 10 keeps its width from reaching zero or less.
  auto narrow = shown(ringCard(0.5), 60);
  EXPECT_EQ(narrow->labelField().frame().width(), 10);
  auto token = shown(iconCard("Tokens"), 60);
  EXPECT_EQ(token->labelField().frame().width(), 10);
  UsageCardModel unknown = iconCard("Used");
  unknown.symbol = "no.such.symbol";
  auto view = shown(unknown);
  // The icon view stays visible but empty, so a misspelt symbol name gives a blank space and no
  // error.
  EXPECT_FALSE(view->iconView().isHidden());
  EXPECT_FALSE(view->iconView().image().has_value());
}

TEST(UsageCardView, RingDrawsTheAccentArcClockwiseFromTwelve) {
  struct Case {
    double fraction;
    bool upperRight;  // 1:30, inside the first quarter
    bool lowerRight;  // 4:30
    bool lowerLeft;   // 7:30
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Fractions outside 0 to 1 act as the nearer end, and NaN draws the full ring. A quarter sweeps
  // from 12 to 3 o'clock, so it covers 1:30 but neither 4:30 nor 7:30.
  const Case cases[] = {{0, false, false, false},   {-0.2, false, false, false}, {0.25, true, false, false},
                        {1.0, true, true, true},    {1.4, true, true, true},     {nan, true, true, true}};
  // The sampled points lie 10 from the ring's centre (26, 20) on the diagonals, so each is 10 /
  // sqrt(2), about 7.07, away in x and in y. Since y grows downwards, 20 - d is the upper half.
  const double d = 10 / std::sqrt(2.0);
  for (const auto& c : cases) {
    auto view = shown(ringCard(c.fraction));
    const auto image = view->renderToImage(2);
    ASSERT_TRUE(image);
    EXPECT_EQ(isAccent(*image, 26 + d, 20 - d), c.upperRight) << c.fraction;
    EXPECT_EQ(isAccent(*image, 26 + d, 20 + d), c.lowerRight) << c.fraction;
    EXPECT_EQ(isAccent(*image, 26 - d, 20 + d), c.lowerLeft) << c.fraction;
    // The grey track shows where no arc runs.
    EXPECT_GT(image->pixel(static_cast<int>(2 * (26 - d)), static_cast<int>(2 * (20 + d))).a, 0) << c.fraction;
  }
}

TEST(UsageCardView, AnUnconfiguredCardDrawsNothing) {
  UsageCardView view(Rect::make(0, 0, 282, 40));
  const auto image = view.renderToImage(1);
  ASSERT_TRUE(image);
  for (int y = 0; y < image->height(); ++y) {
    // ASSERT stops at the first inked pixel; EXPECT could report up to 282 x 40 = 11280 failures.
    for (int x = 0; x < image->width(); ++x) ASSERT_EQ(image->pixel(x, y).a, 0) << x << "," << y;
  }
}

class UsageCardHoverTest : public testsupport::WorldTest {};

TEST_F(UsageCardHoverTest, HoverRequestsTheCardsTextAndExitCancelsIt) {
  platform::Panel window(Rect::make(400, 300, 300, 100), platform::WindowStyle::borderless);
  window.orderFront();
  // Held here so that the test can let it go at the end and hover once more without it.
  auto tooltip = std::make_shared<PopoverTooltip>();
  UsageCardModel card = iconCard("Tokens");
  card.tooltip = "Input tokens";
  // The window's content view takes ownership of the card and hands back a reference, which stays
  // valid as long as the card remains in that view.
  auto& view = window.contentView()->addSubview(shown(card));
  view.setTooltip(tooltip);
  view.updateTrackingAreas();
  ASSERT_EQ(view.trackingAreas().size(), 1u);
  EXPECT_EQ(view.trackingAreas()[0].options, 0x281u);
  // Entering only files a request: the text is pending at once, but the tooltip shows after the
  // driver has moved the clock on.
  view.mouseEntered(platform::Event{});
  ASSERT_TRUE(tooltip->pending().has_value());
  EXPECT_EQ(tooltip->pending()->text, "Input tokens");
  driver.advance(1.0);
  EXPECT_TRUE(tooltip->isVisible());
  view.mouseExited(platform::Event{});
  driver.advance(0.1);
  EXPECT_FALSE(tooltip->isVisible());
  // Once the owner lets the tooltip go, hovering does nothing.
  tooltip.reset();
  // No expectation follows; the call just has to return with the tooltip gone.
  view.mouseEntered(platform::Event{});
}

TEST(UsageCardView, EverySymbolTheUsageCardsNameIsDrawn) {
  // A symbol newly used by a card belongs in this list too, as the card itself shows nothing when
  // its name is unknown.
  const char* const names[] = {"bolt.fill", "calendar", "cpu", "brain", "sparkles", "arrow.down.circle",
                               "arrow.up.circle", "plus.square.on.square", "arrow.clockwise.circle",
                               "chevron.left.forwardslash.chevron.right", "dollarsign.circle", "chart.bar.fill",
                               "macwindow", "clock.arrow.circlepath", "creditcard", "clock", "info.circle",
                               "arrow.clockwise", "gearshape", "power", "chevron.right", "chevron.down"};
  for (const char* name : names) {
    const auto icon = platform::SymbolCatalogue::symbol(name, 14, platform::FontWeight::semibold);
    ASSERT_TRUE(icon.has_value()) << name;
    EXPECT_TRUE(icon->isTemplate) << name;
    // Counts the pixels with any alpha, because a symbol can be found by name and still have a
    // blank image.
    int inked = 0;
    for (int y = 0; y < icon->image->height(); ++y) {
      for (int x = 0; x < icon->image->width(); ++x) inked += icon->image->pixel(x, y).a > 0 ? 1 : 0;
    }
    EXPECT_GT(inked, 20) << name;
  }
}
