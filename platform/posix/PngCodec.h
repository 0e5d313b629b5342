#pragma once

#include "platform/Image.h"

#include <expected>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

namespace platform {

struct PngError {
  std::string message;
};

// PNG files through libpng. A PNG holds straight alpha; pictures here are premultiplied,
// so both directions convert, and a premultiplied sRGB picture survives the round trip exactly.
// Files carry no profile and read as sRGB; a picture of another space is written converted.
namespace PngCodec {
[[nodiscard]] std::expected<std::string, PngError> encode(const Image& image);
// Decoded pictures are sRGB-tagged; `scale` is the pixels per point the caller means.
[[nodiscard]] std::expected<ImageRef, PngError> decode(std::string_view bytes, double scale = 1);
// The same, refusing from the header alone a picture of more than `maxPixels` pixels, so a file
// from outside cannot make us allocate more than the caller allows.
[[nodiscard]] std::expected<ImageRef, PngError> decode(std::string_view bytes, double scale, long long maxPixels);
// Reads every row of the picture through a one-row buffer, so a broken stream is found without
// the whole bitmap ever being held; answers the width and height. Refuses from the header alone
// a picture of more than `maxPixels` pixels.
[[nodiscard]] std::expected<std::pair<int, int>, PngError> readThrough(std::string_view bytes, long long maxPixels);
// Encodes and writes atomically with `mode`.
[[nodiscard]] std::expected<void, PngError> write(const Image& image, const std::string& path, mode_t mode);
[[nodiscard]] std::expected<ImageRef, PngError> read(const std::string& path, double scale = 1);
}  // namespace PngCodec

}  // namespace platform
