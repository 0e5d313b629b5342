// Using an entry: back on the pasteboard, and pasted into the front application.

#include "app/AppSettings.h"
#include "clipboard/ClipboardController.h"
#include "platform/Accessibility.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Pasteboard.h"
#include "platform/SystemEvents.h"
#include "platform/posix/PngCodec.h"

namespace {

constexpr double kPasteDelay = 0.12;
// A stored picture larger than this is not put back on the pasteboard.
constexpr long long kMostPastedPixels = 100'000'000;

}  // namespace

void ClipboardController::writeToPasteboard(const ClipboardEntry& entry) {
  platform::Pasteboard& pasteboard = platform::Pasteboard::general();
  pasteboard.clearContents();
  switch (entry.kind) {
    case ClipboardKind::text:
      (void)pasteboard.setString(entry.text);
      return;
    case ClipboardKind::image: {
      const auto path = store_.imageURL(entry);
      if (!path) return;
      auto bytes = platform::Files::read(*path);
      if (!bytes) return;
      auto image = platform::PngCodec::decode(*bytes, 1, kMostPastedPixels);
      if (image && *image) (void)pasteboard.writeImage(*image);
      return;
    }
    case ClipboardKind::files:
      (void)pasteboard.writeFileURLs(entry.paths);
      return;
  }
}

void ClipboardController::use(const ClipboardEntry& entry, bool forcePaste) {
  writeToPasteboard(entry);
  // Our own write is never recorded: the next poll sees no change.
  lastChangeCount_ = platform::Pasteboard::general().changeCount();
  if (!forcePaste && !AppSettings::shared().flag("settings.clipboardPasteDirectly")) return;
  if (pendingPaste_) pendingPaste_->cancel();
  pendingPaste_ = platform::MainQueue::asyncAfter(kPasteDelay, [] { pasteToFrontApp(); });
}

// Command-V as if typed: it enters at the HID point, so it travels the stream as a key press
// does and reaches whatever has the keyboard in the front application.
void ClipboardController::pasteToFrontApp() {
  if (!platform::Accessibility::isProcessTrusted()) return;
  const auto source = platform::EventSource::create(platform::EventSourceStateID::combinedSessionState);
  for (const bool down : {true, false}) {
    auto key = platform::EventSource::createKeyboardEvent(source.get(), platform::KeyCode::v, down);
    if (!key) continue;
    key->flags = platform::ModifierFlag::command;
    platform::SystemEvents::post(platform::EventTapLocation::hid, *key);
  }
}

void ClipboardController::pasteEntry(const platform::Uuid& id) {
  for (const ClipboardEntry& entry : store_.entries()) {
    if (entry.id != id) continue;
    use(ClipboardEntry(entry), true);
    return;
  }
}

void ClipboardController::pasteSnippet(const platform::Uuid& id) {
  for (const ClipboardEntry& entry : store_.entries()) {
    if (entry.id != id || !entry.isSnippet || entry.kind != ClipboardKind::text) continue;
    use(ClipboardEntry(entry), true);
    return;
  }
}
