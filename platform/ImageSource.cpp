#include "platform/ImageSource.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {
namespace {

// Beyond this a declared size is a damaged or hostile header, not a picture.
constexpr long long kLargestSide = 1 << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Everything the reader touches after setjmp lives here, reached through one pointer.
struct Reader {
  std::unique_ptr<std::FILE, FileCloser> file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  std::vector<png_byte> row;
  // Sums of premultiplied components and the count of source pixels per output pixel.
  std::vector<std::uint32_t> sums;
  std::vector<std::uint32_t> counts;
  std::shared_ptr<Image> out;
  int outRow = 0;
  ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr); }
};

[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void flushRow(Reader& reader) {
  Image& out = *reader.out;
  if (reader.outRow >= out.height()) return;
  std::uint8_t* dest = out.mutableRow(reader.outRow);
  for (int x = 0; x < out.width(); ++x) {
    const std::uint32_t n = std::max<std::uint32_t>(1, reader.counts[static_cast<std::size_t>(x)]);
    const std::uint32_t* sum = &reader.sums[static_cast<std::size_t>(x) * 4];
    // Stored as blue, green, red, alpha.
    dest[x * 4 + 0] = static_cast<std::uint8_t>((sum[2] + n / 2) / n);
    dest[x * 4 + 1] = static_cast<std::uint8_t>((sum[1] + n / 2) / n);
    dest[x * 4 + 2] = static_cast<std::uint8_t>((sum[0] + n / 2) / n);
    dest[x * 4 + 3] = static_cast<std::uint8_t>((sum[3] + n / 2) / n);
  }
  std::fill(reader.sums.begin(), reader.sums.end(), 0u);
  std::fill(reader.counts.begin(), reader.counts.end(), 0u);
}

// Folds one decoded RGBA row (straight alpha) into the output row `target`.
void foldRow(Reader& reader, const png_byte* rgba, int sourceWidth, int target) {
  if (target != reader.outRow) {
    flushRow(reader);
    reader.outRow = target;
  }
  const int outWidth = reader.out->width();
  for (int x = 0; x < sourceWidth; ++x) {
    const auto column = static_cast<std::size_t>(static_cast<long long>(x) * outWidth / sourceWidth);
    const png_byte* pixel = rgba + x * 4;
    const std::uint32_t a = pixel[3];
    std::uint32_t* sum = &reader.sums[column * 4];
    sum[0] += (pixel[0] * a + 127) / 255;
    sum[1] += (pixel[1] * a + 127) / 255;
    sum[2] += (pixel[2] * a + 127) / 255;
    sum[3] += a;
    ++reader.counts[column];
  }
}

int orientationOf(png_structp png, png_infop info) {
#ifdef PNG_eXIf_SUPPORTED
  png_uint_32 length = 0;
  png_bytep exif = nullptr;
  if (info && png_get_eXIf_1(png, info, &length, &exif) != 0 && exif && length > 0) {
    return ImageSource::exifOrientation(std::string_view(reinterpret_cast<const char*>(exif), length));
  }
#else
  (void)png;
  (void)info;
#endif
  return 1;
}

}  // namespace

int ImageSource::exifOrientation(std::string_view exif) {
  if (exif.size() < 8) return 1;
  const bool little = exif[0] == 'I' && exif[1] == 'I';
  const bool big = exif[0] == 'M' && exif[1] == 'M';
  if (!little && !big) return 1;
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<std::uint8_t>(exif[at]);
    const auto b = static_cast<std::uint8_t>(exif[at + 1]);
    return little ? (a | (b << 8)) : ((a << 8) | b);
  };
  const auto u32 = [&](std::size_t at) -> std::uint32_t { return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2)); };
  const std::uint32_t directory = u32(4);
  if (directory > exif.size() || exif.size() - directory < 2) return 1;
  const std::uint32_t entries = u16(directory);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t at = directory + 2 + static_cast<std::size_t>(i) * 12;
    if (at + 12 > exif.size()) return 1;
    if (u16(at) != 0x0112) continue;
    const std::uint32_t value = u16(at + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

ImageRef ImageSource::oriented(const ImageRef& image, int orientation) {
  if (!image || orientation <= 1 || orientation > 8) return image;
  const int w = image->width();
  const int h = image->height();
  const bool swaps = orientation >= 5;
  auto out = Image::make(swaps ? h : w, swaps ? w : h, image->scale(), image->colorSpace());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int dx = x;
      int dy = y;
      switch (orientation) {
        case 2: dx = w - 1 - x; break;                   // mirrored
        case 3: dx = w - 1 - x; dy = h - 1 - y; break;   // upside down
        case 4: dy = h - 1 - y; break;                   // mirrored upside down
        case 5: dx = y; dy = x; break;                   // transposed
        case 6: dx = h - 1 - y; dy = x; break;           // turned right
        case 7: dx = h - 1 - y; dy = w - 1 - x; break;   // transversed
        case 8: dx = y; dy = w - 1 - x; break;           // turned left
        default: break;
      }
      out->setPixel(dx, dy, image->pixel(x, y));
    }
  }
  return out;
}

ImageRef ImageSource::thumbnail(const std::string& path, int maxPixel) {
  if (maxPixel < 1) return nullptr;
  const auto reader = std::make_unique<Reader>();
  reader->file.reset(std::fopen(path.c_str(), "rb"));
  if (!reader->file) return nullptr;
  reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
  if (!reader->png) return nullptr;
  reader->info = png_create_info_struct(reader->png);
  reader->endInfo = png_create_info_struct(reader->png);
  if (!reader->info || !reader->endInfo) return nullptr;
  if (setjmp(png_jmpbuf(reader->png))) return nullptr;
  png_init_io(reader->png, reader->file.get());
  png_read_info(reader->png, reader->info);
  const png_uint_32 width = png_get_image_width(reader->png, reader->info);
  const png_uint_32 height = png_get_image_height(reader->png, reader->info);
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return nullptr;

  // Every colour type and depth becomes 8-bit RGBA.
  png_set_expand(reader->png);
  png_set_strip_16(reader->png);
  png_set_gray_to_rgb(reader->png);
  png_set_add_alpha(reader->png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(reader->png);
  png_read_update_info(reader->png, reader->info);
  reader->row.resize(png_get_rowbytes(reader->png, reader->info));

  const double factor = std::min(1.0, static_cast<double>(maxPixel) / std::max(width, height));
  const int outWidth = std::max(1, static_cast<int>(std::lround(width * factor)));
  const int outHeight = std::max(1, static_cast<int>(std::lround(height * factor)));
  reader->out = Image::make(outWidth, outHeight);
  reader->sums.assign(static_cast<std::size_t>(outWidth) * 4, 0u);
  reader->counts.assign(static_cast<std::size_t>(outWidth), 0u);

  const auto sourceWidth = static_cast<int>(width);
  const auto sourceHeight = static_cast<long long>(height);
  // An interlaced file fills rows over several passes; only its last pass gives whole rows
  // (the odd ones), and each of those stands in for the even row above it as well (and for a
  // last even row below it). A one-row interlaced file has no such row.
  const bool interlaced = passes > 1;
  if (interlaced && height < 2) return nullptr;
  const auto target = [&](png_uint_32 y) { return static_cast<int>(y * outHeight / sourceHeight); };
  for (int pass = 0; pass < passes; ++pass) {
    const bool folding = pass == passes - 1;
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(reader->png, reader->row.data(), nullptr);
      if (!folding) continue;
      if (!interlaced) {
        foldRow(*reader, reader->row.data(), sourceWidth, target(y));
        continue;
      }
      if (y % 2 == 0) continue;
      foldRow(*reader, reader->row.data(), sourceWidth, target(y - 1));
      foldRow(*reader, reader->row.data(), sourceWidth, target(y));
      if (y + 2 == height) foldRow(*reader, reader->row.data(), sourceWidth, target(y + 1));
    }
  }
  flushRow(*reader);
  png_read_end(reader->png, reader->endInfo);
  int orientation = orientationOf(reader->png, reader->info);
  if (orientation == 1) orientation = orientationOf(reader->png, reader->endInfo);
  return oriented(reader->out, orientation);
}

}  // namespace platform
