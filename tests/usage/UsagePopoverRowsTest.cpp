/*
 * Tests the small views that make up the popover, each on its own with fixed sizes. Plain geometry
 * functions are compared with worked coordinates, and a few views are rendered to an image and
 * sampled where colour or transparency matters. Hover behaviour is tested twice: first as a text
 * lookup by position, then with real pointer events sent to rows inside a panel that share one
 * tooltip. Views outside a window have layout called by hand where their frames are read.
 */
#include "app/PopoverTooltip.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"
#include "usage/BreakdownBarsView.h"
#include "usage/BreakdownModelRowView.h"
#include "usage/HistoryRowView.h"
#include "usage/PillView.h"
#include "usage/RangePickerControl.h"
#include "usage/SparklineView.h"
#include "usage/UsageNoticeView.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace usage;
using platform::Point;
using platform::Rect;

namespace {

using Series = std::vector<std::optional<std::int64_t>>;

// Reduces a plot to the number of points in each unbroken run, which is enough to see where gaps
// split the line.
std::vector<std::size_t> runLengths(const SparklineView::Plot& plot) {
  std::vector<std::size_t> out;
  for (const auto& run : plot.runs) out.push_back(run.size());
  return out;
}

// The token text is always 3k, whatever the fraction, so hover texts can be told apart by day and
// by the empty flag alone.
UsageBreakdownDayBar bar(std::string day, double fraction, bool empty = false) {
  return {std::move(day), "3k", fraction, empty};
}

// A pointer event at a point of the view's bounds.
platform::Event pointerAt(const platform::View& view, Point inBounds) {
  platform::Event event;
  event.type = platform::EventType::mouseMoved;
  // Events carry window coordinates, so the point is converted here and the view under test
  // converts it back.
  event.locationInWindow = view.convertToWindow(inBounds);
  return event;
}

}  // namespace

TEST(SparklineView, PlotsOnAFixedScaleWithGaps) {
  // A plot needs at least two entries and a size above zero in both directions. Entries count even
  // when they hold no reading, as the blank plot below shows.
  EXPECT_FALSE(SparklineView::plot({}, {206, 42}));
  EXPECT_FALSE(SparklineView::plot({50}, {206, 42}));
  EXPECT_FALSE(SparklineView::plot({10, 20}, {0, 42}));
  EXPECT_FALSE(SparklineView::plot({10, 20}, {206, 0}));

  const auto blank = SparklineView::plot({std::nullopt, std::nullopt}, {206, 42});
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->runs.empty());

  // One reading after a gap: a lone dot at the last slot, halfway up.
  const auto lone = SparklineView::plot({std::nullopt, 50}, {206, 42});
  ASSERT_TRUE(lone);
  EXPECT_EQ(lone->baseline, 39);
  ASSERT_EQ(runLengths(*lone), (std::vector<std::size_t>{1}));
  // The plot is inset by 3 points, so x runs from 3 to 203 and y from 39 at 0 % to 3 at 100 %. 50
  // % lies at 39 - 0.5 * 36 = 21.
  EXPECT_EQ(lone->runs[0][0], (Point{203, 21}));

  // A gap breaks the run; out-of-range values are clamped to the baseline and the top.
  const auto gaps = SparklineView::plot({10, 20, std::nullopt, 40}, {206, 42});
  ASSERT_TRUE(gaps);
  EXPECT_EQ(runLengths(*gaps), (std::vector<std::size_t>{2, 1}));
  const auto clamped = SparklineView::plot({-5, 140}, {206, 42});
  ASSERT_TRUE(clamped);
  // -5 is held at 0 %, so y is 39, and 140 at 100 %, so y is 3. Neither can leave the frame.
  EXPECT_EQ(clamped->runs[0][0], (Point{3, 39}));
  EXPECT_EQ(clamped->runs[0][1], (Point{203, 3}));
}

TEST(SparklineView, DrawsAreaLineAndDotsOnlyWhereReadingsAre) {
  SparklineView view(Rect::make(0, 0, 206, 42));
  view.series = {10, 20, std::nullopt, 40};
  const auto image = view.renderToImage(2);
  ASSERT_TRUE(image);
  // The image has two pixels per point, so coordinates are given in points and doubled here.
  const auto alphaAt = [&](double x, double y) { return image->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)).a; };
  // Under the first segment the area is filled; across the gap nothing but the baseline.
  EXPECT_GT(alphaAt(35, 36), 0);
  // Four entries lie 200 / 3 points apart, at about 3, 70, 136 and 203. x = 137 is thus the
  // missing third reading, and y = 30 is above the baseline at 39. At x = 35 the line is near y =
  // 34, so 36 is inside the filled area.
  EXPECT_EQ(alphaAt(137, 30), 0);
  // The lone last reading is a dot at 40 %.
  EXPECT_GT(alphaAt(203, 39 - 0.4 * 36), 200);
  // Nothing at all for one entry.
  view.series = {50};
  const auto none = view.renderToImage(1);
  // Row 39 is the baseline, so even that line must be missing when there are too few entries to
  // plot.
  for (int x = 0; x < none->width(); ++x) ASSERT_EQ(none->pixel(x, 39).a, 0);
}

TEST(HistoryRowView, TextsTooltipsAndFrames) {
  struct Case {
    std::int64_t samples;
    const char* tip;
  };
  // Zero and negative sample counts both mean an estimate. A single reading gets its own wording
  // with a low confidence note, so the plural form starts after it.
  const Case cases[] = {
      {-1, "Peak usage of this session's 5-hour limit, estimated from local logs."},
      {0, "Peak usage of this session's 5-hour limit, estimated from local logs."},
      {1, "Peak usage of this session's 5-hour limit (1 live reading - low confidence)."},
      {3, "Peak usage of this session's 5-hour limit, from 3 live readings."},
  };
  for (const auto& c : cases) EXPECT_EQ(HistoryRowView::sessionTipText(c.samples), c.tip) << c.samples;

  HistoryRowView row(Rect::make(0, 0, 282, 32));
  UsageHistorySessionRow session{"Today 9am - 2pm", "120k tokens", "42%", "3% wk", 0.42, true, 2};
  row.configure(session);
  EXPECT_EQ(row.weeklyTip(), std::optional<std::string>(HistoryRowView::kWeeklyShareTip));
  EXPECT_EQ(row.percentField().textColor(), platform::DynamicColor(platform::NamedColor::controlAccent));
  // The row is split at 58 % of its width: label and detail on the left after a 12-point inset,
  // percentage and weekly share on the right.
  EXPECT_EQ(row.labelField().frame(), Rect::make(12, 3, 0.58 * 282 - 12, 15));
  EXPECT_EQ(row.detailField().frame(), Rect::make(12, 18, 0.58 * 282 - 12, 11));
  EXPECT_EQ(row.weeklyField().frame(), Rect::make(0.58 * 282, 18, 0.42 * 282, 11));

  // The session in progress has an accent dot at the left edge, centred vertically.
  const auto dot = row.renderToImage(2)->pixel(5, 32);
  // Pixel (5, 32) at scale 2 is the point (2.5, 16), half the row's height of 32.
  const platform::Color accent = platform::Appearance::accentColor();
  EXPECT_EQ(dot.a, 255);
  EXPECT_EQ(dot.b, static_cast<int>(std::lround(accent.blue * 255)));
  EXPECT_EQ(dot.g, static_cast<int>(std::lround(accent.green * 255)));

  // A dash stands for a weekly share that isn't known yet, and it switches the tooltip to the
  // calibrating text.
  session.weeklyText = "-";
  row.configure(session);
  EXPECT_EQ(row.weeklyTip(), std::optional<std::string>(HistoryRowView::kCalibratingTip));

  // Without detail or weekly text both sides centre vertically.
  session.detail.reset();
  // The same row is configured again, so whatever the earlier session had shown must be hidden or
  // reset: second lines, tooltip, accent colour and dot.
  session.weeklyText.reset();
  session.isCurrent = false;
  row.configure(session);
  EXPECT_TRUE(row.detailField().isHidden());
  EXPECT_TRUE(row.weeklyField().isHidden());
  EXPECT_FALSE(row.weeklyTip().has_value());
  EXPECT_EQ(row.labelField().frame().minY(), 8);
  // With one line only, the 16-point field is centred in the row: (32 - 16) / 2 = 8.
  EXPECT_EQ(row.percentField().frame(), Rect::make(0.58 * 282, 8, 0.42 * 282, 16));
  EXPECT_EQ(row.percentField().textColor(), platform::DynamicColor(platform::NamedColor::label));
  EXPECT_EQ(row.renderToImage(2)->pixel(5, 32).a, 0);
}

TEST(BreakdownBarsView, GeometryAndHoverTexts) {
  BreakdownBarsView view(Rect::make(0, 0, 282, 58));
  EXPECT_FALSE(view.geometry());
  EXPECT_FALSE(view.hoverAt(10));

  struct Case {
    std::size_t bars;
    double slot;
    double width;
  };
  // The slot is 282 divided by the number of bars, and the bar is 4 points narrower, held between
  // 3 and 26. 12 bars give 23.5 and 19.5. For 2 bars, 137 is cut to 26. For 100 bars the
  // difference is negative, so the minimum of 3 applies although the slot is only 2.82.
  const Case cases[] = {{12, 23.5, 19.5}, {2, 141, 26}, {100, 2.82, 3}};
  for (const auto& c : cases) {
    view.bars.assign(c.bars, bar("Mon", 0.5));
    const auto geo = view.geometry();
    ASSERT_TRUE(geo) << c.bars;
    EXPECT_DOUBLE_EQ(geo->slotWidth, c.slot) << c.bars;
    EXPECT_DOUBLE_EQ(geo->barWidth, c.width) << c.bars;
    EXPECT_EQ(geo->baseline, 44);
  }

  view.bars = {bar("Mon", 0, false), bar("Tue", -1, true), bar("Wed", 1.7)};
  const auto geo = *view.geometry();
  EXPECT_EQ(view.barRect(0, geo).height(), 3);   // fraction 0, not empty: still visible
  EXPECT_EQ(view.barRect(1, geo).height(), 2);   // empty: a thin mark
  EXPECT_EQ(view.barRect(2, geo).height(), 42);  // clamped to the plot
  // Positions outside the view are held to the first or last bar. With three bars a slot is 94
  // wide, so x = 100 falls in the second.
  EXPECT_EQ(view.hoverAt(-40)->text, "Mon \u00B7 3k Tokens");
  EXPECT_EQ(view.hoverAt(100)->text, "Tue \u00B7 No Usage");
  EXPECT_EQ(view.hoverAt(9000)->text, "Wed \u00B7 3k Tokens");
  // The hover area is the whole slot, not just the bar: the third starts at 2 * 94 = 188 and spans
  // the plot from y = 2 to the baseline at 44.
  EXPECT_EQ(view.hoverAt(9000)->rect, Rect::make(188, 2, 94, 42));
}

TEST(RangePickerControl, SegmentsSelectionAndHoverTexts) {
  RangePickerControl picker;
  picker.setFrameSize({122, 20});
  ASSERT_EQ(picker.segmentCount(), 3);
  EXPECT_EQ(picker.label(0), "24h");
  EXPECT_EQ(picker.label(2), "7d");
  EXPECT_FALSE(picker.selectedRange());
  // The argument is the range's raw number, not a position. 3 stands for the month, which this
  // picker doesn't offer, so the selection falls back to the first segment.
  picker.selectSegment(3);
  EXPECT_EQ(picker.selectedSegment(), 0);
  picker.selectSegment(2);
  EXPECT_EQ(picker.selectedRange(), UsageRange::week);
  EXPECT_EQ(picker.hoverAt(-5)->text, "Show usage over the last 24 hours.");
  EXPECT_EQ(picker.hoverAt(500)->text, "Show usage over the last 7 days.");

  RangePickerControl window({UsageRange::day, UsageRange::twoDays, UsageRange::threeDays, UsageRange::fiveDays,
                             UsageRange::week, UsageRange::month});
  EXPECT_EQ(window.label(5), "30d");
  // Here number and position part ways: 3 is the month, which sits last at position 5, and 5 is
  // the five-day range at position 3. Passing a position would pick the wrong range.
  window.selectSegment(3);
  EXPECT_EQ(window.selectedSegment(), 5);
  window.selectSegment(5);
  EXPECT_EQ(window.selectedRange(), UsageRange::fiveDays);
  EXPECT_EQ(RangePickerControl::hoverText(UsageRange::fiveDays), "Show usage over the last 5 days.");
}

TEST(BreakdownModelRowView, ClampsTheBarAndNamesTheTokens) {
  BreakdownModelRowView row(Rect::make(0, 0, 282, 22));
  // The fraction is held between 0 and 1, so 1.7 fills the full 282 points and -0.3 further down
  // gives no bar at all.
  row.configure({"Sonnet 4.5", "1.2M", 1.7});
  EXPECT_EQ(row.tooltipText(), std::optional<std::string>("Sonnet 4.5 \u00B7 1.2M Tokens"));
  EXPECT_EQ(row.barWidth(), 282);
  row.configure({"Opus", "3k", -0.3});
  EXPECT_EQ(row.barWidth(), 0);
  EXPECT_EQ(row.tokensField().frame(), Rect::make(0.55 * 282, 1, 0.45 * 282, 15));
}

TEST(UsageNoticeView, LaysItsBodyOutInsideTheBorder) {
  UsageNoticeView notice(Rect::make(0, 0, 282, 100));
  notice.layout();
  // 10 points are left free on each side: 282 - 20 = 262. The button keeps to the same inset,
  // ending at 218 + 54 = 272.
  EXPECT_EQ(notice.bodyField().frame().width(), 262);
  EXPECT_NE(notice.bodyField().stringValue().find("logs.  Claude's"), std::string::npos);
  EXPECT_NE(notice.bodyField().stringValue().find("show \u201C\u2026\u201D until"), std::string::npos);
  const double h = notice.bodyHeight(282);
  // The button's position follows the measured body height, so a change of text or font moves it
  // without breaking the check.
  EXPECT_EQ(notice.dismissButton().frame(), Rect::make(218, h + 36, 54, 16));
  int dismissed = 0;
  notice.onDismiss = [&] { ++dismissed; };
  notice.dismissButton().performClick();
  EXPECT_EQ(dismissed, 1);
}

class PopoverRowsHoverTest : public testsupport::WorldTest {};

TEST_F(PopoverRowsHoverTest, RowsAskTheSharedTooltipForThePartUnderThePointer) {
  platform::Panel window(Rect::make(400, 300, 320, 200), platform::WindowStyle::borderless);
  window.orderFront();
  auto tooltip = std::make_shared<PopoverTooltip>();
  // The panel owns the row; the reference is valid as long as the panel keeps it.
  auto& row = window.contentView()->addSubview(std::make_unique<HistoryRowView>(Rect::make(0, 100, 282, 32)));
  row.setTooltip(tooltip);
  row.configure({"Today", std::nullopt, "42%", "3% wk", std::nullopt, false, 0});
  // The weekly field has a tip of its own. The second event, at x = 20, is over the left part and
  // brings back the session tip, here for zero live readings.
  row.mouseMoved(pointerAt(row, {row.weeklyField().frame().midX(), row.weeklyField().frame().midY()}));
  EXPECT_EQ(tooltip->pending()->text, HistoryRowView::kWeeklyShareTip);
  row.mouseMoved(pointerAt(row, {20, 16}));
  EXPECT_EQ(tooltip->pending()->text, HistoryRowView::sessionTipText(0));

  auto& bars = window.contentView()->addSubview(std::make_unique<BreakdownBarsView>(Rect::make(0, 0, 282, 58)));
  bars.setTooltip(tooltip);
  bars.bars = {bar("Mon", 0.2), bar("Tue", 0, true)};
  // Two bars give slots of 282 / 2 = 141 points, so x = 200 is over the second, empty day.
  bars.mouseMoved(pointerAt(bars, {200, 20}));
  EXPECT_EQ(tooltip->pending()->text, "Tue \u00B7 No Usage");
}

TEST(PillView, CentresItsTextOnACapsule) {
  PillView pill(Rect::make(0, 0, 80, 16));
  pill.fill = platform::Color::rgb(255, 0, 0);
  pill.field().setStringValue("HEALTHY");
  pill.layout();
  // The text height depends on the font, so it is measured and rounded up instead of written as a
  // number. The width is 80 less 8 on each side.
  const double h = std::ceil(pill.field().intrinsicContentSize().height);
  EXPECT_EQ(pill.field().frame(), Rect::make(8, (16 - h) / 2, 64, h));
  const auto image = pill.renderToImage(1);
  EXPECT_EQ(image->pixel(0, 0).a, 0);   // rounded away
  EXPECT_GT(image->pixel(40, 1).a, 0);  // filled
}
