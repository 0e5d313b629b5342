/*
 * Installs key-down monitors that call the owner's `close` on Escape, and keeps their tokens so
 * that `stop` can remove them.
 */
#include "app/PopoverEscWatch.h"

#include "platform/Accessibility.h"

void PopoverEscWatch::start(bool alsoLocal, std::function<void()> close) {
  // A second start replaces the earlier monitors; otherwise one key press would call several
  // callbacks.
  stop();
  const platform::EventMask keyDown = platform::eventMask(platform::EventType::keyDown);
  // Modifiers are not looked at: Escape with any of them also closes.
  if (platform::Accessibility::isProcessTrusted()) {
    // A global monitor sees only events bound for other applications and cannot swallow them.
    // Trust is tested here alone, so a later grant takes effect at the next start.
    monitors_.push_back(platform::EventMonitor::addGlobal(keyDown, [close](const platform::Event& event) {
      if (event.keyCode == platform::KeyCode::escape && close) close();
    }));
  }
  if (alsoLocal) {
    monitors_.push_back(
        platform::EventMonitor::addLocal(keyDown, [close](const platform::Event& event) -> std::optional<platform::Event> {
          if (event.keyCode != platform::KeyCode::escape) return event;
          if (close) close();
          // Returning no event swallows the Escape, so nothing else in the program handles it.
          return std::nullopt;
        }));
  }
}

void PopoverEscWatch::stop() {
  for (const auto token : monitors_) platform::EventMonitor::remove(token);
  monitors_.clear();
}
