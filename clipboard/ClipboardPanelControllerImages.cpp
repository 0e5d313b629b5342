// The row and preview images of the clipboard panel and their cache.

#include "clipboard/ClipboardHistoryStore.h"
#include "clipboard/ClipboardPanelController.h"
#include "platform/Appearance.h"
#include "platform/ImageSource.h"
#include "platform/Workspace.h"
#include "search/QuickSearchAppIcon.h"
#include "search/QuickSearchColoredSymbol.h"

#include <set>

namespace {

constexpr int kThumbnailPixels = 720;

}  // namespace

platform::ImageRef ClipboardPanelController::downsampledThumbnail(const std::string& path, int maxPixel) {
  return platform::ImageSource::thumbnail(path, maxPixel);
}

platform::ImageRef ClipboardPanelController::image(const ClipboardEntry& entry) {
  switch (entry.kind) {
    case ClipboardKind::text: {
      if (entry.sourceBundleID) {
        const std::string key = "app:" + *entry.sourceBundleID;
        if (auto cached = thumbCache.find(key)) return cached;
        if (auto icon = quickSearchAppIcon(*entry.sourceBundleID)) {
          thumbCache.insert(key, icon);
          return icon;
        }
      }
      const bool isLink = entry.text.starts_with("http://") || entry.text.starts_with("https://");
      const std::string key = isLink ? "textglyph:url" : "textglyph:doc";
      if (auto cached = thumbCache.find(key)) return cached;
      // The system blue is taken in whatever appearance the glyph is drawn in.
      auto glyph = quickSearchColoredSymbol(isLink ? "link" : "doc.text", platform::NamedColor::systemBlue, "doc.fill");
      thumbCache.insert(key, glyph);
      return glyph;
    }
    case ClipboardKind::image: {
      if (!entry.imageFileName) return nullptr;
      if (auto cached = thumbCache.find(*entry.imageFileName)) return cached;
      const auto path = store.imageURL(entry);
      if (!path) return nullptr;
      auto thumbnail = downsampledThumbnail(*path, kThumbnailPixels);
      if (thumbnail) thumbCache.insert(*entry.imageFileName, thumbnail);
      return thumbnail;
    }
    case ClipboardKind::files: {
      const std::string path = entry.paths.empty() ? std::string() : entry.paths.front();
      const std::string key = "file:" + path;
      if (auto cached = thumbCache.find(key)) return cached;
      auto icon = platform::Workspace::iconForFile(path);
      thumbCache.insert(key, icon);
      return icon;
    }
  }
  return nullptr;
}

void ClipboardPanelController::forgetVanishedPictures() {
  std::set<std::string> kept;
  for (const ClipboardEntry& entry : store.entries()) {
    if (entry.imageFileName) kept.insert(*entry.imageFileName);
  }
  thumbCache.retainPictures(kept);
}
