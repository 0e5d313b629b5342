#pragma once

#include "clipboard/ClipboardKind.h"
#include "platform/Uuid.h"

#include <optional>
#include <string>

// A read-only view of one clipboard history entry, as quick search receives it.
struct ClipboardEntrySummary {
  platform::Uuid id;
  std::string preview;  // one line, at most 64 characters and "…"
  ClipboardKind kind = ClipboardKind::text;
  std::optional<std::string> firstPath;       // file lists: the first path
  std::optional<std::string> imagePath;       // pictures: the picture file
  std::optional<std::string> sourceBundleID;  // texts only

  friend bool operator==(const ClipboardEntrySummary&, const ClipboardEntrySummary&) = default;
};
