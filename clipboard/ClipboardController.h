#pragma once

#include "app/AnchorDismissGuard.h"
#include "app/DodiRerDrawnAnchor.h"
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

class GlobalHotKey;

namespace platform {
class Pasteboard;
class StatusButton;
class StatusItem;
class Timer;
}  // namespace platform

// The clipboard feature while it is switched on: its status item (slot "Tarnfold.clipboard"),
// the history store, the pasteboard watch (a poll on the main run loop, spaced by the power
// mode) and the hot key. Main thread only. The panel it opens is still a stand-in that only
// records what it is asked.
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
  void pasteSnippet(const platform::Uuid& id);
  void pasteEntry(const platform::Uuid& id);
  // The history for quick search, in display order, without snippets.
  std::vector<ClipboardEntrySummary> clipboardEntrySummaries(const std::string& matching) const;
  void openPanel(platform::StatusButton* anchor);

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  ClipboardHistoryStore& store() { return store_; }
  bool panelShown() const { return panelShown_; }
  AnchorDismissGuard dismissGuard;

  // Where the drawn anchors sent the panel at its last opening.
  const DodiRerDrawnAnchor::Placement& lastPlacement() const { return lastPlacement_; }

  // The pasteboard's file URLs as paths; none when it holds none.
  static std::optional<std::vector<std::string>> fileURLs(const platform::Pasteboard& pasteboard);
  // PNG data as given, else TIFF data, else an image object, as PNG with its size; none when
  // no source decodes (or one is larger than the pixel limit).
  static std::optional<ClipboardCapturedImage> capturedImage(const platform::Pasteboard& pasteboard);
  // The frontmost application's bundle identifier; none for our own.
  static std::optional<std::string> frontmostSourceBundleID();

  // What the shell asked of it, one short line each.
  const std::vector<std::string>& requestsForTesting() const { return requests_; }
  bool hasHotKeyForTesting() const { return hotKey_ != nullptr; }
  bool hasTimerForTesting() const { return timer_ != nullptr; }

 private:
  void scheduleTimer();
  void poll();

  std::unique_ptr<platform::StatusItem> statusItem_;
  ClipboardHistoryStore store_;
  std::shared_ptr<platform::Timer> timer_;
  std::optional<std::uint64_t> powerObserver_;
  std::int64_t lastChangeCount_ = 0;
  std::shared_ptr<GlobalHotKey> hotKey_;
  bool panelShown_ = false;
  std::vector<std::string> requests_;
  DodiRerDrawnAnchor::Placement lastPlacement_;
  // Closures that outlive a call hold this weakly and do nothing once the controller is gone.
  std::shared_ptr<ClipboardController*> self_;
};
