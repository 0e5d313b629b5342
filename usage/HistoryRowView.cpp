#include "usage/HistoryRowView.h"

#include "app/PopoverTooltip.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/TextField.h"

namespace usage {

namespace {

platform::TextField& addLabel(platform::View& parent, platform::Font font, platform::NamedColor color,
                              platform::TextAlignment alignment, bool truncates) {
  auto field = platform::TextField::label("");
  field->setFont(font);
  field->setTextColor(color);
  field->setAlignment(alignment);
  if (truncates) field->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  return parent.addSubview(std::move(field));
}

}  // namespace

HistoryRowView::HistoryRowView(const platform::Rect& frame) : View(frame) {
  using platform::FontWeight;
  using platform::NamedColor;
  using platform::TextAlignment;
  labelField_ = &addLabel(*this, {12, FontWeight::regular}, NamedColor::label, TextAlignment::natural, true);
  detailField_ = &addLabel(*this, {10, FontWeight::regular}, NamedColor::secondaryLabel, TextAlignment::natural, true);
  percentField_ = &addLabel(*this, {12, FontWeight::semibold}, NamedColor::label, TextAlignment::right, false);
  weeklyField_ = &addLabel(*this, {10, FontWeight::regular}, NamedColor::secondaryLabel, TextAlignment::right, true);
}

std::string HistoryRowView::sessionTipText(std::int64_t sampleCount) {
  if (sampleCount <= 0) return "Peak usage of this session's 5-hour limit, estimated from local logs.";
  if (sampleCount == 1) return "Peak usage of this session's 5-hour limit (1 live reading - low confidence).";
  return "Peak usage of this session's 5-hour limit, from " + std::to_string(sampleCount) + " live readings.";
}

void HistoryRowView::configure(const UsageHistorySessionRow& row) {
  row_ = row;
  labelField_->setStringValue(row.label);
  detailField_->setStringValue(row.detail.value_or(""));
  detailField_->setHidden(!row.detail);
  percentField_->setStringValue(row.peakText);
  percentField_->setTextColor(row.isCurrent ? platform::NamedColor::controlAccent : platform::NamedColor::label);
  weeklyField_->setStringValue(row.weeklyText.value_or(""));
  weeklyField_->setHidden(!row.weeklyText);
  if (!row.weeklyText) {
    weeklyTip_.reset();
  } else {
    weeklyTip_ = row.weeklyText->find("wk") != std::string::npos ? kWeeklyShareTip : kCalibratingTip;
  }
  sessionTip_ = sessionTipText(row.sampleCount);
  layout();
  setNeedsDisplay();
}

void HistoryRowView::layout() {
  const double w = bounds().width();
  const double h = bounds().height();
  const double split = 0.58 * w;
  const double leftWidth = split - 12;
  const double rightWidth = 0.42 * w;
  if (detailField_->isHidden()) {
    labelField_->setFrame(platform::Rect::make(12, (h - 16) / 2, leftWidth, 15));
  } else {
    labelField_->setFrame(platform::Rect::make(12, 3, leftWidth, 15));
    detailField_->setFrame(platform::Rect::make(12, 18, leftWidth, 11));
  }
  if (weeklyField_->isHidden()) {
    percentField_->setFrame(platform::Rect::make(split, (h - 16) / 2, rightWidth, 16));
  } else {
    percentField_->setFrame(platform::Rect::make(split, 3, rightWidth, 15));
    weeklyField_->setFrame(platform::Rect::make(split, 18, rightWidth, 11));
  }
}

void HistoryRowView::draw(platform::Canvas& canvas) {
  if (!row_ || !row_->isCurrent) return;
  canvas.fillOval(platform::Rect::make(0, (bounds().height() - 5) / 2, 5, 5),
                  platform::Appearance::resolve(platform::NamedColor::controlAccent, effectiveAppearance()));
}

void HistoryRowView::updateTrackingAreas() {
  while (!trackingAreas().empty()) removeTrackingArea(trackingAreas().front().id);
  addTrackingArea(platform::Rect{}, platform::TrackingOption::inVisibleRect | platform::TrackingOption::activeAlways |
                                        platform::TrackingOption::mouseEnteredAndExited |
                                        platform::TrackingOption::mouseMoved);
}

void HistoryRowView::hover(const platform::Event& event) {
  auto tooltip = tooltip_.lock();
  if (!tooltip) return;
  const platform::Point point = convertFromWindow(event.locationInWindow);
  if (!weeklyField_->isHidden() && weeklyTip_ && weeklyField_->frame().contains(point)) {
    tooltip->request(*weeklyTip_, *this, weeklyField_->frame());
    return;
  }
  tooltip->request(sessionTip_, *this, bounds());
}

void HistoryRowView::mouseExited(const platform::Event&) {
  if (auto tooltip = tooltip_.lock()) tooltip->cancel();
}

}  // namespace usage
