#pragma once

#include "platform/View.h"

#include <functional>

// The preview's root view: tells its owner when the pointer leaves it, through one tracking
// area over its visible part that is active always.
class PreviewTrackingView : public platform::View {
 public:
  explicit PreviewTrackingView(const platform::Rect& frame) : View(frame) { updateTrackingAreas(); }

  std::function<void()> onMouseExited;

  void updateTrackingAreas() override {
    if (area_ != 0) removeTrackingArea(area_);
    namespace option = platform::TrackingOption;
    area_ = addTrackingArea(platform::Rect{}, option::mouseEnteredAndExited | option::activeAlways | option::inVisibleRect);
  }
  void mouseExited(const platform::Event&) override {
    if (onMouseExited) onMouseExited();
  }

 private:
  int area_ = 0;
};
