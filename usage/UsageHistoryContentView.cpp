/*
 * Builds the whole window's view tree once, then refills it from each new model. The constructor
 * hands each part to the parent view and keeps a plain pointer to it, while `configure` sets texts
 * and hidden flags, rebuilds the model and session rows, and ends in `layout`. `place` reads those
 * hidden flags to decide what takes up room, so visibility has to be settled before it runs.
 * `draw` takes its separator lines from the row frames that `place` has set. Clicks go out through
 * the owner's callbacks and change nothing shown until the owner calls `configure` again.
 */
#include "usage/UsageHistoryContentView.h"

#include "app/PopoverTooltip.h"
#include "app/UnicodeText.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ImageView.h"
#include "platform/SeparatorBox.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "usage/BreakdownBarsView.h"
#include "usage/BreakdownModelRowView.h"
#include "usage/HistoryRowView.h"
#include "usage/RangePickerControl.h"
#include "usage/SparklineView.h"
#include "usage/UsageLegendLabel.h"
#include "usage/UsageRingView.h"
#include "usage/UsageViewParts.h"

#include <algorithm>
#include <cmath>

namespace usage {

namespace {

using platform::FontWeight;
using platform::NamedColor;
using platform::Rect;
using UsageViewParts::ceilWidth;
using UsageViewParts::removeAll;
using UsageViewParts::styledLabel;

// The ring spans 69 to 197 in height, and `place` stacks the total and its unit from 113 to 153 so
// that both centre on the ring's middle at 133.
constexpr double kRingSide = 128;
// Width kept at the right end of a legend row for its value; the dot label gets the rest.
constexpr double kValueColumn = 56;

std::unique_ptr<platform::TextField> sectionHeader(const char* text) {
  return styledLabel(text, {10, FontWeight::semibold}, NamedColor::secondaryLabel);
}

}  // namespace

// Texts that depend on the model start out empty here and are filled by `configure`. The view tree
// owns the parts, so the stored pointers stay good only while a part remains a subview.
UsageHistoryContentView::UsageHistoryContentView() {
  auto icon = std::make_unique<platform::ImageView>(
      platform::SymbolCatalogue::symbol("gauge.with.dots.needle.50percent", 17, FontWeight::semibold));
  icon->setAccessibilityLabel("Usage");
  icon->setContentTintColor(platform::DynamicColor(NamedColor::controlAccent));
  icon_ = &addSubview(std::move(icon));
  titleField_ = &addSubview(styledLabel("Usage History", {17, FontWeight::bold}, NamedColor::label));
  updatedField_ = &addSubview(styledLabel("", {11, FontWeight::regular}, NamedColor::tertiaryLabel));

  // Goes through `refreshTapped`, which looks up `onRefresh` at the click, so the owner may set or
  // replace the callback after construction.
  auto refresh = std::make_unique<platform::Button>(" Refresh", [this] { refreshTapped(); });
  refresh->setImage(platform::SymbolCatalogue::symbol("arrow.clockwise", 11, FontWeight::regular));
  refresh->setAccessibilityLabel("Refresh");
  refresh->setFont({12, FontWeight::regular});
  refresh->setImagePosition(platform::ImagePosition::imageLeading);
  refresh->setBordered(false);
  refresh->setBezelStyle(platform::BezelStyle::regularSquare);
  refresh->setContentTintColor(platform::DynamicColor(NamedColor::secondaryLabel));
  refreshButton_ = &addSubview(std::move(refresh));
  headerDivider_ = &addSubview(std::make_unique<platform::SeparatorBox>());

  trendHeader_ = &addSubview(sectionHeader("WEEKLY TREND"));
  sparkline_ = &addSubview(std::make_unique<SparklineView>());
  auto caption = styledLabel("", {12, FontWeight::regular}, NamedColor::tertiaryLabel);
  caption->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  trendCaption_ = &addSubview(std::move(caption));
  rangeHeader_ = &addSubview(sectionHeader("BREAKDOWN RANGE"));

  // `configure` selects a segment by the model's `selectedIndex`, so the order of this list has to
  // agree with the order that index counts in.
  auto picker = std::make_unique<RangePickerControl>(std::vector<UsageRange>{
      UsageRange::day, UsageRange::twoDays, UsageRange::threeDays, UsageRange::fiveDays, UsageRange::week,
      UsageRange::month});
  picker->setSegmentStyle(platform::SegmentStyle::rounded);
  picker->setFont({11, FontWeight::regular});
  picker->setAction([this] { rangeChanged(); });
  // Six segments of 40 make 240, which fits the 248 that `place` allows the picker at most.
  for (int i = 0; i < picker->segmentCount(); ++i) picker->setWidth(40, i);
  rangePicker_ = &addSubview(std::move(picker));
  timelineHeader_ = &addSubview(sectionHeader("USAGE OVER TIME"));
  bars_ = &addSubview(std::make_unique<BreakdownBarsView>());

  // The rounded design is not offered here; the plain font stands in.
  const auto centred = platform::TextAlignment::center;
  totalField_ = &addSubview(styledLabel("", {20, FontWeight::semibold}, NamedColor::label, centred));
  totalUnit_ = &addSubview(styledLabel("", {11, FontWeight::regular}, NamedColor::tertiaryLabel, centred));
  totalCaption_ = &addSubview(styledLabel("", {11, FontWeight::regular}, NamedColor::tertiaryLabel, centred));
  ring_ = &addSubview(std::make_unique<UsageRingView>());
  byModelHeader_ = &addSubview(sectionHeader("BY MODEL"));
  sessionsHeader_ = &addSubview(sectionHeader("RECENT SESSIONS"));
  auto collecting = styledLabel("Collecting Usage History\u2026", {12, FontWeight::regular}, NamedColor::tertiaryLabel, centred);
  // Hidden at first, so a `place` before any `configure` lays out the two columns and not the
  // collecting line.
  collecting->setHidden(true);
  collectingField_ = &addSubview(std::move(collecting));
  for (LegendRow& row : legend_) {
    row.dot = &addSubview(std::make_unique<UsageLegendLabel>());
    row.value = &addSubview(styledLabel("", {12, FontWeight::medium}, NamedColor::secondaryLabel, platform::TextAlignment::right));
  }
}

UsageHistoryContentView::~UsageHistoryContentView() = default;

// The tooltip is held weakly: once its owner has let it go, the lock fails and nothing happens.
void UsageHistoryContentView::hideTooltip() const {
  if (const auto shared = tooltip.lock()) shared->hideNow();
}

// "1 234 tokens" gives "1 234" and "tokens", because the search runs from the end. A text without
// a space is all number, with an empty unit.
UsageHistoryContentView::TotalParts UsageHistoryContentView::splitTotal(const std::string& totalText) {
  const auto space = totalText.rfind(' ');
  if (space == std::string::npos) return {totalText, ""};
  return {totalText.substr(0, space), totalText.substr(space + 1)};
}

// Only a join with some text in it is a reading; anything else names the span alone.
std::string UsageHistoryContentView::trendCaptionText(const UsageHistoryModel& model) {
  const std::string joined = UnicodeText::join(UsageViewParts::trendCaptionParts(model), "   \u2192   ");
  if (joined.empty()) return "Weekly \u00B7 " + model.trendWindowLabel;
  return joined + "   (" + model.trendWindowLabel + ")";
}

// May be called any number of times: whatever an earlier model showed, hid or added as rows is set
// again or removed here. The steps go from coarse to fine, first hiding or showing everything,
// then correcting single parts.
void UsageHistoryContentView::configure(const UsageHistoryModel& model, const std::optional<std::string>& updatedText) {
  model_ = model;
  hideTooltip();
  updatedField_->setStringValue(updatedText.value_or(""));
  // Passed on at each call because `tooltip` is a public member that is still empty while the
  // constructor runs.
  rangePicker_->setTooltip(tooltip);
  bars_->setTooltip(tooltip);

  // A missing breakdown and an empty one are treated alike.
  const bool breakdownShown = model.breakdown && !model.breakdown->isEmpty;
  const bool trendValue = std::ranges::any_of(model.trend, [](const auto& point) { return point.has_value(); });
  // One filled trend point, one session or a non-empty breakdown is enough to leave the collecting
  // state, unless the model itself asks for it.
  const bool collecting = model.collecting || (!trendValue && model.sessions.empty() && !breakdownShown);
  collectingField_->setHidden(!collecting);
  // Also shows again what an earlier call hid, so the code below mostly just has to hide what this
  // model lacks.
  for (platform::View* view :
       std::initializer_list<platform::View*>{trendHeader_, sparkline_, trendCaption_, rangeHeader_, rangePicker_,
                                              timelineHeader_, bars_, totalField_, totalUnit_, totalCaption_, ring_,
                                              byModelHeader_, sessionsHeader_}) {
    view->setHidden(collecting);
  }
  for (const LegendRow& row : legend_) {
    row.dot->setHidden(collecting);
    row.value->setHidden(collecting);
  }

  // Without a single reading only the chart goes; its header stays and the caption explains the
  // gap.
  sparkline_->setHidden(collecting || !trendValue);
  if (trendValue) {
    sparkline_->series = model.trend;
    sparkline_->setNeedsDisplay();
    trendCaption_->setStringValue(trendCaptionText(model));
  } else {
    trendCaption_->setStringValue("Weekly trend is still collecting.");
  }

  // Done before the branch, so rows of the previous model also disappear when this one has no
  // breakdown.
  removeAll(modelRows_);
  if (breakdownShown) {
    const UsageBreakdownDisplay& breakdown = *model.breakdown;
    rangePicker_->selectSegment(breakdown.selectedIndex);
    const TotalParts total = splitTotal(breakdown.totalText);
    totalField_->setStringValue(total.number);
    totalUnit_->setStringValue(total.unit);
    totalCaption_->setStringValue("In The " + breakdown.rangeLabel);
    ring_->ring = breakdown.ring;
    ring_->setNeedsDisplay();
    const platform::DynamicColor accent(NamedColor::controlAccent);
    // Points at the strings inside the model instead of copying them, which is fine as the table
    // lives only within this block. Names, alphas and legend rows are matched by index, so the
    // three must keep the same order and length.
    const std::array<std::pair<const char*, const std::string*>, 3> names = {
        {{"Input", &breakdown.ring.inputText}, {"Output", &breakdown.ring.outputText}, {"Cache", &breakdown.ring.cacheText}}};
    const std::array<double, 3> alphas = {1, 0.55, 0.28};
    for (std::size_t i = 0; i < legend_.size(); ++i) {
      legend_[i].dot->show(names[i].first, accent.withAlphaComponent(alphas[i]));
      legend_[i].value->setStringValue(*names[i].second);
    }
    bars_->bars = breakdown.days;
    bars_->setNeedsDisplay();
    // A model can be marked collecting and still carry a breakdown. Rows made then would be
    // visible, since the hiding pass above ran before they existed.
    if (!collecting) {
      for (const UsageBreakdownModelRow& entry : breakdown.models) {
        auto row = std::make_unique<BreakdownModelRowView>();
        row->setTooltip(tooltip);
        row->configure(entry);
        modelRows_.push_back(&addSubview(std::move(row)));
      }
      byModelHeader_->setHidden(false);
    }
  } else {
    // Takes away the range part of the left column and the right column down to the model header;
    // the trend and the sessions keep their own state.
    for (platform::View* view :
         std::initializer_list<platform::View*>{rangeHeader_, rangePicker_, timelineHeader_, bars_, totalField_,
                                                totalUnit_, totalCaption_, ring_, byModelHeader_}) {
      view->setHidden(true);
    }
    for (const LegendRow& row : legend_) {
      row.dot->setHidden(true);
      row.value->setHidden(true);
    }
  }

  removeAll(sessionRows_);
  if (!collecting) {
    sessionsHeader_->setHidden(model.sessions.empty());
    for (const UsageHistorySessionRow& session : model.sessions) {
      auto row = std::make_unique<HistoryRowView>();
      row->setTooltip(tooltip);
      row->configure(session);
      sessionRows_.push_back(&addSubview(std::move(row)));
    }
  }
  // Has to come last: new rows have no frame yet, and the title and update time are measured from
  // their current texts.
  layout();
  setNeedsDisplay();
}

// Each column is filled from the top with a running `y`, and hidden parts add nothing to it. The
// result is the taller column plus a bottom margin of 22.
double UsageHistoryContentView::place(double width) {
  const double w = width;
  icon_->setFrame(Rect::make(22, 23, 20, 20));
  titleField_->setFrame(Rect::make(50, 22, ceilWidth(*titleField_), 22));
  refreshButton_->setFrame(Rect::make(w - 100, 22, 78, 22));
  // The update time grows to the left: its right edge stays at `w - 112`, 12 short of the refresh
  // button.
  const double t = ceilWidth(*updatedField_);
  updatedField_->setFrame(Rect::make(w - 112 - t, 26, t, 14));
  headerDivider_->setFrame(Rect::make(22, 52, w - 44, 1));
  // The collecting line replaces both columns: 69 down, 20 high and 22 of margin make 111.
  if (!collectingField_->isHidden()) {
    collectingField_->setFrame(Rect::make(22, 69, w - 44, 20));
    return 111;
  }

  // At a width of 600, `c` is 556, the left column 286.2, the right one starts at 334.2 and is
  // 243.8 wide. At 400 the share would be 178.2, so the minimum of 180 applies and the right
  // column gets 150.
  const double c = w - 2 * kPad;
  const double left = std::max((c - kColGap) * 0.54, 180.0);
  const double right = kPad + left + kColGap;
  const double rightWidth = (w - kPad) - right;

  double y = 69;
  if (!trendHeader_->isHidden()) {
    trendHeader_->setFrame(Rect::make(kPad, 69, left, 13));
    if (!sparkline_->isHidden()) {
      sparkline_->setFrame(Rect::make(kPad, 88, left, 120));
      // The chart ends at 208 and the caption follows 4 below. Without a chart the caption moves
      // up to 88, directly under the header.
      y = 212;
    } else {
      y = 88;
    }
    trendCaption_->setFrame(Rect::make(kPad, y, left, 15));
    y += 33;
  }
  // The picker's flag stands for all four range parts, which `configure` hides and shows together.
  // Their block is 228 high: the bars start 78 down and take 150.
  if (!rangePicker_->isHidden()) {
    rangeHeader_->setFrame(Rect::make(kPad, y, left, 13));
    rangePicker_->setFrame(Rect::make(kPad, y + 19, std::min(left, 248.0), 22));
    timelineHeader_->setFrame(Rect::make(kPad, y + 59, left, 13));
    bars_->setFrame(Rect::make(kPad, y + 78, left, 150));
    y += 228;
  }
  const double leftEnd = y;

  // The right column starts again at the top. With no breakdown shown, the sessions begin here.
  y = 69;
  if (!totalField_->isHidden()) {
    const double ringX = right + (rightWidth - kRingSide) / 2;
    ring_->setFrame(Rect::make(ringX, 69, kRingSide, kRingSide));
    totalField_->setFrame(Rect::make(ringX, 113, kRingSide, 26));
    totalUnit_->setFrame(Rect::make(ringX, 139, kRingSide, 14));
    totalCaption_->setFrame(Rect::make(right, 203, rightWidth, 14));
    const double legendWidth = std::min(rightWidth, 188.0);
    const double legendX = right + (rightWidth - legendWidth) / 2;
    for (std::size_t i = 0; i < legend_.size(); ++i) {
      // Rows sit at 233, 256 and 279. The header position below repeats this pitch of 23 and the
      // count of three, so the numbers must change together.
      const double rowY = 233 + 23 * static_cast<double>(i);
      legend_[i].dot->setFrame(Rect::make(legendX, rowY, legendWidth - kValueColumn, 16));
      legend_[i].value->setFrame(Rect::make(legendX + legendWidth - kValueColumn, rowY, kValueColumn, 16));
    }
    y = 233 + 3 * 23 + 14;
    byModelHeader_->setFrame(Rect::make(right, y, rightWidth, 13));
    y += 19;
    for (BreakdownModelRowView* row : modelRows_) {
      row->setFrame(Rect::make(right, y, rightWidth, 22));
      row->layout();
      y += 22;
    }
    y += 16;
  }
  if (!sessionsHeader_->isHidden()) {
    sessionsHeader_->setFrame(Rect::make(right, y, rightWidth, 13));
    y += 19;
  }
  for (HistoryRowView* row : sessionRows_) {
    row->setFrame(Rect::make(right, y, rightWidth, 32));
    row->layout();
    y += 32;
  }
  return std::max(leftEnd, y) + 22;
}

// The height is dropped here; an owner that needs it calls `place` itself. The redraw is needed
// because the separators follow the row frames.
void UsageHistoryContentView::layout() {
  (void)place(bounds().width());
  setNeedsDisplay();
}

// Rows are stacked 32 apart without gaps, so the top edge of one is the bottom edge of the one
// before. The frames are current only after `place` has run.
std::vector<platform::Rect> UsageHistoryContentView::separatorLines() const {
  std::vector<Rect> lines;
  if (sessionRows_.size() < 2) return lines;
  for (std::size_t i = 1; i < sessionRows_.size(); ++i) {
    const Rect frame = sessionRows_[i]->frame();
    lines.push_back(Rect::make(frame.minX(), frame.minY(), frame.width(), 0));
  }
  return lines;
}

void UsageHistoryContentView::draw(platform::Canvas& canvas) {
  const auto lines = separatorLines();
  if (lines.empty()) return;
  // Resolved at each drawing, so the colour follows the appearance in force at that moment.
  const platform::Color color =
      platform::Appearance::resolve(NamedColor::separator, effectiveAppearance()).withAlphaComponent(0.4);
  for (const Rect& line : lines) {
    canvas.strokeLine({line.minX(), line.minY()}, {line.maxX(), line.minY()}, color, 1);
  }
}

void UsageHistoryContentView::refreshTapped() {
  if (onRefresh) onRefresh();
}

// Hands out the range's raw value, not the segment index. With no range selected or no callback
// set, only the tooltip is closed.
void UsageHistoryContentView::rangeChanged() {
  hideTooltip();
  const auto range = rangePicker_->selectedRange();
  if (range && onSelectRange) onSelectRange(rawValue(*range));
}

}  // namespace usage
