#pragma once

#include "platform/EventMonitor.h"

#include <functional>
#include <vector>

// Closes a popover or panel on Escape: in other applications too while the program is trusted
// for Accessibility, and in the program itself when asked. Owners call `stop` when their
// popover closes; the watch never stops by itself.
class PopoverEscWatch {
 public:
  PopoverEscWatch() = default;
  ~PopoverEscWatch() { stop(); }
  PopoverEscWatch(const PopoverEscWatch&) = delete;
  PopoverEscWatch& operator=(const PopoverEscWatch&) = delete;

  void start(bool alsoLocal, std::function<void()> close);
  void stop();
  const std::vector<platform::EventMonitor::Token>& monitors() const { return monitors_; }

 private:
  std::vector<platform::EventMonitor::Token> monitors_;
};
