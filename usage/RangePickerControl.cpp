#include "usage/RangePickerControl.h"

#include "app/PopoverTooltip.h"
#include "platform/Event.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace usage {

namespace {

std::vector<std::string> labels(const std::vector<UsageRange>& cases) {
  std::vector<std::string> out;
  out.reserve(cases.size());
  for (const UsageRange range : cases) out.emplace_back(RangePickerControl::segmentLabel(range));
  return out;
}

}  // namespace

RangePickerControl::RangePickerControl(std::vector<UsageRange> cases)
    : SegmentedControl(labels(cases), platform::SegmentTracking::selectOne), rangeCases_(std::move(cases)) {}

std::string_view RangePickerControl::segmentLabel(UsageRange range) {
  switch (range) {
    case UsageRange::day: return "24h";
    case UsageRange::twoDays: return "2d";
    case UsageRange::week: return "7d";
    case UsageRange::month: return "30d";
    case UsageRange::threeDays: return "3d";
    case UsageRange::fiveDays: return "5d";
  }
  return {};
}

std::string_view RangePickerControl::hoverText(UsageRange range) {
  switch (range) {
    case UsageRange::day: return "Show usage over the last 24 hours.";
    case UsageRange::twoDays: return "Show usage over the last 2 days.";
    case UsageRange::week: return "Show usage over the last 7 days.";
    case UsageRange::month: return "Show usage over the last 30 days.";
    case UsageRange::threeDays: return "Show usage over the last 3 days.";
    case UsageRange::fiveDays: return "Show usage over the last 5 days.";
  }
  return {};
}

std::optional<UsageRange> RangePickerControl::selectedRange() const {
  const int index = selectedSegment();
  if (index < 0 || index >= static_cast<int>(rangeCases_.size())) return std::nullopt;
  return rangeCases_[static_cast<std::size_t>(index)];
}

void RangePickerControl::selectSegment(int rawValue) {
  const auto found = std::find_if(rangeCases_.begin(), rangeCases_.end(),
                                  [rawValue](UsageRange range) { return usage::rawValue(range) == rawValue; });
  setSelectedSegment(found == rangeCases_.end() ? 0 : static_cast<int>(found - rangeCases_.begin()));
}

std::optional<RangePickerControl::Hover> RangePickerControl::hoverAt(double x) const {
  const int n = segmentCount();
  if (n < 1 || std::isnan(x)) return std::nullopt;
  const double width = bounds().width() / n;
  if (!(width > 0)) return std::nullopt;
  const int index = static_cast<int>(std::clamp(std::floor(x / width), 0.0, static_cast<double>(n - 1)));
  if (index >= static_cast<int>(rangeCases_.size())) return std::nullopt;
  return Hover{index, hoverText(rangeCases_[static_cast<std::size_t>(index)]),
               platform::Rect::make(index * width, 0, width, bounds().height())};
}

bool RangePickerControl::acceptsFirstMouse(const platform::Event&) const {
  const platform::Window* shownIn = window();
  return shownIn && !shownIn->clickActivatesApplication();
}

void RangePickerControl::updateTrackingAreas() {
  while (!trackingAreas().empty()) removeTrackingArea(trackingAreas().front().id);
  addTrackingArea(platform::Rect{}, platform::TrackingOption::inVisibleRect | platform::TrackingOption::activeAlways |
                                        platform::TrackingOption::mouseEnteredAndExited |
                                        platform::TrackingOption::mouseMoved);
}

void RangePickerControl::hover(const platform::Event& event) {
  auto tooltip = tooltip_.lock();
  if (!tooltip) return;
  if (const auto found = hoverAt(convertFromWindow(event.locationInWindow).x)) {
    tooltip->request(std::string(found->text), *this, found->rect);
  }
}

void RangePickerControl::mouseExited(const platform::Event&) {
  if (auto tooltip = tooltip_.lock()) tooltip->cancel();
}

}  // namespace usage
