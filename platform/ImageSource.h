#pragma once

#include "platform/Image.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Pictures read from files as bounded thumbnails.
namespace ImageSource {

// The PNG file at `path` reduced so that its longer side is at most `maxPixel` pixels (never
// enlarged), with the orientation its EXIF data names applied. The file is decoded row by row
// and each row is folded into the smaller picture at once, so the full picture is never held.
// Scale 1, sRGB. Empty when the file is missing, is no PNG, or breaks off.
ImageRef thumbnail(const std::string& path, int maxPixel);

// The EXIF orientation (1 to 8) in an EXIF block as a PNG carries it (a TIFF header and its
// first directory); 1 when it names none.
int exifOrientation(std::string_view exif);
// The picture turned and mirrored as orientation `orientation` asks, so it shows upright.
ImageRef oriented(const ImageRef& image, int orientation);

}  // namespace ImageSource

}  // namespace platform
