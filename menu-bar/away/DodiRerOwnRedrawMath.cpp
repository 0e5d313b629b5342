/*
 * Finds an old drawing in a photo by comparing it at each candidate place, then builds a copy of
 * the photo with the icon's stretch closed up or widened and a new drawing laid over it. The
 * search, the edit and the conversion to a platform image all begin with wellFormed, because the
 * offsets from `at` are used without a further bounds check. Nothing is kept between calls.
 */
#include "menu-bar/away/DodiRerOwnRedrawMath.h"

#include <algorithm>
#include <cstdlib>

namespace DodiRerOwnRedrawMath {

namespace {

std::size_t at(int width, int x, int y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
}

}  // namespace

bool wellFormed(const Pixels& p) {
  // The sides are tested first, so a negative one never reaches the casts to size_t.
  return p.width >= 1 && p.height >= 1 &&
         p.rgba.size() == static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4;
}

std::optional<Found> findOld(const Pixels& photo, const Pixels& old, int expectedX, int reach) {
  if (!wellFormed(photo) || !wellFormed(old) || old.width > photo.width || old.height > photo.height) {
    return std::nullopt;
  }
  std::optional<Found> best;
  for (int y = 0; y <= photo.height - old.height; ++y) {
    for (int x = expectedX - reach; x <= expectedX + reach; ++x) {
      // A position where the drawing would stick out of the photo is passed over, so near an edge
      // fewer than 2 * reach + 1 columns are tried.
      if (x < 0 || x + old.width > photo.width) continue;
      long long sum = 0;
      long long compared = 0;
      for (int oy = 0; oy < old.height; ++oy) {
        for (int ox = 0; ox < old.width; ++ox) {
          const std::uint8_t* a = &old.rgba[at(old.width, ox, oy)];
          const std::uint8_t* b = &photo.rgba[at(photo.width, x + ox, y + oy)];
          if (a[3] == 0 && b[3] < 2) continue;
          int largest = 0;
          for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(int{a[c]} - int{b[c]}));
          sum += largest;
          ++compared;
        }
      }
      // With every pixel skipped there is no mean, and the division below would be by zero.
      if (compared == 0) continue;
      const double score = static_cast<double>(sum) / static_cast<double>(compared);
      if (!best || score < best->score) best = Found{x, y, score};
    }
  }
  return best;
}

std::vector<std::uint8_t> edited(const Pixels& photo, const Splice& splice, const Pixels& now) {
  if (!wellFormed(photo) || !wellFormed(now)) return {};
  std::vector<std::uint8_t> out(photo.rgba.size());
  const std::uint8_t* bar = photo.rgba.data();
  for (int y = 0; y < photo.height; ++y) {
    for (int x = 0; x < photo.width; ++x) {
      const std::uint8_t* from = bar;
      if (x >= splice.itemRight) {
        from = &photo.rgba[at(photo.width, x, y)];
      } else if (x < splice.newLeft && x - splice.shift >= 0 && x - splice.shift < splice.itemLeft &&
                 x - splice.shift < photo.width) {
        from = &photo.rgba[at(photo.width, x - splice.shift, y)];
      }
      std::copy_n(from, 4, &out[at(photo.width, x, y)]);
    }
  }
  for (int y = 0; y < now.height; ++y) {
    const int ty = splice.nowY + y;
    if (ty < 0 || ty >= photo.height) continue;
    for (int x = 0; x < now.width; ++x) {
      const int tx = splice.nowX + x;
      if (tx < 0 || tx >= photo.width) continue;
      const std::uint8_t* src = &now.rgba[at(now.width, x, y)];
      std::uint8_t* dst = &out[at(photo.width, tx, ty)];
      const int keep = 255 - src[3];
      // Source-over on premultiplied bytes: 100 at alpha 128 over 200 gives 100 + 200 * 127 / 255
      // = 199. The cap matters where a channel is larger than its alpha.
      for (int c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>(std::min(255, src[c] + dst[c] * keep / 255));
    }
  }
  return out;
}

platform::ImageRef image(const Pixels& p, double scale, platform::ColorSpace space) {
  if (!wellFormed(p)) return nullptr;
  auto made = platform::Image::make(p.width, p.height, scale, space);
  std::uint8_t* bytes = made->mutableData();
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
    // Stored blue, green, red, alpha.
    bytes[i] = p.rgba[i + 2];
    bytes[i + 1] = p.rgba[i + 1];
    bytes[i + 2] = p.rgba[i];
    bytes[i + 3] = p.rgba[i + 3];
  }
  return made;
}

}  // namespace DodiRerOwnRedrawMath
