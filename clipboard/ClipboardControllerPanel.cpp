// The ways into the clipboard panel and the rows panel of commands.

#include "app/RowProviders.h"
#include "app/RowsPanelController.h"
#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardPanelController.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

namespace {

bool isSecondaryClick(const std::optional<platform::Event>& event) {
  if (!event) return false;
  if (event->type == platform::EventType::rightMouseUp || event->type == platform::EventType::rightMouseDown) return true;
  return (event->modifierFlags & platform::ModifierFlag::control) != 0;
}

}  // namespace

RowsPanelController& ClipboardController::commandPanel() {
  if (commandPanel_) return *commandPanel_;
  commandPanel_ = std::make_unique<RowsPanelController>();
  commandPanel_->rowsProvider = [] { return RowProviders::clipboardCommandRows(); };
  commandPanel_->onSelect = [weak = std::weak_ptr<ClipboardController*>(self_)](const RowsPanelRow& row) {
    if (auto held = weak.lock()) (*held)->dispatchCommand(row);
  };
  return *commandPanel_;
}

void ClipboardController::iconClicked() {
  platform::StatusButton* button = statusItem_ ? statusItem_->button() : nullptr;
  if (!button) return;
  if (isSecondaryClick(platform::InputState::currentEvent())) {
    panel_->dismissGuard.record.reset();
    commandPanel().toggle(button);
    return;
  }
  if (commandPanel_) commandPanel_->dismissGuard.record.reset();
  if (panel_->shown) {
    panel_->close(true);
  } else if (!panel_->dismissGuard.shouldSwallowOpen()) {
    panel_->open(button);
  }
}

void ClipboardController::openPanel(platform::StatusButton& anchor) {
  if (panel_->shown) {
    panel_->close(true);
    return;
  }
  if (panel_->dismissGuard.shouldSwallowOpen()) return;
  panel_->open(&anchor);
}

void ClipboardController::openPanel(platform::StatusButton* anchor) {
  const platform::WeakRef<platform::View> weakAnchor = anchor;
  const bool anchored = anchor != nullptr;
  platform::MainQueue::async([weak = std::weak_ptr<ClipboardController*>(self_), weakAnchor, anchored] {
    auto held = weak.lock();
    if (!held) return;
    ClipboardController& self = **held;
    if (!anchored && !self.panel_->shown && self.onShortcutOpen) self.onShortcutOpen();
    if (self.panel_->shown) {
      self.panel_->close(true);
      return;
    }
    if (anchored) {
      platform::View* button = weakAnchor.get();
      if (!button || self.panel_->dismissGuard.shouldSwallowOpen()) return;
      self.panel_->open(button);
      return;
    }
    self.panel_->open(nullptr);
  });
}

void ClipboardController::dispatchCommand(const RowsPanelRow& row) {
  if (row.id == "clipboard.clear") {
    store_.clearUnpinned();
  } else if (row.id == "clipboard.settings") {
    if (onOpenSettings) onOpenSettings();
  } else if (row.kind.kind == RowsPanelRowKind::Case::quit) {
    platform::SharedApplication::terminate();
  }
}
