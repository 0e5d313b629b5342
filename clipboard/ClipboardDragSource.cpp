#include "clipboard/ClipboardDragSource.h"

#include "clipboard/ClipboardHistoryStore.h"
#include "platform/Files.h"
#include "platform/Pasteboard.h"
#include "platform/posix/PngCodec.h"
#include "platform/posix/TiffCodec.h"

namespace {

// A dragged picture is decoded for its TIFF form only up to this size.
constexpr long long kMostDecodedPixels = 40'000'000;

}  // namespace

std::optional<platform::PasteboardItem> ClipboardDrag::writer(const ClipboardEntry& entry,
                                                              const ClipboardHistoryStore& store) {
  platform::PasteboardItem item;
  switch (entry.kind) {
    case ClipboardKind::text:
      if (entry.text.empty()) return std::nullopt;
      item.set(std::string(platform::Pasteboard::typeString), entry.text);
      return item;
    case ClipboardKind::image: {
      const auto path = store.imageURL(entry);
      if (!path) return std::nullopt;
      auto bytes = platform::Files::read(*path);
      if (!bytes) return std::nullopt;
      if (auto bitmap = platform::PngCodec::decode(*bytes, 1, kMostDecodedPixels); bitmap && *bitmap) {
        if (auto tiff = platform::TiffCodec::encode(**bitmap)) item.set(std::string(platform::Pasteboard::typeTIFF), std::move(*tiff));
      }
      item.set(std::string(platform::Pasteboard::typePNG), std::move(*bytes));
      item.set(std::string(platform::Pasteboard::typeFileURL), platform::fileURLString(*path));
      return item;
    }
    case ClipboardKind::files:
      if (entry.paths.empty()) return std::nullopt;
      item.set(std::string(platform::Pasteboard::typeFileURL), platform::fileURLString(entry.paths.front()));
      return item;
  }
  return std::nullopt;
}
