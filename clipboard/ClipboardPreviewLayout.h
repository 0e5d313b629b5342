#pragma once

#include "platform/Geometry.h"

#include <functional>
#include <optional>
#include <string>

struct ClipboardEntry;

// Geometry and texts of the clipboard panel's rows and preview, apart from the views.
namespace ClipboardPreviewLayout {

// Row cell metrics (points).
constexpr double kLeftPad = 12;
constexpr double kPinW = 16;
constexpr double kGap = 6;
constexpr double kRightPad = 12;
constexpr double kThumbW = 34;
constexpr double kImageHeight = 22;
constexpr std::size_t kPreviewCharacters = 90;

// The preview box and its bounds.
constexpr platform::Size kTextPreview{380, 300};
constexpr platform::Size kPictureBound{320, 340};
constexpr platform::Size kMissingPicture{256, 218};

// The one-line text of a row: "Image" (with " · " and the size text when known), the file
// list's label, or the text with line feeds and tabs as spaces, trimmed of blanks that do not
// break a line, and cut to 90 characters followed by "…".
std::string rowText(const ClipboardEntry& entry);
// How wide a row draws an image of `size`: 22 points high, as wide as its proportions ask, at
// most 34; a height of 1 point or less counts the width alone.
double rowImageWidth(platform::Size size);
// Where a row's text starts: after the thumbnail column when it has an image.
double textStart(bool hasImage);
// The size a picture takes to fit `bound`, never enlarged: floor of the scaled sides.
platform::Size scaledToFit(platform::Size size, platform::Size bound);
// The preview's size for a file list of `paths` paths.
double filesPreviewHeight(std::size_t paths);
// The preview's content size for the entry; `picture` is the scaled picture's size when one shows.
platform::Size previewSize(const ClipboardEntry& entry, std::optional<platform::Size> picture);
// `text` cut to `maxWidth` by whole characters with "…" added, as measured by `width`; the text
// itself when it fits, "" for no room.
std::string truncate(const std::string& text, double maxWidth, const std::function<double(const std::string&)>& width);

}  // namespace ClipboardPreviewLayout

// The strip between the preview popover `a` and the table `b` (screen rectangles, y up): the
// horizontal gap between them over the height they share. None when either is empty, they meet
// or overlap horizontally, or they share no height.
std::optional<platform::Rect> previewKeepZoneBridge(const platform::Rect& a, const platform::Rect& b);
