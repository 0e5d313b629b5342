#include "menu-bar/cover/DodiRerPanelFade.h"

#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <algorithm>
#include <memory>

namespace DodiRerPanelFade {
namespace {

constexpr double kFrameInterval = 1.0 / 60.0;
// Ticks land on multiples of the frame interval; this keeps the last one from missing the end.
constexpr double kEndSlack = 1e-6;

struct Fade {
  platform::WeakRef<platform::Window> window;
  double from = 0;
  double to = 1;
  double startedAt = 0;
  double duration = 0;
  double lastSet = 0;
  std::shared_ptr<platform::Timer> timer;
};

std::vector<std::shared_ptr<Fade>>& fades() {
  static std::vector<std::shared_ptr<Fade>> list;
  return list;
}

void end(const std::shared_ptr<Fade>& fade) {
  if (fade->timer) fade->timer->invalidate();
  fade->timer.reset();
  std::erase(fades(), fade);
}

// Ends the fade running on `window`, and drops fades whose window is gone.
void forget(const platform::Window* window) {
  const auto list = fades();
  for (const auto& fade : list) {
    const auto* held = fade->window.get();
    if (!held || held == window) end(fade);
  }
}

void step(const std::shared_ptr<Fade>& fade) {
  auto* window = fade->window.get();
  // Someone set the alpha directly since our last step: theirs stands.
  if (!window || window->alphaValue() != fade->lastSet) return end(fade);
  const double progress =
      std::clamp((platform::Clock::uptime() - fade->startedAt + kEndSlack) / fade->duration, 0.0, 1.0);
  fade->lastSet = progress >= 1 ? fade->to : fade->from + (fade->to - fade->from) * progress;
  window->setAlphaValue(fade->lastSet);
  if (progress >= 1) end(fade);
}

}  // namespace

void run(const std::vector<Target>& targets, double duration) {
  for (const auto& target : targets) {
    if (!target.window) continue;
    forget(target.window);
    const double from = target.window->alphaValue();
    if (!(duration > 0) || from == target.alpha) {
      target.window->setAlphaValue(target.alpha);
      continue;
    }
    auto fade = std::make_shared<Fade>(Fade{target.window, from, target.alpha, platform::Clock::uptime(), duration,
                                            from, nullptr});
    const std::weak_ptr<Fade> weak = fade;
    fade->timer = platform::Timer::scheduled(kFrameInterval, true, platform::RunLoopMode::common,
                                             [weak](platform::Timer&) {
                                               if (auto held = weak.lock()) step(held);
                                             });
    fades().push_back(std::move(fade));
  }
}

bool running(const platform::Window& window) {
  return std::ranges::any_of(fades(), [&](const auto& fade) { return fade->window.get() == &window; });
}

}  // namespace DodiRerPanelFade
