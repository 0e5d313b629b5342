#pragma once

#include "platform/Canvas.h"
#include "platform/View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class SegmentStyle { automatic, rounded };
enum class SegmentTracking { selectOne, momentary };

// A row of segments with labels; a click on a segment selects it (select-one) and runs the
// action. Segments share the width equally unless given widths of their own.
class SegmentedControl : public View {
 public:
  SegmentedControl() = default;
  SegmentedControl(const std::vector<std::string>& labels, SegmentTracking tracking, std::function<void()> action = {});

  int segmentCount() const { return static_cast<int>(labels_.size()); }
  void setSegmentCount(int count);
  std::string label(int segment) const;
  void setLabel(const std::string& label, int segment);
  // 0 for the equal share.
  double width(int segment) const;
  void setWidth(double width, int segment);
  // -1 when none is selected; an index outside the segments selects none.
  int selectedSegment() const { return selected_; }
  void setSelectedSegment(int segment);
  SegmentStyle segmentStyle() const { return style_; }
  void setSegmentStyle(SegmentStyle style) { style_ = style; }
  SegmentTracking trackingMode() const { return tracking_; }
  void setTrackingMode(SegmentTracking tracking) { tracking_ = tracking; }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = font; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }

  // The segment's rectangle in the bounds; empty for an index outside the segments.
  Rect segmentRect(int segment) const;
  // The segment under a point of the bounds, or -1.
  int segmentAt(Point inBounds) const;
  // As a click on the segment does: selects it (select-one) and runs the action.
  void performClick(int segment);

  Size intrinsicContentSize() const override;
  void mouseDown(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  std::vector<std::string> labels_;
  std::vector<double> widths_;
  int selected_ = -1;
  SegmentStyle style_ = SegmentStyle::automatic;
  SegmentTracking tracking_ = SegmentTracking::selectOne;
  Font font_{13, FontWeight::regular};
  bool enabled_ = true;
  std::function<void()> action_;
};

}  // namespace platform
