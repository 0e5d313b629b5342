#pragma once

#include "platform/Image.h"

#include <expected>
#include <string>
#include <string_view>

namespace platform {

struct TiffError {
  std::string message;
};

// TIFF pictures through libtiff, in memory. Decoding reads any layout libtiff knows into a
// premultiplied picture; encoding writes 8-bit RGBA with associated alpha.
namespace TiffCodec {
[[nodiscard]] std::expected<std::string, TiffError> encode(const Image& image);
// Refuses from the header alone a picture of more than `maxPixels` pixels, so bytes from
// outside cannot make us allocate more than the caller allows.
[[nodiscard]] std::expected<ImageRef, TiffError> decode(std::string_view bytes, long long maxPixels);
}  // namespace TiffCodec

}  // namespace platform
