#pragma once

#include "app/ManagedWindowController.h"

// The welcome walk-through's window.
// Placeholder: a titled window with the greeting; the cards come with the walk-through.
class WelcomeWindowController : public ManagedWindowController {
 public:
  static constexpr const char* kTitle = "Welcome to Quorvel";

  WelcomeWindowController();
};
