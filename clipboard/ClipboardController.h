#pragma once

#include "clipboard/ClipboardCapture.h"
#include "clipboard/ClipboardEntrySummary.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "platform/Time.h"
#include "platform/Uuid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ClipboardPanelController;
class GlobalHotKey;
class RowsPanelController;
struct RowsPanelRow;

namespace platform {
class Pasteboard;
class StatusButton;
class StatusItem;
class Timer;
class WorkItem;
}  // namespace platform

// The clipboard feature while it is switched on: its status item (slot "Tarnfold.clipboard"),
// the history store, the pasteboard watch (a poll on the main run loop, spaced by the power
// mode), the hot key, the searchable panel and the rows panel of commands. A primary click on
// the item toggles the panel, a secondary click the commands. Main thread only.
class ClipboardController {
 public:
  // Types that mark content which must never be recorded.
  static constexpr std::array<std::string_view, 2> concealedTypes = {"org.nspasteboard.ConcealedType",
                                                                     "org.nspasteboard.TransientType"};

  ClipboardController();
  ~ClipboardController();
  ClipboardController(const ClipboardController&) = delete;
  ClipboardController& operator=(const ClipboardController&) = delete;

  std::function<void()> onOpenSettings;
  std::function<void()> onShortcutOpen;

  // Releases the hot key, the observer, the timer and the status item; the history stays on disk.
  void tearDown();
  void installHotKeyIfEnabled();
  // Pastes the entry with that id (a snippet's only when it holds text); nothing for an unknown id.
  void pasteSnippet(const platform::Uuid& id);
  void pasteEntry(const platform::Uuid& id);
  // Puts the entry on the general pasteboard without recording it again, then pastes it into
  // the front application 0.12 s later when `forcePaste` or "settings.clipboardPasteDirectly"
  // asks. The entry keeps its place and copy count.
  void use(const ClipboardEntry& entry, bool forcePaste);
  // Replaces the pasteboard's contents with the entry; a picture whose file cannot be read
  // leaves it empty.
  void writeToPasteboard(const ClipboardEntry& entry);
  // Command-V to whatever application is in front; nothing unless trusted for Accessibility.
  static void pasteToFrontApp();
  // The history for quick search, in display order, without snippets; the first `limit` only,
  // so a long history costs a summary per row shown rather than per entry.
  std::vector<ClipboardEntrySummary> clipboardEntrySummaries(const std::string& matching,
                                                             std::size_t limit = SIZE_MAX) const;

  // The status item's click: a right click or a Control-click toggles the commands, any
  // other the panel.
  void iconClicked();
  // From the hub: toggles the panel under `anchor` at once.
  void openPanel(platform::StatusButton& anchor);
  // From the hot key (no anchor): toggles the panel on the next turn of the main queue.
  void openPanel(platform::StatusButton* anchor);
  // The command rows' pick.
  void dispatchCommand(const RowsPanelRow& row);

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  ClipboardHistoryStore& store() { return store_; }
  ClipboardPanelController& panel() { return *panel_; }
  // The rows panel of commands, made on first use.
  RowsPanelController& commandPanel();
  bool hasCommandPanel() const { return commandPanel_ != nullptr; }

  // The pasteboard's file URLs as paths; none when it holds none.
  static std::optional<std::vector<std::string>> fileURLs(const platform::Pasteboard& pasteboard);
  // PNG data as given, else TIFF data, else an image object, as PNG with its size; none when
  // no source decodes (or one is larger than the pixel limit).
  static std::optional<ClipboardCapturedImage> capturedImage(const platform::Pasteboard& pasteboard);
  // The frontmost application's bundle identifier; none for our own.
  static std::optional<std::string> frontmostSourceBundleID();

  bool hasHotKeyForTesting() const { return hotKey_ != nullptr; }
  bool hasTimerForTesting() const { return timer_ != nullptr; }
  int hotKeyInstallsForTesting() const { return hotKeyInstalls_; }

 private:
  void scheduleTimer();
  void poll();

  std::unique_ptr<platform::StatusItem> statusItem_;
  ClipboardHistoryStore store_;
  std::shared_ptr<platform::Timer> timer_;
  std::optional<std::uint64_t> powerObserver_;
  std::int64_t lastChangeCount_ = 0;
  std::shared_ptr<GlobalHotKey> hotKey_;
  int hotKeyInstalls_ = 0;
  std::unique_ptr<ClipboardPanelController> panel_;
  std::unique_ptr<RowsPanelController> commandPanel_;
  std::shared_ptr<platform::WorkItem> pendingPaste_;
  // Closures that outlive a call hold this weakly and do nothing once the controller is gone.
  std::shared_ptr<ClipboardController*> self_;
};
