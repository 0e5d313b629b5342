#pragma once

#include "platform/KeystrokePost.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace sim {

// What the program handed to other applications: the keys it posted, as the application in
// front received them, and the items it dropped on their windows.
class OutboundWorld {
 public:
  struct Keystroke {
    platform::KeystrokeEvent event;
    platform::EventTapLocation location = platform::EventTapLocation::hid;
    pid_t sourcePid = 0;
    std::optional<pid_t> frontPid;  // who received it; none when no application was in front
    double at = 0;                  // uptime
  };
  struct Drop {
    pid_t targetPid = 0;
    std::vector<std::pair<std::string, std::string>> data;
  };

  static OutboundWorld& shared();
  void reset() {
    keystrokes_.clear();
    drops_.clear();
  }
  void record(Keystroke keystroke) { keystrokes_.push_back(std::move(keystroke)); }
  void record(Drop drop) { drops_.push_back(std::move(drop)); }
  const std::vector<Keystroke>& keystrokes() const { return keystrokes_; }
  const std::vector<Drop>& drops() const { return drops_; }

 private:
  std::vector<Keystroke> keystrokes_;
  std::vector<Drop> drops_;
};

}  // namespace sim
