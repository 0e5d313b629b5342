#include "platform/Image.h"

#include "platform/ColorConversion.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Pixel stores of strip-sized pictures and larger are kept for reuse: a capture makes three
// such pictures at a time, and pages the allocator gave back to the system would otherwise
// have to be faulted in one by one for every new picture.
class PixelStoreShelf {
 public:
  static constexpr std::size_t kSmallestKept = 256 * 1024;
  // Whole-display pictures are rare; holding on to one would only cost memory.
  static constexpr std::size_t kLargestKept = 8 * 1024 * 1024;
  static constexpr std::size_t kMostKept = 8;
  static constexpr std::size_t kMostKeptBytes = 24 * 1024 * 1024;

  static PixelStoreShelf& shared() {
    static auto* shelf = new PixelStoreShelf();  // outlives pictures freed during exit
    return *shelf;
  }

  // `bytes` long; zeroed when asked, otherwise with whatever the reused store held.
  std::vector<std::uint8_t> take(std::size_t bytes, bool zeroed) {
    std::vector<std::uint8_t> store;
    if (bytes >= kSmallestKept) {
      std::lock_guard lock(mutex_);
      // The smallest kept store that fits without wasting more than a quarter.
      auto best = kept_.end();
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        const std::size_t capacity = it->capacity();
        if (capacity < bytes || capacity - bytes > bytes / 4) continue;
        if (best == kept_.end() || capacity < best->capacity()) best = it;
      }
      if (best != kept_.end()) {
        store = std::move(*best);
        keptBytes_ -= store.capacity();
        kept_.erase(best);
      }
    }
    if (store.capacity() == 0) return std::vector<std::uint8_t>(bytes, 0);
    store.resize(bytes);
    if (zeroed) std::memset(store.data(), 0, bytes);
    return store;
  }

  void give(std::vector<std::uint8_t>&& store) {
    const std::size_t capacity = store.capacity();
    if (capacity < kSmallestKept || capacity > kLargestKept) return;
    std::vector<std::uint8_t> dropped;
    {
      std::lock_guard lock(mutex_);
      // The oldest go first; they are freed outside the lock.
      while (!kept_.empty() && (kept_.size() >= kMostKept || keptBytes_ + capacity > kMostKeptBytes)) {
        keptBytes_ -= kept_.front().capacity();
        dropped = std::move(kept_.front());
        kept_.erase(kept_.begin());
      }
      keptBytes_ += capacity;
      kept_.push_back(std::move(store));
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> kept_;
  std::size_t keptBytes_ = 0;
};

std::size_t storeSize(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4; }

// The part of [start, start + length) inside [0, limit), as [first, end).
struct Span {
  long long first = 0;
  long long end = 0;
};
Span clipped(long long start, long long length, long long limit) {
  const long long first = std::clamp(start, 0LL, limit);
  const long long end = std::clamp(start + std::max(length, 0LL), first, limit);
  return Span{first, end};
}

// One pixel, then the filled part copied onto the rest, doubling each time: a few wide copies
// instead of a store per pixel.
void fillRow(std::uint8_t* at, std::size_t count, Pixel pixel) {
  if (count == 0) return;
  std::memcpy(at, &pixel, 4);
  for (std::size_t done = 1; done < count;) {
    const std::size_t step = std::min(done, count - done);
    std::memcpy(at + 4 * done, at, 4 * step);
    done += step;
  }
}

void blendRow(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, to += 4, from += 4) {
    const int keep = 255 - from[3];
    if (keep == 255 && (from[0] | from[1] | from[2]) == 0) continue;  // clear: leaves the pixel as it is
    if (keep == 0) {
      std::memcpy(to, from, 4);
      continue;
    }
    for (int c = 0; c < 4; ++c) to[c] = static_cast<std::uint8_t>(from[c] + (to[c] * keep + 127) / 255);
  }
}

}  // namespace

Image::Image(int width, int height, double scale, ColorSpace colorSpace)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      scale_(std::isfinite(scale) && scale > 0 ? scale : 1),
      colorSpace_(colorSpace),
      bytes_(PixelStoreShelf::shared().take(storeSize(width_, height_), true)) {}

Image::Image(const Image& other)
    : width_(other.width_),
      height_(other.height_),
      scale_(other.scale_),
      colorSpace_(other.colorSpace_),
      bytes_(PixelStoreShelf::shared().take(other.bytes_.size(), false)),
      drawing_(other.drawing_) {
  if (!bytes_.empty()) std::memcpy(bytes_.data(), other.bytes_.data(), bytes_.size());
}

Image& Image::operator=(const Image& other) {
  if (this == &other) return *this;
  Image copy(other);
  *this = std::move(copy);
  return *this;
}

Image::~Image() { PixelStoreShelf::shared().give(std::move(bytes_)); }

Pixel Image::pixel(int x, int y) const {
  if (!contains(x, y)) return Pixel{};
  const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4;
  return Pixel{p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Pixel pixel) {
  if (!contains(x, y)) return;
  std::uint8_t* p = mutableRow(y) + static_cast<std::size_t>(x) * 4;
  p[0] = pixel.b;
  p[1] = pixel.g;
  p[2] = pixel.r;
  p[3] = pixel.a;
}

void Image::fill(Pixel pixel) { fill(PixelRect{0, 0, width_, height_}, pixel); }

void Image::fill(const PixelRect& rect, Pixel pixel) {
  const Span columns = clipped(rect.x, rect.width, width_);
  const Span rows = clipped(rect.y, rect.height, height_);
  if (columns.end == columns.first || rows.end == rows.first) return;
  const auto count = static_cast<std::size_t>(columns.end - columns.first);
  const std::size_t offset = static_cast<std::size_t>(columns.first) * 4;
  std::uint8_t* first = mutableRow(static_cast<int>(rows.first)) + offset;
  fillRow(first, count, pixel);
  for (long long y = rows.first + 1; y < rows.end; ++y) {
    std::memcpy(mutableRow(static_cast<int>(y)) + offset, first, count * 4);
  }
}

void Image::blit(const Image& source, const PixelRect& from, int toX, int toY, BlitMode mode) {
  assert(&source != this);
  // Clip to the source, then move the destination by what was cut off, then clip to this one.
  const Span sourceColumns = clipped(from.x, from.width, source.width_);
  const Span sourceRows = clipped(from.y, from.height, source.height_);
  const long long left = static_cast<long long>(toX) + (sourceColumns.first - from.x);
  const long long top = static_cast<long long>(toY) + (sourceRows.first - from.y);
  const Span columns = clipped(left, sourceColumns.end - sourceColumns.first, width_);
  const Span rows = clipped(top, sourceRows.end - sourceRows.first, height_);
  if (columns.end == columns.first || rows.end == rows.first) return;
  const auto count = static_cast<std::size_t>(columns.end - columns.first);
  const long long sourceX = sourceColumns.first + (columns.first - left);
  const long long sourceY = sourceRows.first + (rows.first - top);
  const bool converting = ColorConversion::converts(source.colorSpace_, colorSpace_);
  std::vector<std::uint8_t> convertedRow(converting && mode == BlitMode::sourceOver ? count * 4 : 0);
  for (long long y = rows.first; y < rows.end; ++y) {
    std::uint8_t* to = mutableRow(static_cast<int>(y)) + static_cast<std::size_t>(columns.first) * 4;
    const std::uint8_t* in = source.row(static_cast<int>(sourceY + (y - rows.first))) + static_cast<std::size_t>(sourceX) * 4;
    if (converting && mode == BlitMode::copy) {
      ColorConversion::convert(in, to, count, source.colorSpace_, colorSpace_);
    } else if (converting) {
      ColorConversion::convert(in, convertedRow.data(), count, source.colorSpace_, colorSpace_);
      blendRow(to, convertedRow.data(), count);
    } else if (mode == BlitMode::copy) {
      std::memcpy(to, in, count * 4);
    } else {
      blendRow(to, in, count);
    }
  }
}

std::shared_ptr<Image> Image::cropped(int x, int y, int width, int height) const {
  const Span columns = clipped(x, width, width_);
  const Span rows = clipped(y, height, height_);
  auto out = make(static_cast<int>(columns.end - columns.first), static_cast<int>(rows.end - rows.first), scale_, colorSpace_);
  out->blit(*this, PixelRect{static_cast<int>(columns.first), static_cast<int>(rows.first), out->width_, out->height_}, 0, 0);
  return out;
}

Pixel Image::premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto times = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
  return Pixel{times(b), times(g), times(r), a};
}

}  // namespace platform
