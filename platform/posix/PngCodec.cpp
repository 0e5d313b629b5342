/*
 * Converts pictures between premultiplied BGRA rows in memory and PNG bytes with straight alpha.
 * encode and decode use libpng's simplified interface on whole buffers, and write and read add the
 * file access around them. readThrough instead uses the row interface, where an error jumps back
 * to its setjmp and the state lives in a RowReader on the heap. When reading, the size from the
 * header is checked before memory for pixels is allocated.
 */
#include "platform/posix/PngCodec.h"

#include "platform/ColorConversion.h"
#include "platform/Files.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

namespace platform {
namespace {

// Frees libpng's state on every path out.
class PngImage {
 public:
  PngImage() {
    // libpng expects a zeroed structure with its version set before the first call; the zeroed
    // state pointer also lets the destructor run when no call was made.
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  // A copy would share libpng's state pointer, and both destructors would free it.
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* get() { return &image_; }
  std::string message() const { return image_.message[0] ? image_.message : "unknown libpng failure"; }

 private:
  png_image image_;
};

std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 = 128. A colour
  // above its alpha, which proper premultiplied data does not have, would pass 255 and is capped.
  const unsigned value = (static_cast<unsigned>(c) * 255 + a / 2) / a;
  return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// Larger than any screen; also cairo's largest surface side. A hostile header must not make
// us allocate gigabytes.
constexpr long long kLargestSide = 32767;
// 134,217,728 pixels, or 512 MiB at four bytes each. A picture of full width 32767 may thus be
// 4096 rows high, but not 4097.
constexpr long long kLargestArea = 1LL << 27;

bool isSupportedSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide && width * height <= kLargestArea;
}

}  // namespace

std::expected<std::string, PngError> PngCodec::encode(const Image& picture) {
  if (picture.isEmpty()) return std::unexpected(PngError{"an empty picture cannot be a PNG"});
  if (!isSupportedSize(picture.width(), picture.height())) return std::unexpected(PngError{"picture too large"});
  // The file carries no profile and reads as sRGB, so a picture of another space is written
  // as it looks.
  std::shared_ptr<Image> inSrgb;
  if (ColorConversion::converts(picture.colorSpace(), ColorSpace::sRGB)) {
    inSrgb = ColorConversion::convertedPart(picture, PixelRect{0, 0, picture.width(), picture.height()}, ColorSpace::sRGB);
  }
  // Refers to the converted copy, kept alive by inSrgb until the function returns, or to the
  // caller's picture.
  const Image& image = inSrgb ? *inSrgb : picture;
  std::vector<std::uint8_t> straight(image.bytesPerRow() * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* in = image.row(y);
    std::uint8_t* out = straight.data() + image.bytesPerRow() * static_cast<std::size_t>(y);
    for (int x = 0; x < image.width(); ++x, in += 4, out += 4) {
      // Pixels are stored blue, green, red, alpha, matching PNG_FORMAT_BGRA below, and alpha is
      // copied unchanged.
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
  // With no buffer given, this call finds just the size needed; the second one writes the bytes.
  if (!png_image_write_to_memory(png.get(), nullptr, &size, 0, straight.data(), stride, nullptr)) {
    return std::unexpected(PngError{png.message()});
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(png.get(), bytes.data(), &size, 0, straight.data(), stride, nullptr)) {
    return std::unexpected(PngError{png.message()});
  }
  // The second call sets `size` to what it really wrote, so any excess is cut off.
  bytes.resize(size);
  return bytes;
}

namespace {

// What the row-by-row reader keeps; reached through one pointer, so nothing that changes after
// setjmp lives in a local of the function that longjmp returns to.
struct RowReader {
  std::string_view bytes;
  std::size_t offset = 0;
  std::vector<png_byte> row;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Also runs after an early return: libpng accepts a null `png`, and a null `info` is passed as
  // no pointer at all.
  ~RowReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<RowReader*>(png_get_io_ptr(png));
  // `offset` never passes the size, so the subtraction cannot wrap. png_error does not return, so
  // nothing is copied from beyond the end.
  if (length > reader->bytes.size() - reader->offset) png_error(png, "truncated");
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
}

// libpng requires that an error handler not return. The message is dropped, and the jump lands in
// readThrough, which answers with one fixed text.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

std::expected<std::pair<int, int>, PngError> PngCodec::readThrough(std::string_view bytes, long long maxPixels) {
  const auto reader = std::make_unique<RowReader>();
  reader->bytes = bytes;
  reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
  if (!reader->png) return std::unexpected(PngError{"cannot start libpng"});
  reader->info = png_create_info_struct(reader->png);
  if (!reader->info) return std::unexpected(PngError{"cannot start libpng"});
  // Set before the first call that reads, so that errors from there on arrive here. `reader` is
  // still in scope after the jump, and returning frees libpng's state.
  if (setjmp(png_jmpbuf(reader->png))) return std::unexpected(PngError{"not a readable PNG"});
  png_set_read_fn(reader->png, reader.get(), readFromMemory);
  png_read_info(reader->png, reader->info);
  const png_uint_32 width = png_get_image_width(reader->png, reader->info);
  const png_uint_32 height = png_get_image_height(reader->png, reader->info);
  // The product is taken in 64 bits. Just the caller's limit applies here, not kLargestSide or
  // kLargestArea.
  if (width == 0 || height == 0 || static_cast<long long>(width) * height > maxPixels) {
    return std::unexpected(PngError{"picture too large"});
  }
  // Gives 7 for an interlaced picture and 1 otherwise. It has to come before png_read_update_info,
  // which settles the row size used for the buffer.
  const int passes = png_set_interlace_handling(reader->png);
  png_read_update_info(reader->png, reader->info);
  reader->row.resize(png_get_rowbytes(reader->png, reader->info));
  for (int pass = 0; pass < passes; ++pass) {
    // Rows overwrite one another in the buffer, since what counts is that libpng can decode them.
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(reader->png, reader->row.data(), nullptr);
  }
  // Reads on to the closing chunk, so a file cut off after its last row still fails.
  png_read_end(reader->png, nullptr);
  return std::pair<int, int>(static_cast<int>(width), static_cast<int>(height));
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
  // Checked before Image::make, so a header claiming a huge picture costs no pixel memory.
  if (!isSupportedSize(width, height) || width * height > maxPixels) {
    return std::unexpected(PngError{"unsupported picture size"});
  }
  // Set between the two libpng calls: the second converts any PNG colour type to this layout.
  png.get()->format = PNG_FORMAT_BGRA;
  auto image = Image::make(static_cast<int>(png.get()->width), static_cast<int>(png.get()->height), scale);
  const auto stride = static_cast<png_int_32>(image->bytesPerRow());
  if (!png_image_finish_read(png.get(), nullptr, image->mutableData(), stride, nullptr)) {
    return std::unexpected(PngError{png.message()});
  }
  for (int y = 0; y < image->height(); ++y) {
    std::uint8_t* p = image->mutableRow(y);
    for (int x = 0; x < image->width(); ++x, p += 4) {
      // The arguments go in as red, green, blue, alpha, while the bytes lie in BGRA order. Alpha
      // itself needs no change.
      const Pixel premultiplied = Image::premultiplied(p[2], p[1], p[0], p[3]);
      p[0] = premultiplied.b;
      p[1] = premultiplied.g;
      p[2] = premultiplied.r;
    }
  }
  return ImageRef(std::move(image));
}

std::expected<void, PngError> PngCodec::write(const Image& image, const std::string& path, mode_t mode) {
  // Encoding comes first, so a picture that cannot be encoded leaves the file at `path` untouched.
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
