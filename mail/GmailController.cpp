#include "mail/GmailController.h"

#include "app/DodiRerDrawnAnchor.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"

#include <string>

namespace mail {

GmailController::GmailController(GmailNotifier&, WindowCoordinator&)
    : popover_(std::make_unique<platform::Popover>()), commandPanel_(std::make_unique<RowsPanelController>()) {
  popover_->setContentSize({320, 200});
  statusItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.gmail"));
  updateIcon();
  if (auto* button = statusItem_->button()) {
    button->setAction([this](const platform::Event&) { openPopover(statusItem_ ? statusItem_->button() : nullptr); });
  }
}

GmailController::~GmailController() { tearDown(); }

void GmailController::tearDown() {
  if (popover_ && popover_->isShown()) popover_->close();
  if (commandPanel_ && commandPanel_->shown) commandPanel_->close(false);
  if (statusItem_) platform::StatusBar::system().removeStatusItem(*statusItem_);
  statusItem_.reset();
}

void GmailController::updateIcon() {
  if (!statusItem_ || !statusItem_->button()) return;
  auto* button = statusItem_->button();
  button->setImage(platform::SymbolCatalogue::symbol("envelope", 15));
  // No account reads a real total yet: only a tester's count shows beside the envelope.
  if (testUnreadCount) {
    button->setTitle(std::to_string(*testUnreadCount));
    return;
  }
  button->setTitle(button->image() ? "" : "Mail");
}

void GmailController::openPopover(platform::StatusButton* from) {
  if (popover_->isShown()) {
    popover_->close();
    return;
  }
  if (!from || !from->frameOnScreen()) return;
  // Under the icon the user sees, which the packed cover may draw away from the button.
  const auto anchor = DodiRerDrawnAnchor::popoverAnchor(*from);
  popover_->show(anchor.rect, *anchor.view, platform::RectEdge::minY);
}

std::vector<SendAccount> GmailController::composeAccountSnapshot() const { return {}; }
std::vector<SettingsAccountRow> GmailController::settingsAccountSnapshot() const { return {}; }
void GmailController::signOut(const std::string&) {}
void GmailController::reconnectAccount(const std::string&) {}
void GmailController::addAccount() {}

}  // namespace mail
