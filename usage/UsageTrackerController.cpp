#include "usage/UsageTrackerController.h"

#include "app/DodiRerDrawnAnchor.h"
#include "app/StatusItemPositions.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

namespace usage {

UsageTrackerController::UsageTrackerController() : popover_(std::make_unique<platform::Popover>()) {
  popover_->setContentSize({340, 260});
  statusItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.usage"));
  if (auto* button = statusItem_->button()) {
    button->setTitle("AI");
    button->setAction([this](const platform::Event&) { openPopover(statusItem_->button()); });
  }
}

UsageTrackerController::~UsageTrackerController() {
  if (popover_->isShown()) popover_->close();
  if (statusItem_) platform::StatusBar::system().removeStatusItem(*statusItem_);
}

void UsageTrackerController::render(int) { requests_.push_back("render"); }

void UsageTrackerController::refresh(bool userInitiated) {
  requests_.push_back(userInitiated ? "refresh user" : "refresh scheduled");
}

void UsageTrackerController::scheduleNextRefresh() { requests_.push_back("scheduleNextRefresh"); }

void UsageTrackerController::setActive(bool active) {
  requests_.push_back(active ? "setActive true" : "setActive false");
  active_ = active;
  if (!active && popover_->isShown()) popover_->close();
}

void UsageTrackerController::openPopover(platform::StatusButton* from) {
  if (popover_->isShown()) {
    popover_->close();
    return;
  }
  if (!from || !from->frameOnScreen()) return;
  // Under the icon the user sees, which the packed cover may draw away from the button.
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*from);
  popover_->show(anchor.rect, *anchor.view, platform::RectEdge::minY);
}

std::vector<UsageProviderDescriptor> UsageTrackerController::providerDescriptors() const {
  return {{UsageProviderKind::claude, "Claude"}, {UsageProviderKind::codex, "Codex"}, {UsageProviderKind::copilot, "Copilot"}};
}

DodiRerPreview UsageTrackerController::dodiRerPreview() const { return DodiRerPreview{"AI", {}, {}}; }

std::optional<UsageTrackerController::Gauge> UsageTrackerController::onboardingUsageGauge() const { return std::nullopt; }

}  // namespace usage
