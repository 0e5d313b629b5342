#pragma once

#include "platform/SegmentedControl.h"
#include "usage/UsageRange.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class PopoverTooltip;

namespace usage {

// A select-one segmented control whose segments stand for usage ranges, with a tooltip that
// explains the segment under the pointer.
class RangePickerControl : public platform::SegmentedControl {
 public:
  // One segment per range, in order; the popover's picker holds 24h, 2d and 7d.
  explicit RangePickerControl(std::vector<UsageRange> cases = {UsageRange::day, UsageRange::twoDays, UsageRange::week});

  [[nodiscard]] static std::string_view segmentLabel(UsageRange range);
  [[nodiscard]] static std::string_view hoverText(UsageRange range);

  // None when no segment is selected or the selection has no range.
  [[nodiscard]] std::optional<UsageRange> selectedRange() const;
  // The first segment of that range; segment 0 when none has it.
  void selectSegment(int rawValue);
  // The segment under x with its hover text and rectangle; none when no range is there.
  struct Hover {
    int index = 0;
    std::string_view text;
    platform::Rect rect;
  };
  [[nodiscard]] std::optional<Hover> hoverAt(double x) const;

  const std::vector<UsageRange>& rangeCases() const { return rangeCases_; }
  void setTooltip(std::weak_ptr<PopoverTooltip> tooltip) { tooltip_ = std::move(tooltip); }
  // In the popover, which leaves another application in front, the first click picks a range,
  // as the popover's buttons act; in the history window it only brings the window forward.
  bool acceptsFirstMouse(const platform::Event&) const override;
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event& event) override { hover(event); }
  void mouseMoved(const platform::Event& event) override { hover(event); }
  void mouseExited(const platform::Event& event) override;

 private:
  void hover(const platform::Event& event);

  std::vector<UsageRange> rangeCases_;
  std::weak_ptr<PopoverTooltip> tooltip_;
};

}  // namespace usage
