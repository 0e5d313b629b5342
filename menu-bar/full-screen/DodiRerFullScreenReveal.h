#pragma once

#include "menu-bar/full-screen/DodiRerFullScreenRevealLogic.h"
#include "platform/EventMonitor.h"
#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
struct Screen;
class Timer;
}  // namespace platform

// Watches one display and tells its owner, on the main thread and only on a change, whether
// the full-screen application's bar there is pulled down. Nothing is reported after stop().
class DodiRerFullScreenReveal {
 public:
  DodiRerFullScreenReveal(const platform::Screen& screen, double barHeightPt, std::function<void(bool)> onChange);
  ~DodiRerFullScreenReveal();
  DodiRerFullScreenReveal(const DodiRerFullScreenReveal&) = delete;
  DodiRerFullScreenReveal& operator=(const DodiRerFullScreenReveal&) = delete;

  void stop();

  [[nodiscard]] const DodiRerFullScreenRevealLogic::State& state() const { return state_; }
  // Whether the 1/30 s poll runs now.
  [[nodiscard]] bool polling() const { return poll_ != nullptr; }
  const platform::Lifetime& lifetime() const { return lifetime_; }

 private:
  void pointerMoved();
  [[nodiscard]] std::optional<double> pointerFromTopPt() const;
  // On this display and close enough to the top for the poll to matter.
  [[nodiscard]] bool pointerNearTop() const;
  void tick();
  [[nodiscard]] std::optional<DodiRerFullScreenRevealLogic::Titlebar> frontmostTitlebar() const;

  DodiRerFullScreenRevealLogic::State state_;
  platform::Rect screenFrame_;
  double screenTopGlobal_ = 0;
  double barHeightPt_ = 0;
  std::function<void(bool)> onChange_;
  std::vector<platform::EventMonitor::Token> monitors_;
  std::shared_ptr<platform::Timer> poll_;
  bool stopped_ = false;
  platform::Lifetime lifetime_;
};
