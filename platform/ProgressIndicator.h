#pragma once

#include "platform/ControlSize.h"
#include "platform/View.h"

#include <string>

namespace platform {

enum class ProgressIndicatorStyle { bar, spinning };

// A progress bar (determinate: a filled share of its track) or a spinner, shown only while
// it animates unless told otherwise.
class ProgressIndicator : public View {
 public:
  explicit ProgressIndicator(ProgressIndicatorStyle style = ProgressIndicatorStyle::bar);

  ProgressIndicatorStyle style() const { return style_; }
  void setStyle(ProgressIndicatorStyle style);
  bool isIndeterminate() const { return indeterminate_; }
  void setIndeterminate(bool indeterminate);
  double minValue() const { return minValue_; }
  double maxValue() const { return maxValue_; }
  void setRange(double minValue, double maxValue);
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  ControlSize controlSize() const { return controlSize_; }
  void setControlSize(ControlSize size);
  // A spinner that is not animating is hidden when this is on (the default).
  bool isDisplayedWhenStopped() const { return displayedWhenStopped_; }
  void setDisplayedWhenStopped(bool displayed);
  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return animating_; }
  // The filled share of the track, 0 to 1.
  double fraction() const;

  Size intrinsicContentSize() const override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  ProgressIndicatorStyle style_;
  bool indeterminate_ = true;
  double minValue_ = 0;
  double maxValue_ = 100;
  double value_ = 0;
  ControlSize controlSize_ = ControlSize::regular;
  bool displayedWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace platform
