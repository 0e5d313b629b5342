#include "menu-bar/cover/RetiredPanels.h"

#include "platform/MainQueue.h"
#include "platform/Window.h"

RetiredPanels::RetiredPanels() : panels_(std::make_shared<std::vector<std::unique_ptr<platform::Panel>>>()) {}
RetiredPanels::~RetiredPanels() = default;

void RetiredPanels::retire(std::unique_ptr<platform::Panel> panel) {
  if (!panel) return;
  panel->orderOut();
  panels_->push_back(std::move(panel));
  platform::MainQueue::async([weak = std::weak_ptr(panels_)] {
    if (const auto panels = weak.lock()) panels->clear();
  });
}
