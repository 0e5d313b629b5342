#pragma once

#include <memory>
#include <vector>

namespace platform {
class Panel;
}

// Closed panels kept alive until the next turn of the main queue: a click's action may close
// the very panel that is still handling that click. Main thread only.
class RetiredPanels {
 public:
  RetiredPanels();
  ~RetiredPanels();
  RetiredPanels(const RetiredPanels&) = delete;
  RetiredPanels& operator=(const RetiredPanels&) = delete;

  // Orders the panel out and lets it go on the next turn; null does nothing.
  void retire(std::unique_ptr<platform::Panel> panel);

 private:
  std::shared_ptr<std::vector<std::unique_ptr<platform::Panel>>> panels_;
};
