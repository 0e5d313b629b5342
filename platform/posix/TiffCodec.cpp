/*
 * Converts pictures to and from TIFF bytes by giving libtiff a set of callbacks that work on a
 * string instead of a file. Both directions open a TIFF handle over a MemoryFile, which has to
 * outlive the handle because closing may still call back into it. encode writes row by row, while
 * decode has libtiff build the whole raster first. Each swaps red and blue between libtiff's order
 * and the picture's, and leaves alpha as it is.
 */
#include "platform/posix/TiffCodec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// libtiff reads and writes through these callbacks; the buffer stands in for a file.
struct MemoryFile {
  std::string bytes;
  // May lie past the end after a seek: a read there gives 0 bytes, and a write fills the gap with
  // zeros.
  toff_t position = 0;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto& file = *static_cast<MemoryFile*>(handle);
  if (size <= 0 || file.position >= file.bytes.size()) return 0;
  // A read near the end comes back short: with 10 bytes, position 8 and size 4, count is 2.
  const auto count = std::min<toff_t>(static_cast<toff_t>(size), file.bytes.size() - file.position);
  std::memcpy(buffer, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto& file = *static_cast<MemoryFile*>(handle);
  if (size <= 0) return 0;
  // Overwrites in place and grows the string only past its end, as libtiff seeks back to patch
  // offsets it wrote earlier.
  const auto end = file.position + static_cast<toff_t>(size);
  if (end > file.bytes.size()) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + file.position, buffer, static_cast<std::size_t>(size));
  file.position = end;
  return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto& file = *static_cast<MemoryFile*>(handle);
  switch (whence) {
    case SEEK_SET: file.position = offset; break;
    case SEEK_CUR: file.position += offset; break;
    // toff_t is unsigned, so a negative offset arrives wrapped and the addition wraps back: 100
    // bytes with an offset of -10 give position 90.
    case SEEK_END: file.position = file.bytes.size() + offset; break;
    default: return static_cast<toff_t>(-1);
  }
  return file.position;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
// Returning 0 says that mapping is unavailable, so libtiff goes through readProc.
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

// Bytes from outside may be broken; the codec answers with an error value, never a line on stderr.
void silenceLibrary() {
  // The handlers belong to the whole process, so this also silences any other user of libtiff's
  // default reporting.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle open(MemoryFile& file, const char* mode) {
  silenceLibrary();
  return TiffHandle(TIFFClientOpen("memory", mode, &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                   unmapProc));
}

}  // namespace

std::expected<std::string, TiffError> TiffCodec::encode(const Image& image) {
  if (image.isEmpty()) return std::unexpected(TiffError{"empty picture"});
  MemoryFile file;
  {
    // The handle lives in an inner scope so that TIFFClose has made its last writes before
    // file.bytes is moved out below.
    TiffHandle tiff = open(file, "w");
    if (!tiff) return std::unexpected(TiffError{"cannot start a TIFF"});
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
    // Has to follow the samples per pixel, against which libtiff checks the number of extra
    // samples.
    TIFFSetField(tiff.get(), TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // The default strip height is worked out from the size of a row, so width, samples and bits
    // must be set before this.
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.get(), 0));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
      const std::uint8_t* source = image.row(static_cast<int>(y));
      for (std::uint32_t x = 0; x < width; ++x) {
        // The picture holds blue, green, red, alpha; the file wants red first. 10, 20, 30, 255
        // becomes 30, 20, 10, 255.
        row[x * 4 + 0] = source[x * 4 + 2];
        row[x * 4 + 1] = source[x * 4 + 1];
        row[x * 4 + 2] = source[x * 4 + 0];
        row[x * 4 + 3] = source[x * 4 + 3];
      }
      if (TIFFWriteScanline(tiff.get(), row.data(), y, 0) < 0) return std::unexpected(TiffError{"cannot write a row"});
    }
    // Closing would write the directory too, but could not report a failure.
    if (!TIFFWriteDirectory(tiff.get())) return std::unexpected(TiffError{"cannot finish the TIFF"});
  }
  return std::move(file.bytes);
}

std::expected<ImageRef, TiffError> TiffCodec::decode(std::string_view bytes, long long maxPixels) {
  MemoryFile file{std::string(bytes), 0};
  // The "m" turns off memory mapping in libtiff.
  TiffHandle tiff = open(file, "rm");
  if (!tiff) return std::unexpected(TiffError{"not a TIFF"});
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0) {
    return std::unexpected(TiffError{"no picture size"});
  }
  // Must stay ahead of the raster, which takes 4 bytes a pixel: 4000 by 3000 needs 48000000 bytes,
  // and the picture is allocated on top of that.
  if (static_cast<long long>(width) * static_cast<long long>(height) > maxPixels) {
    return std::unexpected(TiffError{"picture too large"});
  }
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
  // libtiff hands back associated (premultiplied) alpha, rows top-first with this orientation.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    return std::unexpected(TiffError{"cannot read the picture"});
  }
  auto image = Image::make(static_cast<int>(width), static_cast<int>(height));
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* target = image->mutableRow(static_cast<int>(y));
    for (std::uint32_t x = 0; x < width; ++x) {
      // Red sits in the lowest byte and alpha in the highest: 0xFF1E140A is stored as 1E, 14, 0A,
      // FF. The cast keeps the index from wrapping at 32 bits in large pictures.
      const std::uint32_t packed = raster[static_cast<std::size_t>(y) * width + x];
      target[x * 4 + 0] = static_cast<std::uint8_t>(TIFFGetB(packed));
      target[x * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(packed));
      target[x * 4 + 2] = static_cast<std::uint8_t>(TIFFGetR(packed));
      target[x * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(packed));
    }
  }
  return ImageRef(std::move(image));
}

}  // namespace platform
