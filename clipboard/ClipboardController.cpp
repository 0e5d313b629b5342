#include "clipboard/ClipboardController.h"

#include "app/AppSettings.h"
#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

ClipboardController::ClipboardController() {
  statusItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.clipboard"));
  if (auto* button = statusItem_->button()) {
    const auto icon = StatusIconGlyph::clipboardIcon(AppSettings::shared().featureIcon("clipboard"));
    button->setImage(icon);
    button->setTitle(icon ? "" : "Clipboard");
    button->setAction([this](const platform::Event&) { openPanel(statusItem_ ? statusItem_->button() : nullptr); });
  }
  installHotKeyIfEnabled();
}

ClipboardController::~ClipboardController() { tearDown(); }

void ClipboardController::tearDown() {
  panelShown_ = false;
  if (statusItem_) platform::StatusBar::system().removeStatusItem(*statusItem_);
  statusItem_.reset();
}

void ClipboardController::installHotKeyIfEnabled() { requests_.push_back("installHotKeyIfEnabled"); }

void ClipboardController::pasteSnippet(const platform::Uuid& id) { requests_.push_back("pasteSnippet " + id.uuidString()); }

void ClipboardController::pasteEntry(const platform::Uuid& id) { requests_.push_back("pasteEntry " + id.uuidString()); }

std::vector<ClipboardEntrySummary> ClipboardController::clipboardEntrySummaries(const std::string&) const { return {}; }

void ClipboardController::openPanel(platform::StatusButton* anchor) {
  if (panelShown_) {
    panelShown_ = false;
    return;
  }
  if (dismissGuard.shouldSwallowOpen()) return;
  panelShown_ = anchor != nullptr;
  lastPlacement_ = DodiRerDrawnAnchor::placement(anchor);
  requests_.push_back("openPanel");
}
