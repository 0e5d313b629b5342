#pragma once

#include "platform/View.h"

// The welcome walk-through's page dots: one filled in the accent colour for the current step.
class WelcomePageIndicator : public platform::View {
 public:
  static constexpr double dot = 7;
  static constexpr double gap = 8;

  int stepCount() const { return stepCount_; }
  void setStepCount(int count);
  int currentStep() const { return currentStep_; }
  void setCurrentStep(int step);
  // The dot's rectangle in the view's (y-down) bounds.
  platform::Rect dotRect(int index) const;

  platform::Size intrinsicContentSize() const override;
  bool isFlipped() const override { return true; }

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  int stepCount_ = 5;
  int currentStep_ = 0;
};
