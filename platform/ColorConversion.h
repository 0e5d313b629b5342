#pragma once

#include "platform/Image.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// Colour management between the spaces a picture carries, as the system does when a picture is
// drawn into a context of another space. A picture without a space is taken as it stands, in the
// space of whatever it is drawn into. Conversion keeps the colorimetry (relative intent); colours
// outside the target's gamut are clipped to it.
namespace ColorConversion {

// Whether drawing pixels of `from` into a context of `to` changes them.
bool converts(ColorSpace from, ColorSpace to);

// `count` premultiplied BGRA pixels of `from` written to `out` as they read in `to`; alpha is
// kept. `out` may be `in`.
void convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count, ColorSpace from, ColorSpace to);
Pixel converted(Pixel pixel, ColorSpace from, ColorSpace to);

// The `part` of the picture (clipped to it) as drawn unscaled into a context of `to`, always a new
// picture tagged with `to` (or with the picture's own space when it has none).
std::shared_ptr<Image> convertedPart(const Image& picture, const PixelRect& part, ColorSpace to);

// The picture as drawn unscaled into a context of `to`: the picture itself when nothing changes,
// otherwise a converted copy tagged with `to`. Null stays null.
ImageRef inSpace(const ImageRef& picture, ColorSpace to);

}  // namespace ColorConversion

}  // namespace platform
