#include "platform/posix/PngCodec.h"

#include "platform/Files.h"

#include <cstring>
#include <png.h>
#include <vector>

namespace platform {
namespace {

// Frees libpng's state on every path out.
class PngImage {
 public:
  PngImage() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* get() { return &image_; }
  std::string message() const { return image_.message[0] ? image_.message : "unknown libpng failure"; }

 private:
  png_image image_;
};

std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  if (a == 0) return 0;
  const unsigned value = (static_cast<unsigned>(c) * 255 + a / 2) / a;
  return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// Larger than any screen; also cairo's largest surface side. A hostile header must not make
// us allocate gigabytes.
constexpr long long kLargestSide = 32767;
constexpr long long kLargestArea = 1LL << 27;

bool isSupportedSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide && width * height <= kLargestArea;
}

}  // namespace

std::expected<std::string, PngError> PngCodec::encode(const Image& image) {
  if (image.isEmpty()) return std::unexpected(PngError{"an empty picture cannot be a PNG"});
  if (!isSupportedSize(image.width(), image.height())) return std::unexpected(PngError{"picture too large"});
  std::vector<std::uint8_t> straight(image.bytesPerRow() * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* in = image.row(y);
    std::uint8_t* out = straight.data() + image.bytesPerRow() * static_cast<std::size_t>(y);
    for (int x = 0; x < image.width(); ++x, in += 4, out += 4) {
      const std::uint8_t a = in[3];
      out[0] = unpremultiply(in[0], a);
      out[1] = unpremultiply(in[1], a);
      out[2] = unpremultiply(in[2], a);
      out[3] = a;
    }
  }
  PngImage png;
  png.get()->width = static_cast<png_uint_32>(image.width());
  png.get()->height = static_cast<png_uint_32>(image.height());
  png.get()->format = PNG_FORMAT_BGRA;
  // Snapshots and diagnostics pictures are written often and read rarely.
  png.get()->flags = PNG_IMAGE_FLAG_FAST;
  const auto stride = static_cast<png_int_32>(image.width() * 4);
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(png.get(), nullptr, &size, 0, straight.data(), stride, nullptr)) {
    return std::unexpected(PngError{png.message()});
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(png.get(), bytes.data(), &size, 0, straight.data(), stride, nullptr)) {
    return std::unexpected(PngError{png.message()});
  }
  bytes.resize(size);
  return bytes;
}

std::expected<ImageRef, PngError> PngCodec::decode(std::string_view bytes, double scale) {
  return decode(bytes, scale, kLargestArea);
}

std::expected<ImageRef, PngError> PngCodec::decode(std::string_view bytes, double scale, long long maxPixels) {
  PngImage png;
  if (!png_image_begin_read_from_memory(png.get(), bytes.data(), bytes.size())) {
    return std::unexpected(PngError{png.message()});
  }
  const long long width = png.get()->width;
  const long long height = png.get()->height;
  if (!isSupportedSize(width, height) || width * height > maxPixels) {
    return std::unexpected(PngError{"unsupported picture size"});
  }
  png.get()->format = PNG_FORMAT_BGRA;
  auto image = Image::make(static_cast<int>(png.get()->width), static_cast<int>(png.get()->height), scale);
  const auto stride = static_cast<png_int_32>(image->bytesPerRow());
  if (!png_image_finish_read(png.get(), nullptr, image->mutableData(), stride, nullptr)) {
    return std::unexpected(PngError{png.message()});
  }
  for (int y = 0; y < image->height(); ++y) {
    std::uint8_t* p = image->mutableRow(y);
    for (int x = 0; x < image->width(); ++x, p += 4) {
      const Pixel premultiplied = Image::premultiplied(p[2], p[1], p[0], p[3]);
      p[0] = premultiplied.b;
      p[1] = premultiplied.g;
      p[2] = premultiplied.r;
    }
  }
  return ImageRef(std::move(image));
}

std::expected<void, PngError> PngCodec::write(const Image& image, const std::string& path, mode_t mode) {
  auto bytes = encode(image);
  if (!bytes) return std::unexpected(bytes.error());
  if (auto written = Files::writeAtomically(path, *bytes, mode); !written) {
    return std::unexpected(PngError{written.error().message});
  }
  return {};
}

std::expected<ImageRef, PngError> PngCodec::read(const std::string& path, double scale) {
  auto bytes = Files::read(path);
  if (!bytes) return std::unexpected(PngError{bytes.error().message});
  return decode(*bytes, scale);
}

}  // namespace platform
