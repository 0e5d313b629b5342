#include "settings/WelcomePageIndicator.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"

#include <algorithm>

void WelcomePageIndicator::setStepCount(int count) {
  stepCount_ = std::max(0, count);
  setNeedsDisplay();
}

void WelcomePageIndicator::setCurrentStep(int step) {
  currentStep_ = step;
  setNeedsDisplay();
}

platform::Rect WelcomePageIndicator::dotRect(int index) const {
  return platform::Rect::make((dot + gap) * index, (bounds().height() - dot) / 2, dot, dot);
}

platform::Size WelcomePageIndicator::intrinsicContentSize() const {
  return {dot * stepCount_ + gap * std::max(0, stepCount_ - 1), dot};
}

void WelcomePageIndicator::draw(platform::Canvas& canvas) {
  const platform::AppearanceName appearance = effectiveAppearance();
  for (int index = 0; index < stepCount_; ++index) {
    const auto colour = index == currentStep_ ? platform::NamedColor::controlAccent : platform::NamedColor::quaternaryLabel;
    canvas.fillOval(dotRect(index), platform::Appearance::resolve(colour, appearance));
  }
}
