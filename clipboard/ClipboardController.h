#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/DodiRerDrawnAnchor.h"
#include "clipboard/ClipboardEntrySummary.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "platform/Uuid.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class StatusButton;
class StatusItem;
}  // namespace platform

// The clipboard history as the application shell drives it.
// Placeholder: its status item (autosave slot "Tarnfold.clipboard") and an in-memory snippet
// store; the history, its panel, the pasteboard watch and the hot key come with the feature.
class ClipboardController {
 public:
  ClipboardController();
  ~ClipboardController();
  ClipboardController(const ClipboardController&) = delete;
  ClipboardController& operator=(const ClipboardController&) = delete;

  std::function<void()> onOpenSettings;
  std::function<void()> onShortcutOpen;

  void tearDown();
  void installHotKeyIfEnabled();
  void pasteSnippet(const platform::Uuid& id);
  void pasteEntry(const platform::Uuid& id);
  std::vector<ClipboardEntrySummary> clipboardEntrySummaries(const std::string& matching) const;
  void openPanel(platform::StatusButton* anchor);

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  ClipboardHistoryStore& store() { return store_; }
  bool panelShown() const { return panelShown_; }
  AnchorDismissGuard dismissGuard;

  // Where the drawn anchors sent the panel at its last opening.
  const DodiRerDrawnAnchor::Placement& lastPlacement() const { return lastPlacement_; }

  // What the shell asked of it, one short line each.
  const std::vector<std::string>& requestsForTesting() const { return requests_; }

 private:
  std::unique_ptr<platform::StatusItem> statusItem_;
  ClipboardHistoryStore store_;
  bool panelShown_ = false;
  std::vector<std::string> requests_;
  DodiRerDrawnAnchor::Placement lastPlacement_;
};
