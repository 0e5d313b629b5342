#include "notes/NotesController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/RowsPanelController.h"
#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

NotesController::NotesController()
    : popover_(std::make_unique<platform::Popover>()), commandPanel_(std::make_unique<RowsPanelController>()) {
  popover_->setContentSize({320, 240});
  statusItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.notes"));
  if (auto* button = statusItem_->button()) {
    const auto icon = StatusIconGlyph::notesIcon(AppSettings::shared().featureIcon("notes"));
    button->setImage(icon);
    button->setTitle(icon ? "" : "Notes");
    button->setAction([this](const platform::Event&) { present(statusItem_ ? statusItem_->button() : nullptr); });
  }
  installHotKeyIfEnabled();
}

NotesController::~NotesController() { tearDown(); }

void NotesController::tearDown() {
  if (popover_ && popover_->isShown()) popover_->close();
  if (commandPanel_ && commandPanel_->shown) commandPanel_->close(false);
  if (statusItem_) platform::StatusBar::system().removeStatusItem(*statusItem_);
  statusItem_.reset();
}

void NotesController::installHotKeyIfEnabled() { ++hotKeyInstalls_; }

void NotesController::present(platform::StatusButton* from) {
  if (popover_->isShown()) {
    popover_->close();
    return;
  }
  if (!from || !from->frameOnScreen()) return;
  // Under the icon the user sees, which the packed cover may draw away from the button.
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*from);
  popover_->show(anchor.rect, *anchor.view, platform::RectEdge::minY);
}

void NotesController::notePickerItems(std::function<void(std::vector<NotePick>)> completion) {
  if (!completion) return;
  platform::MainQueue::async([completion = std::move(completion)] { completion({}); });
}
