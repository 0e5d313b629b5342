#pragma once

#include "app/ManagedWindowController.h"

class WelcomeCardView;

// The welcome walk-through's small fixed window; its content is one card.
class WelcomeWindowController : public ManagedWindowController {
 public:
  static constexpr const char* kTitle = "Welcome To Quorvel";
  static constexpr double kWidth = 480;
  static constexpr double kHeight = 560;

  WelcomeWindowController();

  WelcomeCardView& cardView() const { return *cardView_; }
  // The card's primary button takes the keyboard each time the window shows.
  void focusInitialField() override;

 private:
  WelcomeCardView* cardView_ = nullptr;
};
