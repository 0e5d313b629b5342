#pragma once

#include "platform/View.h"

#include <functional>

namespace platform {

// A horizontal slider between a minimum and a maximum; a click sets the value where it lands.
class Slider : public View {
 public:
  static constexpr double kHeight = 21;

  Slider(double minValue = 0, double maxValue = 1, double value = 0);
  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  void setRange(double minValue, double maxValue);
  double doubleValue() const { return value_; }
  // Clamped to the range.
  void setDoubleValue(double value);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // Tick marks spread evenly from minimum to maximum; with "values only" a click stops on the
  // nearest one.
  int numberOfTickMarks() const { return tickMarks_; }
  void setNumberOfTickMarks(int count) { tickMarks_ = count < 0 ? 0 : count; }
  bool allowsTickMarkValuesOnly() const { return tickValuesOnly_; }
  void setAllowsTickMarkValuesOnly(bool only) { tickValuesOnly_ = only; }
  double closestTickMarkValue(double value) const;

  Size intrinsicContentSize() const override { return Size{kNoIntrinsicMetric, kHeight}; }
  void mouseDown(const Event& event) override;
  // The system's slider takes the first click: it activates the window and moves the knob at once.
  bool acceptsFirstMouse(const Event&) const override { return true; }
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  double min_;
  double max_;
  double value_;
  bool enabled_ = true;
  int tickMarks_ = 0;
  bool tickValuesOnly_ = false;
  std::function<void()> action_;
};

}  // namespace platform
