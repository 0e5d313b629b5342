/*
 * Builds new bar pictures from captured ones: widened, cut, stretched in height, darkened, faded,
 * revealed or moved onto another background. Inputs are left untouched, and a picture that does
 * not qualify gives a null image or none. Work that depends on two bytes alone goes through tables
 * that are filled on first use and kept for the life of the process, while other fades and
 * recolourings are worked out per pixel. Most byte results pass through toByte, so sums may leave
 * 0...255 on the way.
 */
#include "menu-bar/capture/DodiRerBarPicture.h"

#include "platform/ColorConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace DodiRerBarPicture {

using platform::Image;
using platform::ImageRef;
using platform::Pixel;

namespace {

// Rounds halves away from zero and clamps to a byte, as round() and a clamp would, without the
// library call: it runs once per channel of every pixel of a repaint. The fraction left after
// dropping the whole part is exact. NaN gives 0.
std::uint8_t toByte(double value) {
  // Written as a negated test because NaN fails all comparisons: it leaves here and never reaches
  // the cast to int.
  if (!(value >= 0.5)) return 0;
  if (value >= 255) return 255;
  const int whole = static_cast<int>(value);
  return static_cast<std::uint8_t>(whole + (value - whole >= 0.5 ? 1 : 0));
}

int middleRow(int height) { return height - 1 - height / 2; }

// Pixel channels in R, G, B order.
std::array<int, 3> rgb(Pixel p) { return {p.r, p.g, p.b}; }
Pixel opaque(const std::array<double, 3>& c) { return Pixel{toByte(c[2]), toByte(c[1]), toByte(c[0]), 255}; }

std::shared_ptr<Image> blankLike(const Image& like, int width, int height) {
  return Image::make(width, height, like.scale(), like.colorSpace());
}

// Nearest-neighbour stretch of `source` over the whole of `target`, converted into its space.
void drawStretched(const Image& source, Image& target, int top = 0, int rows = -1) {
  if (rows < 0) rows = target.height() - top;
  if (source.isEmpty() || rows <= 0) return;
  if (platform::ColorConversion::converts(source.colorSpace(), target.colorSpace())) {
    // Colours are converted before the stretch. The copy is already in the target's space, so the
    // inner call goes straight on to the drawing.
    const auto converted = platform::ColorConversion::convertedPart(
        source, platform::PixelRect{0, 0, source.width(), source.height()}, target.colorSpace());
    drawStretched(*converted, target, top, rows);
    return;
  }
  if (source.width() == target.width() && source.height() == rows) {
    // Nothing to stretch: every pixel lands where it is.
    target.blit(source, platform::PixelRect{0, 0, source.width(), rows}, 0, top);
    return;
  }
  // The source column of every target column, worked out once for all rows.
  std::vector<std::size_t> fromColumn(static_cast<std::size_t>(target.width()));
  for (int x = 0; x < target.width(); ++x) {
    // The product is divided last and rounds down: from 16 columns to 40, target columns 0 to 2
    // read column 0 and column 39 reads column 15. The factor 4 turns the column into a byte
    // offset.
    fromColumn[static_cast<std::size_t>(x)] =
        static_cast<std::size_t>(std::min(source.width() - 1, x * source.width() / target.width())) * 4;
  }
  for (int y = 0; y < rows; ++y) {
    // Rows above or below the target are skipped, but they still count in the stretch, so `top`
    // may place part of it outside.
    if (top + y < 0 || top + y >= target.height()) continue;
    const int sy = std::min(source.height() - 1, y * source.height() / rows);
    const std::uint8_t* from = source.row(sy);
    std::uint8_t* to = target.mutableRow(top + y);
    for (std::size_t column : fromColumn) {
      std::copy_n(from + column, 4, to);
      to += 4;
    }
  }
}

// Every pixel of `picture` and `band` (the same size) that both hold opaquely, channel by
// channel through `table` ([band * 256 + picture]), into `result`, a copy of the picture.
void throughTable(const Image& picture, const Image& band, const std::vector<std::uint8_t>& table, Image& result) {
  const std::size_t bytes = picture.bytesPerRow();
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* p = picture.row(y);
    const std::uint8_t* b = band.row(y);
    std::uint8_t* out = result.mutableRow(y);
    for (std::size_t i = 0; i < bytes; i += 4) {
      // A pixel that is not opaque in both keeps the picture's own bytes, because `result` began
      // as a copy of it.
      if (p[i + 3] != 255 || b[i + 3] != 255) continue;
      out[i] = table[b[i] * 256 + p[i]];
      out[i + 1] = table[b[i + 1] * 256 + p[i + 1]];
      out[i + 2] = table[b[i + 2] * 256 + p[i + 2]];
      out[i + 3] = 255;
    }
  }
}

// One channel of the icons faded to 43 % over the band, for a picture pixel of `sourceAlpha`.
std::uint8_t fadedChannel(int source, int dest, int sourceAlpha) {
  const double alpha = 0.43 * sourceAlpha / 255;
  // The source is premultiplied, so it is scaled by 0.43 alone, and the band keeps the share not
  // covered. An opaque 200 over 100 gives 86 + 57 = 143.
  return toByte(source * 0.43 + dest * (1 - alpha));
}

void copyAt(const Image& source, Image& target, int left, int top) {
  target.blit(source, platform::PixelRect{0, 0, source.width(), source.height()}, left, top);
}

bool sameSize(const Image& a, const Image& b) { return a.width() == b.width() && a.height() == b.height(); }

bool hasSpace(const Image& image) { return image.colorSpace() != platform::ColorSpace::none; }

// One channel's byte for every pair of a picture's byte and the band's, [band * 256 + picture]:
// a repaint needs it for every channel of every pixel, and it depends on the two bytes alone.
template <class Channel>
std::vector<std::uint8_t> channelTable(Channel channel) {
  std::vector<std::uint8_t> table(256 * 256);
  for (int band = 0; band < 256; ++band) {
    // The callable takes the picture's byte first although the band selects the block of 256;
    // throughTable reads by the same index.
    for (int picture = 0; picture < 256; ++picture) table[band * 256 + picture] = toByte(channel(picture, band));
  }
  return table;
}

}  // namespace

const std::array<std::uint8_t, 256>& dimmedBarLevels() {
  static const std::array<std::uint8_t, 256> levels = [] {
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      // The byte is decoded from the sRGB curve, scaled to 57 % in linear light and encoded again.
      // White at 255 therefore becomes 199 and not 145, and 0 stays 0.
      double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      linear *= 0.57;
      const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
      table[static_cast<std::size_t>(i)] = toByte(encoded * 255);
    }
    return table;
  }();
  return levels;
}

ImageRef widenLeft(const ImageRef& picture, double byPt, double pxPerPt) {
  if (!picture) return nullptr;
  const double columns = std::round(byPt * pxPerPt);
  // The test comes before the cast: it turns away zero, negative and NaN widths, and ones too
  // large to be a sensible picture.
  if (!(columns > 0) || columns > 1e6) return nullptr;
  const int c = static_cast<int>(columns);
  auto result = Image::make(picture->width() + c, picture->height(), picture->scale(), platform::ColorSpace::displayP3);
  // The edge colour as a Display P3 context reads it.
  Pixel edge = platform::ColorConversion::converted(picture->pixel(0, middleRow(picture->height())),
                                                    picture->colorSpace(), platform::ColorSpace::displayP3);
  // The new columns are opaque even where the picture's edge pixel is not.
  edge.a = 255;
  result->fill(platform::PixelRect{0, 0, c, result->height()}, edge);
  // The picture goes in after the fill and starts at column c, so its right edge stays the right
  // edge of the result.
  copyAt(*picture, *result, c, 0);
  return result;
}

std::optional<Framed> cutLeft(const ImageRef& picture, const platform::Rect& frame, double x) {
  // A cut of one point or less is refused, and so is an x at or past the frame's right edge. The
  // negated form also refuses NaN.
  if (!picture || !(x - frame.minX() > 1) || !(x < frame.maxX())) return std::nullopt;
  const int w = picture->width();
  // A frame 100 wide over 200 pixels, cut 25.3 from its left, gives 50.6 and so column 51. The
  // returned frame still begins at the exact x.
  const double px = std::round(w * (x - frame.minX()) / frame.width());
  // Rounding can reach the full width, as with a cut at 99.9 of 100 over 200 pixels; nothing would
  // be left of the picture then.
  if (!(px > 0 && px < w)) return std::nullopt;
  const int cut = static_cast<int>(px);
  return Framed{picture->cropped(cut, 0, w - cut, picture->height()),
                platform::Rect::make(x, frame.minY(), frame.maxX() - x, frame.height())};
}

std::optional<Framed> cutAtNotch(const ImageRef& picture, const platform::Rect& frame, std::optional<double> notchMinX) {
  if (!picture || !notchMinX) return std::nullopt;
  const double n = *notchMinX;
  if (!(frame.minX() < n && n < frame.maxX())) return std::nullopt;
  const int w = picture->width();
  // Rounded down, unlike the cut above, so the pixel column that holds the notch's edge stays in
  // the crop: 50.6 gives column 50.
  const int first = static_cast<int>(std::floor((n - frame.minX()) * w / frame.width()));
  auto crop = picture->cropped(first, 0, w - first, picture->height());
  if (!crop || crop->isEmpty()) return std::nullopt;
  return Framed{crop, platform::Rect::make(n, frame.minY(), frame.maxX() - n, frame.height())};
}

ImageRef tallFromFlat(const ImageRef& photo, int width, int rows) {
  // Only narrow pictures, at most 16 wide and at least 8 high, are stretched; a wider one holds
  // real bar content that stretching would distort.
  if (!photo || photo->width() > 16 || photo->height() < 8 || photo->isEmpty() || width <= 0 || rows <= 0) {
    return nullptr;
  }
  const platform::ColorSpace space = hasSpace(*photo) ? photo->colorSpace() : platform::ColorSpace::sRGB;
  auto result = Image::make(width, rows, photo->scale(), space);
  drawStretched(*photo, *result);
  return result;
}

ImageRef tallFromBand(const ImageRef& band, int rows) {
  if (!band || band->isEmpty() || !hasSpace(*band) || band->height() >= rows) return nullptr;
  auto result = blankLike(*band, band->width(), rows);
  const int h = band->height();
  // The band's last row is repeated down to the wanted height: a band of 24 rows made 30 high has
  // row 23 again in rows 24 to 29.
  for (int y = h; y < rows; ++y) result->blit(*band, platform::PixelRect{0, h - 1, band->width(), 1}, 0, y);
  copyAt(*band, *result, 0, 0);
  return result;
}

ImageRef belowBand(const ImageRef& band, const ImageRef& below, int rows,
                   std::vector<DodiRerTightCompose::ColumnRange> columns) {
  if (!band || !below || !hasSpace(*band) || band->height() >= rows || columns.empty() || below->width() != band->width() ||
      below->height() != rows) {
    return nullptr;
  }
  auto result = blankLike(*band, band->width(), rows);
  copyAt(*below, *result, 0, 0);
  // `columns` is the function's own copy, so sorting it leaves the caller's list as it was. The
  // ranges are passed on ordered by their first column.
  std::stable_sort(columns.begin(), columns.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  DodiRerTightCompose::clearBelowOutside(*result, band->height(), columns, 0);
  // The band goes on last, so its rows replace whatever `below` held at the same height.
  copyAt(*band, *result, 0, 0);
  return result;
}

ImageRef darkenedBar(const ImageRef& picture) {
  if (!picture || picture->isEmpty() || !hasSpace(*picture)) return nullptr;
  const auto& levels = dimmedBarLevels();
  auto result = std::make_shared<Image>(*picture);
  const std::size_t bytes = result->bytesPerRow();
  for (int y = 0; y < result->height(); ++y) {
    std::uint8_t* p = result->mutableRow(y);
    for (std::size_t i = 0; i < bytes; i += 4) {
      // The levels are meant for full colour values; in a premultiplied pixel that is partly
      // clear, the bytes also carry the alpha, so it is left as it is.
      if (p[i + 3] != 255) continue;
      p[i] = levels[p[i]];
      p[i + 1] = levels[p[i + 1]];
      p[i + 2] = levels[p[i + 2]];
    }
  }
  return result;
}

ImageRef dimmedGlyphs(const ImageRef& picture, const ImageRef& band, bool darkBar) {
  if (!picture || !band || picture->isEmpty() || !hasSpace(*picture)) return nullptr;
  // The table pairs pixels one to one, so a band of another size takes the fade below even on a
  // dark bar.
  if (darkBar && sameSize(*picture, *band)) {
    static const std::vector<std::uint8_t> dimmed = channelTable([](int p, int b) {
      // The band is darkened and the icon's difference from it is kept at 43 %. Where picture and
      // band agree, only the darkened level remains; 255 over 0 gives 110, and sums below 0 end at
      // 0.
      return (p - b) * 0.43 + dimmedBarLevels()[static_cast<std::size_t>(b)];
    });
    auto result = std::make_shared<Image>(*picture);
    throughTable(*picture, *band, dimmed, *result);
    return result;
  }
  // The icons fade to 43 % over the unchanged band. An opaque picture pixel, the common case,
  // takes its channels from a table of every source and band byte: [source * 256 + band].
  static const std::vector<std::uint8_t> opaqueFade = [] {
    std::vector<std::uint8_t> table(256 * 256);
    for (int source = 0; source < 256; ++source) {
      for (int dest = 0; dest < 256; ++dest) table[source * 256 + dest] = fadedChannel(source, dest, 255);
    }
    return table;
  }();
  auto result = blankLike(*picture, picture->width(), picture->height());
  // The band must be in the result before the loop, which reads each of its bytes as the
  // destination and writes the faded one over it.
  drawStretched(*band, *result);
  const std::size_t bytes = result->bytesPerRow();
  for (int y = 0; y < result->height(); ++y) {
    const std::uint8_t* s = picture->row(y);
    std::uint8_t* d = result->mutableRow(y);
    for (std::size_t i = 0; i < bytes; i += 4) {
      // Nothing there: the band's pixel stays, as the sums below would leave it.
      if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 0 && s[i + 3] == 0) continue;
      if (s[i + 3] == 255) {
        // Alpha goes through the same table as the colours: 255 over 255 gives 109.65 + 145.35, so
        // an opaque pixel over an opaque band stays opaque.
        for (std::size_t k = i; k < i + 4; ++k) d[k] = opaqueFade[s[k] * 256 + d[k]];
        continue;
      }
      for (std::size_t k = i; k < i + 4; ++k) d[k] = fadedChannel(s[k], d[k], s[i + 3]);
    }
  }
  return result;
}

ImageRef revealedPicture(const ImageRef& picture, const ImageRef& band) {
  // Picture and band are paired pixel by pixel, so their sizes must be equal.
  if (!picture || !band || picture->isEmpty() || !hasSpace(*picture) || !sameSize(*picture, *band)) return nullptr;
  static const std::vector<std::uint8_t> revealed = channelTable([](int p, int b) {
    // Three quarters of a byte rounded half up, in whole numbers: round(0.75 * b) exactly.
    const double t = static_cast<double>((3 * b + 2) / 4);
    if (p == b) return t;
    // The band's level drops to three quarters, and the picture keeps its relative place between
    // black, band and white. For a band of 100 the level is 75: 50 gives 38, 100 gives 75 and 200
    // gives 191. Neither division can be by zero, since p < b means b > 0 and p > b means b < 255.
    if (p < b) return t * p / b;
    return t + (255 - t) * (p - b) / (255 - b);
  });
  auto result = std::make_shared<Image>(*picture);
  throughTable(*picture, *band, revealed, *result);
  return result;
}

std::optional<DrawnPixels> barDrawn(const platform::Icon& icon, double scale, platform::ColorSpace space,
                                    std::optional<Tint> tint) {
  if (!icon.image || icon.image->isEmpty()) return std::nullopt;
  const auto size = icon.size();
  const double width = std::round(size.width * scale);
  const double height = std::round(size.height * scale);
  if (!(width > 0 && height > 0) || width > 1e5 || height > 1e5) return std::nullopt;
  // A template icon only supplies coverage, so without a tint there is no colour to draw it in.
  if (icon.isTemplate && !tint) return std::nullopt;
  // The size is already in pixels, hence a canvas of scale 1.
  Image canvas(static_cast<int>(width), static_cast<int>(height), 1, space);
  drawStretched(*icon.image, canvas);
  DrawnPixels result{{}, canvas.width(), canvas.height()};
  result.pixels.reserve(static_cast<std::size_t>(canvas.width()) * canvas.height() * 4);
  const auto clampByte = [](int value) { return std::clamp(value, 0, 255); };
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const Pixel p = canvas.pixel(x, y);
      if (icon.isTemplate) {
        // Premultiplied tint at the pixel's coverage, in whole numbers.
        const int alpha = clampByte(tint->a) * p.a / 255;
        result.pixels.insert(result.pixels.end(), {static_cast<std::uint8_t>(clampByte(tint->r) * alpha / 255),
                                                   static_cast<std::uint8_t>(clampByte(tint->g) * alpha / 255),
                                                   static_cast<std::uint8_t>(clampByte(tint->b) * alpha / 255),
                                                   static_cast<std::uint8_t>(alpha)});
      } else {
        result.pixels.insert(result.pixels.end(), {p.r, p.g, p.b, p.a});
      }
    }
  }
  return result;
}

namespace {

using Colour = std::array<int, 3>;

// The most frequent opaque colour of a row over [from, to); black when there is none.
Colour rowMode(const Image& image, int y, int from, int to) {
  std::unordered_map<int, int> counts;
  int best = 0;
  int bestCount = 0;
  for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x) {
    const Pixel p = image.pixel(x, y);
    if (p.a <= 250) continue;
    // Three bytes packed into one key, red highest; the return line takes them apart again.
    const int key = p.r * 65536 + p.g * 256 + p.b;
    const int count = ++counts[key];
    // Strictly greater, so among equally frequent colours the one that reached the count first,
    // going from the left, stays.
    if (count > bestCount) {
      bestCount = count;
      best = key;
    }
  }
  return {best >> 16, (best >> 8) & 255, best & 255};
}

}  // namespace

// Moves the glyphs of `picture` onto the background `onto`. Each pixel is compared with its old
// background, taken from `plain` if that has the same size and otherwise estimated as the row's
// most frequent colour. What differs is carried over to the new background, and what does not
// differ becomes the new background. The result is opaque and in the working space.
ImageRef recoloured(const ImageRef& picture, const ImageRef& onto, int fromX, const ImageRef& plain,
                    std::optional<platform::ColorSpace> space) {
  if (!picture || !onto || onto->isEmpty()) return nullptr;
  const int w = picture->width();
  const int h = picture->height();
  // fromX must lie left of the last 8 columns, or the range that rowMode searches in the new bar
  // would be empty.
  if (w < 17 || fromX < 0 || fromX >= w - 8 || h == 0) return nullptr;
  const platform::ColorSpace working =
      space && *space != platform::ColorSpace::none ? *space : platform::ColorSpace::displayP3;
  auto bar = Image::make(w, h, picture->scale(), working);
  drawStretched(*onto, *bar);
  const bool withPlain = plain && sameSize(*plain, *picture);
  // A real background picture allows a small threshold; one colour estimated for a whole row needs
  // more room before a difference counts as a glyph.
  const double threshold = withPlain ? 2 : 10;
  // The new values come from the picture and the plain picture drawn in the working space. When
  // the picture's own space is another, the differences to the background are measured in it.
  const ImageRef workingPicture = platform::ColorConversion::inSpace(picture, working);
  const ImageRef workingPlain = withPlain ? platform::ColorConversion::inSpace(plain, working) : nullptr;
  const platform::ColorSpace own = picture->colorSpace() == platform::ColorSpace::none ? working : picture->colorSpace();
  const bool analysed = withPlain && own != working;
  const ImageRef analysisPlain = analysed ? platform::ColorConversion::inSpace(plain, own) : nullptr;

  auto result = Image::make(w, h, picture->scale(), working);
  for (int y = 0; y < h; ++y) {
    Colour oldRow{};
    std::optional<Colour> newRow;
    const auto barRowMode = [&] {
      // Worked out at most once a row, and with a plain picture only when a clear bar pixel comes
      // before the first opaque one.
      if (!newRow) newRow = rowMode(*bar, y, fromX, w - 8);
      return *newRow;
    };
    if (!withPlain) {
      oldRow = rowMode(*workingPicture, y, fromX, w);
      newRow = rowMode(*bar, y, fromX, w - 8);
    }
    std::optional<Colour> lastOpaqueBar;
    for (int x = 0; x < w; ++x) {
      const Colour c = rgb(workingPicture->pixel(x, y));
      Colour o = oldRow;
      Colour n{};
      if (withPlain) {
        o = rgb(workingPlain->pixel(x, y));
        const Pixel b = bar->pixel(x, y);
        if (b.a >= 251) {
          lastOpaqueBar = rgb(b);
          n = *lastOpaqueBar;
        } else {
          // A bar pixel that is not opaque borrows the last opaque colour to its left in the same
          // row, so x has to run from left to right.
          n = lastOpaqueBar ? *lastOpaqueBar : barRowMode();
        }
      } else {
        n = *newRow;
      }
      const Colour ca = analysed ? rgb(picture->pixel(x, y)) : c;
      const Colour oa = analysed ? rgb(analysisPlain->pixel(x, y)) : o;
      std::array<double, 3> d{};
      std::array<std::optional<double>, 3> t{};
      double largestD = 0;
      for (int k = 0; k < 3; ++k) {
        d[k] = ca[k] - oa[k];
        largestD = std::max(largestD, std::abs(d[k]));
        // A channel within the threshold keeps an empty t, which rules out the uniform case below
        // and does not count towards the coverage.
        if (!(std::abs(d[k]) > threshold)) continue;
        if (ca[k] >= oa[k]) {
          // t is the share of the way from the old background to white, or to black when negative.
          // From 100, a value of 178 gives 78 / 155 = 0.5, and 40 gives -60 / 100 = -0.6.
          if (oa[k] < 255) t[k] = d[k] / (255 - oa[k]);
        } else if (oa[k] > 0) {
          t[k] = d[k] / oa[k];
        }
      }
      std::array<double, 3> out{};
      bool uniform = false;
      if (largestD > 6 && t[0] && t[1] && t[2]) {
        const bool allPositive = *t[0] > 0 && *t[1] > 0 && *t[2] > 0;
        const bool allNegative = *t[0] < 0 && *t[1] < 0 && *t[2] < 0;
        const double low = std::min({*t[0], *t[1], *t[2]});
        const double high = std::max({*t[0], *t[1], *t[2]});
        const double largestT = std::max({std::abs(*t[0]), std::abs(*t[1]), std::abs(*t[2])});
        // All channels move the same way by about the same share, as with white or black drawn at
        // partial strength. Shares of 0.5, 0.6 and 0.7 pass; 0.1, 0.2 and 0.3 fail, because their
        // spread of 0.2 is more than half of 0.3.
        if ((allPositive || allNegative) && high - low <= 0.3 && high - low <= largestT / 2) {
          uniform = true;
          const double s = (*t[0] + *t[1] + *t[2]) / 3;
          // The mean share is applied to the new background: 0.5 on 40 gives 40 + 107.5, stored as
          // 148, and -0.6 on 200 gives 80.
          for (int k = 0; k < 3; ++k) out[k] = s > 0 ? n[k] + (255 - n[k]) * s : n[k] + n[k] * s;
        }
      }
      if (!uniform) {
        double coverage = 0;
        for (int k = 0; k < 3; ++k) {
          // The strongest channel decides how much of the pixel the glyph covers. With a plain
          // picture the limit of 6 is the stricter one, without it the threshold of 10.
          if (std::abs(d[k]) > 6 && t[k]) coverage = std::max(coverage, std::abs(*t[k]));
        }
        for (int k = 0; k < 3; ++k) {
          // A coloured glyph keeps its colour and only the uncovered share follows the background.
          // With c 180, o 100, n 40 and coverage 0.75 the result is 180 - 60 * 0.25 = 165. At full
          // coverage c stays unchanged.
          out[k] = coverage == 0 ? n[k] : c[k] + (n[k] - o[k]) * (1 - std::min(coverage, 1.0));
        }
      }
      result->setPixel(x, y, opaque(out));
    }
  }
  return result;
}

}  // namespace DodiRerBarPicture
