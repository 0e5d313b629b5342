#pragma once

#include "platform/WeakRef.h"

namespace platform {
class StatusButton;
}

namespace cover {

// The watch on the appearance of our status button; ends when invalidated or destroyed.
class AppearanceObservation {
 public:
  AppearanceObservation(platform::StatusButton& button, int id);
  ~AppearanceObservation();
  AppearanceObservation(const AppearanceObservation&) = delete;
  AppearanceObservation& operator=(const AppearanceObservation&) = delete;
  void invalidate();

 private:
  platform::WeakRef<platform::StatusButton> button_;
  int id_ = 0;
};

}  // namespace cover
