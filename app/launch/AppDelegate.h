#pragma once

#include <memory>

// The application delegate: owns every feature controller and runs the launch sequence.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  AppDelegate() = default;

  void applicationDidFinishLaunching();
};
