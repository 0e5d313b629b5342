#pragma once

#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardEntrySummary.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one-line forms in which entries leave the clipboard feature.
namespace ClipboardSummaryLogic {
// How many characters a summary's preview shows.
inline constexpr std::size_t kSummaryCharacters = 64;
// Line feeds and tabs as spaces, trimmed of spaces and tabs (the space separators included),
// cut past `characters` characters to that many and "…".
std::string textPreview(std::string_view text, std::size_t characters = kSummaryCharacters);
// Texts as above; pictures "Image" and " · W×H" when sized; file lists their label.
std::string preview(const ClipboardEntry& entry);
// `imagePath` is where the store keeps the entry's picture, if anywhere.
ClipboardEntrySummary summary(const ClipboardEntry& entry, std::optional<std::string> imagePath);
}  // namespace ClipboardSummaryLogic
