#pragma once

#include "clipboard/ClipboardKind.h"
#include "platform/Time.h"
#include "platform/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One clipboard history entry: a copied text, picture or file list, or a snippet. Text
// entries and snippets hold `text`; pictures hold the image fields; file lists hold `paths`.
struct ClipboardEntry {
  platform::Uuid id;
  ClipboardKind kind = ClipboardKind::text;
  std::string text;
  platform::Date copiedAt = 0;       // the last copy of this content, or when it became a snippet
  platform::Date firstCopiedAt = 0;  // when the entry was made
  bool pinned = false;
  bool isSnippet = false;
  std::int64_t numberOfCopies = 1;
  std::optional<std::string> imageFileName;   // inside clipboard_images
  std::optional<std::string> imageHash;       // SHA-256, 64 lower-case hex digits
  std::optional<std::string> imagePixelSize;  // "1280×800"
  std::vector<std::string> paths;             // in the order first copied
  std::optional<std::string> keyword;
  std::optional<std::string> sourceBundleID;

  // One path: its last component; otherwise "N files".
  std::string filesLabel() const;
  // Neither pinned nor a snippet: the caps and clearing apply to it.
  bool isOrdinary() const { return !pinned && !isSnippet; }

  friend bool operator==(const ClipboardEntry&, const ClipboardEntry&) = default;
};
