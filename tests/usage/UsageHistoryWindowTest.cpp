/*
 * Tests the usage history window from its frame down to the drawn pixels. Small builders make
 * display models, and the fixture passes them to one content view, which is configured first and
 * then placed at a given width. The tests compare the resulting frames, texts and hidden states
 * with worked-out positions. Because the same view is configured repeatedly within a test, they
 * also show that parts of an earlier model disappear. The last tests click the controls, check the
 * ring's geometry and sample rendered images.
 */
#include "usage/UsageHistoryWindowController.h"

#include "platform/Button.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"
#include "usage/BreakdownBarsView.h"
#include "usage/BreakdownModelRowView.h"
#include "usage/HistoryRowView.h"
#include "usage/RangePickerControl.h"
#include "usage/SparklineView.h"
#include "usage/UsageLegendLabel.h"
#include "usage/UsageRingView.h"

#include <gtest/gtest.h>

using namespace usage;
using platform::Rect;

namespace {

UsageHistorySessionRow session(const std::string& label) {
  UsageHistorySessionRow row;
  row.label = label;
  row.peakText = "40%";
  return row;
}

UsageBreakdownDisplay breakdown() {
  UsageBreakdownDisplay shown;
  shown.rangeLabel = "Last 7 Days";
  shown.selectedIndex = rawValue(UsageRange::week);
  shown.totalText = "1.2M Tokens";
  shown.isEmpty = false;
  // The last number is the bar's share of the largest model, not of the total: 300K is a third of
  // 900K.
  shown.models = {{"Sonnet 4", "900K", 1}, {"Opus 4", "300K", 0.33}};
  shown.ring = {0.5, 0, 0.25, "600K", "0", "300K", false};
  return shown;
}

// The first trend slot is empty in both variants, so even the filled trend begins with a gap. With
// trend false all three slots are empty, which is not the same as having no slots.
UsageHistoryModel model(bool trend, int sessions, bool withBreakdown) {
  UsageHistoryModel m;
  m.collecting = false;
  m.trendWindowLabel = "7 Days";
  m.trend = {std::nullopt, trend ? std::optional<std::int64_t>(30) : std::nullopt, trend ? std::optional<std::int64_t>(45) : std::nullopt};
  m.weeklyNowText = "45%";
  for (int i = 0; i < sessions; ++i) m.sessions.push_back(session("Session " + std::to_string(i)));
  if (withBreakdown) m.breakdown = breakdown();
  return m;
}

class UsageHistoryWindowTest : public testsupport::WorldTest {
 protected:
  // Order matters here: configure sets the contents, then place lays them out for the width and
  // returns the height they need. The height is kept for tests that compare it or size the view
  // with it.
  UsageHistoryContentView& configured(const UsageHistoryModel& m, double width) {
    content.configure(m, std::string("Updated 9:41 AM"));
    height = content.place(width);
    return content;
  }
  UsageHistoryContentView content;
  double height = 0;
};

TEST_F(UsageHistoryWindowTest, TheWindowIsTitledResizableAndKeptAfterClosing) {
  auto controller = std::make_shared<UsageHistoryWindowController>();
  platform::Window& window = *controller->window();
  EXPECT_EQ(window.title(), "Usage History");
  using namespace platform::WindowStyle;
  EXPECT_EQ(window.styleMask(), titled | closable | miniaturizable | resizable);
  EXPECT_FALSE(window.isReleasedWhenClosed());
  // 560 x 420 is the smallest frame; the title bar takes its share of the height.
  EXPECT_EQ(window.frameRectForContentRect(Rect::make(0, 0, window.contentMinSize().width, window.contentMinSize().height)).size,
            (platform::Size{560, 420}));
  EXPECT_EQ(window.contentRectForFrameRect(window.frame()).size, (platform::Size{680, 580}));
  UsageHistoryViewController& vc = controller->viewController();
  ASSERT_TRUE(vc.tooltip());
  // The content view refers to the tooltip only weakly, so the view controller has to keep it
  // alive.
  EXPECT_EQ(vc.content().tooltip.lock(), vc.tooltip());
  EXPECT_EQ(vc.scroll().documentView(), &vc.content());
  // The content follows the window's size: full width, at least the visible height.
  window.setContentSize({600, 700});
  EXPECT_EQ(vc.content().frame().width(), 600);
  EXPECT_GE(vc.content().frame().height(), 700);
}

TEST_F(UsageHistoryWindowTest, NothingToShowIsTheCollectingStateWhateverTheWidth) {
  // Two ways lead to the same state: the flag wins over a model full of data, and a model without
  // trend values, sessions or breakdown counts as collecting even though its flag is off.
  UsageHistoryModel collecting = model(true, 2, true);
  collecting.collecting = true;
  for (const UsageHistoryModel& m : {collecting, model(false, 0, false)}) {
    for (const double width : {660.0, 300.0}) {
      configured(m, width);
      // The message starts at 69 and is 20 high, and the bottom margin of 22 brings the total to
      // 111.
      EXPECT_EQ(height, 111);
      EXPECT_FALSE(content.collectingField().isHidden());
      EXPECT_EQ(content.collectingField().stringValue(), "Collecting Usage History\u2026");
      EXPECT_EQ(content.collectingField().frame(), Rect::make(22, 69, width - 44, 20));
      EXPECT_TRUE(content.trendHeader().isHidden());
      EXPECT_TRUE(content.ring().isHidden());
      EXPECT_TRUE(content.byModelHeader().isHidden());
      EXPECT_TRUE(content.legend()[0].dot->isHidden());
      EXPECT_TRUE(content.modelRows().empty());
      EXPECT_TRUE(content.sessionRows().empty());
      EXPECT_FALSE(content.titleField().isHidden());
      // The button keeps its right edge 22 from the border: width - 100 + 78 is width - 22. It
      // stays usable while there is nothing to show.
      EXPECT_EQ(content.refreshButton().frame(), Rect::make(width - 100, 22, 78, 22));
    }
  }
}

TEST_F(UsageHistoryWindowTest, ColumnsAndSectionsSitWhereTheirFormulasPutThem) {
  // No trend value but a session: the caption says so and the range block moves up.
  configured(model(false, 1, true), 660);
  EXPECT_TRUE(content.sparkline().isHidden());
  EXPECT_EQ(content.trendCaption().stringValue(), "Weekly trend is still collecting.");
  // At 660 the margins leave 616. Taking off a gap of 26 leaves 590, and 54% of that is the left
  // column's 318.6. The right column starts at 22 + 318.6 + 26 = 366.6 and takes the remaining
  // 271.4.
  EXPECT_EQ(content.trendHeader().frame(), Rect::make(22, 69, 318.6, 13));
  EXPECT_EQ(content.trendCaption().frame().minY(), 88);
  EXPECT_EQ(content.rangeHeader().frame().minY(), 121);
  EXPECT_EQ(content.rangePicker().frame(), Rect::make(22, 140, 248, 22));
  // The ring is centred in the right column, whose middle is 366.6 + 135.7 = 502.3. Half of a 128
  // wide ring to the left of that gives 438.3.
  EXPECT_NEAR(content.ring().frame().minX(), 438.3, 1e-9);
  EXPECT_EQ(content.totalCaption().frame().minX(), 366.6);
  EXPECT_NEAR(content.totalCaption().frame().width(), 271.4, 1e-9);

  // With a sparkline the caption drops to 212 and the bars end at 473.
  configured(model(true, 1, true), 660);
  EXPECT_FALSE(content.sparkline().isHidden());
  EXPECT_EQ(content.sparkline().frame(), Rect::make(22, 88, 318.6, 120));
  EXPECT_EQ(content.trendCaption().frame().minY(), 212);
  // The range header stays 33 below the top of the caption, with or without the sparkline: 88 to
  // 121 before, 212 to 245 here.
  EXPECT_EQ(content.rangeHeader().frame().minY(), 245);
  EXPECT_EQ(content.bars().frame().maxY(), 473);
  // The left column is the taller one here, so the bars plus the bottom margin decide the height.
  EXPECT_EQ(height, 473 + 22);
  // Right column: by-model header at 316, two model rows, then the sessions.
  EXPECT_EQ(content.byModelHeader().frame().minY(), 316);
  ASSERT_EQ(content.modelRows().size(), 2u);
  EXPECT_EQ(content.modelRows()[1]->frame().minY(), 316 + 19 + 22);
  // The header takes 19, the two model rows 22 each, and 16 separates the sections.
  EXPECT_EQ(content.sessionsHeader().frame().minY(), 316 + 19 + 44 + 16);

  configured(model(true, 1, true), 560);
  // The same formula at a smaller width: (560 - 44 - 26) * 0.54 = 264.6.
  EXPECT_NEAR(content.trendHeader().frame().width(), 264.6, 1e-9);
  configured(model(true, 1, true), 400);
  // At 400 the formula would give 178.2, so the lower limit of 180 for the left column takes over.
  EXPECT_EQ(content.trendHeader().frame().width(), 180);
}

TEST_F(UsageHistoryWindowTest, TotalLegendCaptionAndPickerComeFromTheBreakdown) {
  for (const auto& [text, number, unit] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"1.2M Tokens", "1.2M", "Tokens"}, {"1,204", "1,204", ""}, {"12 345 Tokens", "12 345", "Tokens"}}) {
    // The cut falls at the last space, so a number grouped with spaces, such as "12 345", stays
    // whole. Text without a space is all number and has an empty unit.
    const auto parts = UsageHistoryContentView::splitTotal(text);
    EXPECT_EQ(parts.number, number) << text;
    EXPECT_EQ(parts.unit, unit) << text;
  }
  configured(model(true, 0, true), 660);
  EXPECT_EQ(content.totalField().stringValue(), "1.2M");
  EXPECT_EQ(content.totalUnit().stringValue(), "Tokens");
  EXPECT_EQ(content.totalCaption().stringValue(), "In The Last 7 Days");
  EXPECT_EQ(content.rangePicker().selectedRange(), UsageRange::week);
  EXPECT_EQ(content.trendCaption().stringValue(), "Now \u00B7 45%   (7 Days)");
  // Captions by the texts present; a blank then-text alone joins to nothing and names the span.
  for (const auto& [then, now, caption] :
       std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, std::string>>{
           {"Mon 9 AM \u00B7 30%", "45%", "Mon 9 AM \u00B7 30%   \u2192   Now \u00B7 45%   (7 Days)"},
           {std::nullopt, std::nullopt, "Weekly \u00B7 7 Days"},
           {"", std::nullopt, "Weekly \u00B7 7 Days"},
           {"", "45%", "   \u2192   Now \u00B7 45%   (7 Days)"}}) {
    UsageHistoryModel m = model(true, 0, true);
    // A text that is present but empty still counts as a part when joined. That is why the last
    // case begins with the arrow, while an absent text adds no arrow, as the caption checked above
    // shows.
    m.weeklyThenText = then;
    m.weeklyNowText = now;
    configured(m, 660);
    EXPECT_EQ(content.trendCaption().stringValue(), caption);
  }
  const std::array<std::string, 3> names = {"Input", "Output", "Cache"};
  // The three kinds share one colour and differ only in opacity. The ring test below expects the
  // same 1 and 0.28 for the first and third shares.
  const std::array<double, 3> alphas = {1, 0.55, 0.28};
  const std::array<std::string, 3> values = {"600K", "0", "300K"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(content.legend()[i].dot->text(), "\u25CF  " + names[i]);
    EXPECT_EQ(content.legend()[i].dot->dotColor().alpha, alphas[i]);
    EXPECT_EQ(content.legend()[i].value->stringValue(), values[i]);
    // The entries are 23 apart, so their tops lie at 233, 256 and 279.
    EXPECT_EQ(content.legend()[i].dot->frame(), Rect::make(408.3, 233 + 23.0 * static_cast<double>(i), 132, 16));
  }
  EXPECT_TRUE(content.sessionsHeader().isHidden());
  ASSERT_EQ(content.modelRows().size(), 2u);
  EXPECT_GT(content.modelRows()[0]->labelField().frame().width(), 0);
  // Without a breakdown its parts hide and no model rows stay.
  configured(model(true, 1, false), 660);
  EXPECT_TRUE(content.ring().isHidden());
  EXPECT_TRUE(content.rangePicker().isHidden());
  EXPECT_TRUE(content.legend()[2].value->isHidden());
  EXPECT_TRUE(content.modelRows().empty());
  // With the breakdown gone, the sessions move up to the top of the right column, level with the
  // trend header.
  EXPECT_EQ(content.sessionsHeader().frame().minY(), 69);
}

TEST_F(UsageHistoryWindowTest, SessionRowsGetSeparatorsAfterTheFirstAndTheButtonsCallBack) {
  configured(model(true, 1, false), 660);
  EXPECT_TRUE(content.separatorLines().empty());
  configured(model(true, 2, false), 660);
  ASSERT_EQ(content.separatorLines().size(), 1u);
  // A separator belongs to the row below it and sits on that row's top edge, so there is one fewer
  // line than rows and a single row has none.
  EXPECT_EQ(content.separatorLines()[0].minY(), content.sessionRows()[1]->frame().minY());
  EXPECT_EQ(content.sessionRows()[1]->frame().minY(), 69 + 19 + 32);
  // Placed rows lay their own labels out.
  EXPECT_GT(content.sessionRows()[1]->labelField().frame().width(), 0);
  // The line is the separator colour at alpha 0.4 (102 of 255), 1 pt wide about the row's top edge.
  content.setFrame(Rect::make(0, 0, 660, height));
  for (const auto appearance : {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) {
    content.setAppearance(appearance);
    const auto image = content.renderToImage(2);
    ASSERT_TRUE(image);
    const int x = static_cast<int>((content.sessionRows()[1]->frame().minX() + 5) * 2);
    EXPECT_NEAR(image->pixel(x, 2 * 120 - 1).a, 102, 1);
    EXPECT_NEAR(image->pixel(x, 2 * 120).a, 102, 1);
    EXPECT_EQ(image->pixel(x, 2 * 120 + 1).a, 0);
  }

  std::vector<int> picked;
  int refreshed = 0;
  // The callbacks are set before the view is configured again, so the clicks also show that
  // configuring leaves them in place.
  content.onSelectRange = [&](int raw) { picked.push_back(raw); };
  content.onRefresh = [&] { ++refreshed; };
  configured(model(true, 0, true), 660);
  ASSERT_EQ(content.rangePicker().segmentCount(), 6);
  content.rangePicker().performClick(3);  // "5d"
  content.refreshButton().performClick();
  // The callback receives the raw value of the range, not a label. The refresh click adds nothing
  // to this list, so the two controls do not trigger each other.
  EXPECT_EQ(picked, std::vector<int>{rawValue(UsageRange::fiveDays)});
  EXPECT_EQ(refreshed, 1);
}

TEST_F(UsageHistoryWindowTest, TheRingRunsClockwiseFromTwelveAndSkipsEmptyShares) {
  UsageRingModel ring{0.5, 0, 0.25, "", "", "", false};
  const auto plan = UsageRingView::plan(ring, {128, 128});
  ASSERT_TRUE(plan);
  // The line is a fifth of the side, 128 * 0.2 = 25.6. The radius runs to the middle of the line:
  // 64 less half the line (12.8) less 1 gives 50.2, so the stroke stays inside the view.
  EXPECT_NEAR(plan->lineWidth, 25.6, 1e-9);
  EXPECT_NEAR(plan->radius, 50.2, 1e-9);
  ASSERT_EQ(plan->segments.size(), 2u);
  // Angles fall as the ring runs clockwise from 90, the top. A half takes 180 degrees and ends at
  // -90, and the quarter then runs on to -180. The zero share yields no segment and no gap, and
  // the third share keeps its own opacity rather than inheriting the second's.
  EXPECT_EQ(plan->segments[0].startDegrees, 90);
  EXPECT_EQ(plan->segments[0].endDegrees, -90);
  EXPECT_EQ(plan->segments[0].alpha, 1);
  EXPECT_EQ(plan->segments[1].startDegrees, -90);
  EXPECT_EQ(plan->segments[1].endDegrees, -180);
  EXPECT_EQ(plan->segments[1].alpha, 0.28);
  // Small or empty rings: nothing at all, or the track alone.
  EXPECT_FALSE(UsageRingView::plan(ring, {4, 128}));
  // A fifth of 40 would be 8, so the line is held at its minimum of 12. An absent model still
  // gives a plan, which leaves the track to draw.
  EXPECT_EQ(UsageRingView::plan(std::nullopt, {40, 40})->lineWidth, 12);
  // The flag overrides the shares, which are still 0.5 and 0.25 here.
  ring.isEmpty = true;
  EXPECT_TRUE(UsageRingView::plan(ring, {128, 128})->segments.empty());

  // Drawn: the right half is accent, the left-bottom quarter pale, the top-left quarter track.
  UsageRingView view(Rect::make(0, 0, 128, 128));
  view.ring = UsageRingModel{0.5, 0, 0.25, "", "", "", false};
  const auto image = view.renderToImage(1);
  // The sample points lie on the middle of the line: 50 straight to the right, or 36 both across
  // and down, which is about 50.9 from the centre. Image rows count downwards, so 64 + 36 is in
  // the lower half.
  const auto alphaAt = [&](int x, int y) { return image->pixel(x, y).a; };
  const double right = alphaAt(64 + 50, 64);
  const double lowerLeft = alphaAt(64 - 36, 64 + 36);
  const double upperLeft = alphaAt(64 - 36, 64 - 36);
  // Only the order of the opacities is compared, so the test does not depend on the exact accent
  // or track colours.
  EXPECT_GT(right, lowerLeft);
  EXPECT_GT(lowerLeft, upperLeft);
}

}  // namespace
