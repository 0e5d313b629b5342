#pragma once

#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardEntrySummary.h"

#include <optional>
#include <string>
#include <string_view>

// The one-line forms in which entries leave the clipboard feature.
namespace ClipboardSummaryLogic {
// Line feeds and tabs as spaces, trimmed of spaces and tabs, cut past 64 characters to 64 and "…".
std::string textPreview(std::string_view text);
// Texts as above; pictures "Image" and " · W×H" when sized; file lists their label.
std::string preview(const ClipboardEntry& entry);
// `imagePath` is where the store keeps the entry's picture, if anywhere.
ClipboardEntrySummary summary(const ClipboardEntry& entry, std::optional<std::string> imagePath);
}  // namespace ClipboardSummaryLogic
