/*
 * Patches icons in one bar's photograph with the same icons cut from another photograph, and helps
 * decide when and from which picture to do so. redraw drives the main path: it maps each glyph to
 * pixel columns in both photos, reads both bars' tints from unchanged template icons, measures the
 * row offset on unchanged icons, then rewrites the targets from right to left in a copy. The strip
 * helpers crop, recolour and scale along the way, and bestOffset does the measuring. stripHash and
 * hiddenPick stand apart from that path and compare photos by hash. The only state kept between
 * calls is a per-thread counter of tried offsets.
 */
#include "menu-bar/away/DodiRerForeignRedraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace DodiRerForeignRedraw {
namespace {

// One threshold serves the offset search, the recolouring and the solid-bar test, so changing it
// moves all three.
constexpr int kVisibleAlpha = 5;
// Dividing by a small alpha magnifies rounding: one premultiplied step is about 25 levels of
// straight colour at alpha 10, but under 4 at alpha 64.
constexpr int kTintAlphaFloor = 64;
// Applied to each channel separately, in straight colour; a pixel with a single channel further
// off keeps its colour.
constexpr int kTemplateColourReach = 48;
constexpr int kTintGapBeforeRecolour = 24;

// One counter per thread, so searches running at once neither race nor mix their counts.
thread_local std::uint64_t offsetsTried = 0;

using Pixel = std::array<std::uint8_t, 4>;

// An empty picture of size 0 x 0 passes. The sizes are widened before multiplying, and two
// non-negative ints times four still fit in 64 bits, so a huge size cannot wrap round to match a
// short buffer.
bool wellFormed(const Pixels& p) {
  if (p.width < 0 || p.height < 0) return false;
  const std::uint64_t bytes = static_cast<std::uint64_t>(p.width) * static_cast<std::uint64_t>(p.height) * 4u;
  return bytes == p.rgba.size();
}

// Stricter than wellFormed: redraw reads the first pixel of both photos, so each must have at
// least one.
bool usablePhoto(const Pixels& p) { return p.width > 0 && p.height > 0 && wellFormed(p); }

bool usableScale(double scale) { return std::isfinite(scale) && scale > 0; }

// Whole number nearest to x, halves away from zero; clamped so no double turns into an
// out-of-range int.
int nearest(double x) {
  // NaN passes through clamp unchanged and converting it to int is undefined, so it is answered
  // first.
  if (std::isnan(x)) return 0;
  constexpr double limit = 1 << 30;
  return static_cast<int>(std::round(std::clamp(x, -limit, limit)));
}

// Byte index of a pixel's red channel; the caller must keep x and y inside the picture. Widened
// first so large pictures do not overflow int.
std::size_t at(const Pixels& p, int x, int y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4u;
}

Pixel pixelAt(const Pixels& p, int x, int y) {
  const std::size_t i = at(p, x, y);
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}

// The pixel columns a rectangle covers in a photo, always at least one wide; nil when they
// do not lie wholly inside the photo's width.
std::optional<ColumnRange> columnRange(const platform::Rect& rect, double originX, double scale, int width) {
  // Rounded outwards, so partly covered columns belong to the range. With origin 100 and scale 2,
  // a rectangle from 110.25 to 120 gives 20.5 to 40 and so columns 20 up to 40; one of no width at
  // 110 gives 20 up to 21.
  const double lo = std::floor((rect.minX() - originX) * scale);
  const double hi = std::max(std::ceil((rect.maxX() - originX) * scale), lo + 1);
  // Tested before the casts below, since converting an infinite or NaN double to int is undefined.
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  if (lo < 0 || hi > width) return std::nullopt;
  return ColumnRange{static_cast<int>(lo), static_cast<int>(hi)};
}

std::uint32_t channelGap(std::uint8_t x, std::uint8_t y) {
  return x > y ? static_cast<std::uint32_t>(x - y) : static_cast<std::uint32_t>(y - x);
}

void fill(std::uint8_t* row, int from, int to, const Pixel& colour) {
  for (int x = from; x < to; ++x) std::memcpy(row + x * 4, colour.data(), 4);
}

// Template pixels (close to the other bar's tint) take the covered bar's tint instead.
void recolour(Pixels& p, const Tint& mainTint, const Tint& awayTint) {
  // Guards the division below against a tint of alpha 0.
  const int awayAlpha = std::max(awayTint.a, 1);
  // Each visible pixel is turned back to straight colour for the comparison, then premultiplied
  // again with the new tint. With an away tint of white at alpha 200 and a main tint of black at
  // 220, the pixel (100, 100, 100, 100) reads as white, gets alpha 100 * 220 / 200 = 110 and
  // becomes (0, 0, 0, 110). Scaling the alpha keeps soft edges soft, and pixels of other colours
  // stay as photographed.
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
    const int alpha = p.rgba[i + 3];
    // Also keeps an alpha of 0 out of the divisions below.
    if (alpha < kVisibleAlpha) continue;
    const int r = p.rgba[i] * 255 / alpha;
    const int g = p.rgba[i + 1] * 255 / alpha;
    const int b = p.rgba[i + 2] * 255 / alpha;
    const bool isTemplate = std::abs(r - awayTint.r) <= kTemplateColourReach &&
                            std::abs(g - awayTint.g) <= kTemplateColourReach &&
                            std::abs(b - awayTint.b) <= kTemplateColourReach;
    if (!isTemplate) continue;
    const int newAlpha = std::min(alpha * mainTint.a / awayAlpha, 255);
    p.rgba[i] = static_cast<std::uint8_t>(newAlpha * mainTint.r / 255);
    p.rgba[i + 1] = static_cast<std::uint8_t>(newAlpha * mainTint.g / 255);
    p.rgba[i + 2] = static_cast<std::uint8_t>(newAlpha * mainTint.b / 255);
    p.rgba[i + 3] = static_cast<std::uint8_t>(newAlpha);
  }
}

// The largest gap of the four channels decides, alpha included: a gap of 24 leaves the strips
// alone, 25 has them recoloured.
bool tintsDiffer(const Tint& m, const Tint& a) {
  const int gap = std::max({std::abs(m.r - a.r), std::abs(m.g - a.g), std::abs(m.b - a.b), std::abs(m.a - a.a)});
  return gap > kTintGapBeforeRecolour;
}

// Source cells a destination cell covers along one axis, with their overlap lengths.
struct Share {
  int index = 0;
  double weight = 0;
};

// One list per destination cell. Going from 3 cells to 2 the step is 1.5: cell 0 takes all of
// source 0 and half of 1, cell 1 takes the other half of 1 and all of 2. Enlarging works the same
// way with steps below 1. Both sizes must be at least 1.
std::vector<std::vector<Share>> shares(int oldSize, int newSize) {
  const double step = static_cast<double>(oldSize) / newSize;
  std::vector<std::vector<Share>> result(static_cast<std::size_t>(newSize));
  for (int d = 0; d < newSize; ++d) {
    const double from = d * step;
    const double to = (d + 1) * step;
    // first and last are clamped because rounding in d * step could otherwise reach one cell past
    // the source.
    const int first = std::max(static_cast<int>(std::floor(from)), 0);
    const int last = std::min(static_cast<int>(std::ceil(to)), oldSize);
    for (int s = first; s < last; ++s) {
      const double overlap = std::min<double>(s + 1, to) - std::max<double>(s, from);
      if (overlap > 0) result[static_cast<std::size_t>(d)].push_back({s, overlap});
    }
  }
  return result;
}

// Running sums over a picture of what each pixel scores against a clear one: its largest
// channel, where its alpha is at least 5.
struct VisibleTable {
  struct Totals {
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
  };
  int width = 0;
  std::vector<Totals> cells;  // (width + 1) x (height + 1), sums above and left of each corner
  Totals total;
  // The box holding every counted pixel (empty when there is none): outside it the picture
  // counts as clear.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;

  // Expects a well-formed picture. The box starts inverted (minimum at the far edge, maximum at
  // 0), so the first counted pixel sets all four sides, and a picture with none leaves it empty.
  explicit VisibleTable(const Pixels& p) : width(p.width) {
    minX = p.width;
    minY = p.height;
    const auto stride = static_cast<std::size_t>(p.width) + 1;
    cells.assign(stride * (static_cast<std::size_t>(p.height) + 1), {});
    for (int y = 0; y < p.height; ++y) {
      Totals row;
      for (int x = 0; x < p.width; ++x) {
        const std::uint8_t* px = &p.rgba[at(p, x, y)];
        if (px[3] >= kVisibleAlpha) {
          row.sum += std::max({px[0], px[1], px[2], px[3]});
          ++row.count;
          minX = std::min(minX, x);
          maxX = std::max(maxX, x + 1);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y + 1);
        }
        // Each corner is the one a row above plus this row's running total, so one pass fills the
        // table. Row 0 and column 0 stay zero, which spares corner() any edge case.
        const Totals& above = cells[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) + 1];
        cells[(static_cast<std::size_t>(y) + 1) * stride + static_cast<std::size_t>(x) + 1] = {
            above.sum + row.sum, above.count + row.count};
      }
    }
    total = corner(p.width, p.height);
  }

  Totals corner(int x, int y) const {
    return cells[static_cast<std::size_t>(y) * (static_cast<std::size_t>(width) + 1) + static_cast<std::size_t>(x)];
  }

  // Columns x0..x1-1 of rows y0..y1-1, all inside the picture; an empty rectangle sums nothing.
  Totals within(int x0, int x1, int y0, int y1) const {
    if (x0 >= x1 || y0 >= y1) return {};
    // Takes away the part to the left and the part above, then adds back the corner removed twice.
    // For the lower right 2 x 2 of a 3 x 3 picture where every pixel counts: 9 - 3 - 3 + 1 = 4.
    // The unsigned steps may wrap midway but the result comes out exact.
    const Totals br = corner(x1, y1), bl = corner(x0, y1), tr = corner(x1, y0), tl = corner(x0, y0);
    return {br.sum - bl.sum - tr.sum + tl.sum, br.count - bl.count - tr.count + tl.count};
  }
};

}  // namespace

std::string Refusal::description() const {
  switch (kind) {
    case Kind::outsidePhoto:
      return id + " lies outside a photo";
    case Kind::noPhoto:
      return "no photo";
    case Kind::solidBar:
      return "the other bar photographed solid (a full-screen bar) - no glyph can be lifted from it";
    case Kind::tintUnknown:
      return "no template icon of ours in a photo to read the bar's colour from";
  }
  // Reached only by a kind outside the enumeration.
  return "no photo";
}

std::uint64_t stripHash(const Pixels& p) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto feed = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  // Split by shifts, low byte first, so the hash does not depend on the processor's byte order.
  // Hashing the size as well sets apart pictures with equal bytes but another shape, such as 2 x 3
  // and 3 x 2.
  const auto feedInt = [&feed](std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) feed(static_cast<std::uint8_t>(bits >> shift));
  };
  feedInt(p.width);
  feedInt(p.height);
  for (std::uint8_t byte : p.rgba) feed(byte);
  return hash;
}

std::optional<Pick> hiddenPick(const std::vector<HiddenWindow>& windows,
                               const std::map<std::uint32_t, std::uint64_t>& baselines,
                               const std::set<std::string>& wanted) {
  // A window without a baseline is skipped, as there is nothing to tell a change by. The pointers
  // refer into the caller's vector and do not outlive this call.
  std::vector<const HiddenWindow*> changed;
  for (const HiddenWindow& window : windows) {
    const auto baseline = baselines.find(window.id);
    if (baseline != baselines.end() && baseline->second != window.strip) changed.push_back(&window);
  }

  std::set<std::string> unsteady;
  for (const std::string& id : wanted) {
    // A set keeps distinct hashes only, so two changed windows that agree on an item leave one
    // entry and the item stays usable; two different hashes drop it from every window.
    std::set<std::uint64_t> seen;
    for (const HiddenWindow* window : changed) {
      if (auto hash = window->hashes.find(id); hash != window->hashes.end()) seen.insert(hash->second);
    }
    if (seen.size() >= 2) unsteady.insert(id);
  }

  // The caller's window order sets the priority. A window left with no usable item is passed over
  // for the next one, and nil means that none had any.
  for (const HiddenWindow* window : changed) {
    Pick pick{window->id, {}};
    for (const auto& [id, hash] : window->hashes) {
      if (wanted.contains(id) && !unsteady.contains(id)) pick.ids.insert(id);
    }
    if (!pick.ids.empty()) return pick;
  }
  return std::nullopt;
}

std::optional<Tint> templateTint(const Pixels& p, const std::vector<ColumnRange>& columns) {
  if (columns.empty() || !wellFormed(p)) return std::nullopt;
  std::optional<Pixel> best;
  for (const ColumnRange& range : columns) {
    const int lower = std::max(range.lower, 0);
    const int upper = std::min(range.upper, p.width);
    for (int y = 0; y < p.height; ++y) {
      for (int x = lower; x < upper; ++x) {
        const Pixel pixel = pixelAt(p, x, y);
        // Strictly greater, so the first of equally opaque pixels wins and the result depends on
        // the order of the ranges.
        if (!best || pixel[3] > (*best)[3]) best = pixel;
      }
    }
  }
  if (!best || (*best)[3] < kTintAlphaFloor) return std::nullopt;
  const int alpha = (*best)[3];
  // Undoes the premultiplication: a channel of 50 at alpha 100 becomes 50 * 255 / 100 = 127. The
  // cap covers a channel larger than its alpha.
  const auto straight = [alpha](int channel) { return std::min(channel * 255 / alpha, 255); };
  return Tint{straight((*best)[0]), straight((*best)[1]), straight((*best)[2]), alpha};
}

Pixels columns(const Pixels& p, ColumnRange range) {
  if (!wellFormed(p)) return {};
  const int lower = std::max(range.lower, 0);
  const int upper = std::min(range.upper, p.width);
  Pixels result;
  result.height = p.height;
  // A range wholly outside still returns the height with width 0 and no bytes, which counts as
  // well formed.
  if (upper <= lower) return result;
  result.width = upper - lower;
  const std::size_t rowBytes = static_cast<std::size_t>(result.width) * 4u;
  result.rgba.reserve(rowBytes * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    const auto from = p.rgba.begin() + static_cast<std::ptrdiff_t>(at(p, lower, y));
    result.rgba.insert(result.rgba.end(), from, from + static_cast<std::ptrdiff_t>(rowBytes));
  }
  return result;
}

Pixels resampled(const Pixels& p, int width, int height) {
  if (p.width < 1 || p.height < 1 || width < 1 || height < 1) return {};
  if (p.width == width && p.height == height) return p;
  if (!wellFormed(p)) return {};

  // The weights of each axis are worked out once; a pixel's area is the product of its row and
  // column weights.
  const auto across = shares(p.width, width);
  const auto down = shares(p.height, height);
  Pixels result{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u),
                width, height};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::array<double, 4> sums{};
      double total = 0;
      for (const Share& row : down[static_cast<std::size_t>(y)]) {
        for (const Share& column : across[static_cast<std::size_t>(x)]) {
          const double area = row.weight * column.weight;
          const std::size_t i = at(p, column.index, row.index);
          // Averaging premultiplied channels lets a clear neighbour lower the alpha without
          // bleeding its colour into the edge.
          for (std::size_t c = 0; c < 4; ++c) sums[c] += p.rgba[i + c] * area;
          total += area;
        }
      }
      total = std::max(total, 1e-9);
      const std::size_t o = at(result, x, y);
      for (std::size_t c = 0; c < 4; ++c) {
        result.rgba[o + c] = static_cast<std::uint8_t>(std::min(nearest(sums[c] / total), 255));
      }
    }
  }
  return result;
}

std::optional<Offset> bestOffset(const Pixels& a, const Pixels& b, int maxDX, int maxDY) {
  if (!wellFormed(a) || !wellFormed(b)) return std::nullopt;
  // Where only one picture lies, the other counts as clear; those positions are summed from
  // tables, so each offset walks only the overlap.
  const VisibleTable soloA(a);
  const VisibleTable soloB(b);

  struct Scored {
    int dx = 0;
    int dy = 0;
    std::uint64_t sum = 0;
    std::uint64_t counted = 0;
    double score() const { return static_cast<double>(sum) / static_cast<double>(counted); }
  };
  // evaluate reads this by reference, so each better offset tightens the early stop for those that
  // follow.
  std::optional<Scored> best;

  // Nil when nothing counts, or when the offset can no longer match the best one so far (its
  // sum already exceeds the best mean over every position it could still count).
  const auto evaluate = [&](int dx, int dy) -> std::optional<Scored> {
    // The overlap in a's coordinates: b's pixel (x + dx, y + dy) lands on a's (x, y).
    const int x0 = std::max(0, -dx);
    const int x1 = std::max(x0, std::min(a.width, b.width - dx));
    const int y0 = std::max(0, -dy);
    const int y1 = std::max(y0, std::min(a.height, b.height - dy));
    Scored scored{dx, dy, 0, 0};
    // Everything outside the overlap is scored first: each picture's total less its part inside.
    // The sum is therefore a lower bound from the start, and the rows below only add to it.
    scored.sum = soloA.total.sum - soloA.within(x0, x1, y0, y1).sum + soloB.total.sum -
                 soloB.within(x0 + dx, x1 + dx, y0 + dy, y1 + dy).sum;
    scored.counted = soloA.total.count - soloA.within(x0, x1, y0, y1).count + soloB.total.count -
                     soloB.within(x0 + dx, x1 + dx, y0 + dy, y1 + dy).count;
    // Inside the overlap only positions within either picture's box of counted pixels count.
    const int bx0 = std::max(x0, std::min(soloA.minX, soloB.minX - dx));
    const int bx1 = std::min(x1, std::max(soloA.maxX, soloB.maxX - dx));
    const int by0 = std::max(y0, std::min(soloA.minY, soloB.minY - dy));
    const int by1 = std::min(y1, std::max(soloA.maxY, soloB.maxY - dy));
    // The boxes do not reach into the overlap, so the sums from the tables are already final.
    if (bx1 <= bx0 || by1 <= by0) return scored.counted ? std::optional<Scored>(scored) : std::nullopt;
    // Upper bound of the count, as if every position left in the box were to count.
    const std::uint64_t mostCounted =
        scored.counted + static_cast<std::uint64_t>(bx1 - bx0) * static_cast<std::uint64_t>(by1 - by0);
    for (int y = by0; y < by1; ++y) {
      const std::uint8_t* pa = &a.rgba[at(a, bx0, y)];
      const std::uint8_t* pb = &b.rgba[at(b, bx0 + dx, y + dy)];
      std::uint32_t rowSum = 0;
      std::uint32_t rowCount = 0;
      for (int i = 0; i < (bx1 - bx0) * 4; i += 4) {
        const std::uint32_t difference = std::max(std::max(channelGap(pa[i], pb[i]), channelGap(pa[i + 1], pb[i + 1])),
                                                  std::max(channelGap(pa[i + 2], pb[i + 2]), channelGap(pa[i + 3], pb[i + 3])));
        // Used as 0 or 1 in the sums below, so the inner loop needs no branch.
        const std::uint32_t visible = std::max(pa[i + 3], pb[i + 3]) >= kVisibleAlpha;
        rowSum += visible * difference;
        rowCount += visible;
      }
      scored.sum += rowSum;
      scored.counted += rowCount;
      // Compares sum / mostCounted with the best mean, cross-multiplied to stay in whole numbers.
      // The strict comparison lets an exact tie run to the end, where the distance rule can settle
      // it.
      if (best && scored.sum * best->counted > best->sum * mostCounted) return std::nullopt;
    }
    if (scored.counted == 0) return std::nullopt;
    return scored;
  };

  // (0, 0) first: it wins every tie, so starting from it only lets worse offsets stop early.
  const bool centreTried = maxDX >= 0 && maxDY >= 0;
  if (centreTried) {
    ++offsetsTried;
    best = evaluate(0, 0);
  }
  for (int dy = -maxDY; dy <= maxDY; ++dy) {
    for (int dx = -maxDX; dx <= maxDX; ++dx) {
      if (dx == 0 && dy == 0) continue;
      ++offsetsTried;
      const auto scored = evaluate(dx, dy);
      if (!scored) continue;
      // The lower mean wins, then the shorter distance |dx| + |dy|; if that ties too, the offset
      // visited first stays.
      const bool better =
          !best || scored->score() < best->score() ||
          (scored->score() == best->score() && std::abs(dx) + std::abs(dy) < std::abs(best->dx) + std::abs(best->dy));
      if (better) best = scored;
    }
  }
  if (!best) return std::nullopt;
  return Offset{best->dx, best->dy, best->score()};
}

std::uint64_t offsetsTriedForTesting() { return offsetsTried; }

void resetOffsetsTriedForTesting() { offsetsTried = 0; }

std::expected<std::optional<Outcome>, Refusal> redraw(const Pixels& main, double mainScale, double mainOriginX,
                                                       const Pixels& away, double awayScale, double awayOriginX,
                                                       const std::vector<Glyph>& glyphs,
                                                       const std::set<std::string>& redrawIDs,
                                                       const std::set<std::string>& templateOwnIDs,
                                                       int fallbackRowOffsetPx) {
  // Has to come before the reads of single pixels below, which rely on non-empty photos.
  if (!usablePhoto(main) || !usablePhoto(away) || !usableScale(mainScale) || !usableScale(awayScale)) {
    return std::unexpected(Refusal::noPhoto());
  }

  std::vector<std::size_t> targets;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (redrawIDs.contains(glyphs[i].id)) targets.push_back(i);
  }
  // Success with nothing to do comes before the solid-bar, range and tint tests, so those cannot
  // refuse a call without targets.
  if (targets.empty()) return std::optional<Outcome>{};

  // The other bar's photo is clear around its icons; an opaque corner means it was
  // photographed solid, as under a full-screen application.
  if (away.rgba[3] >= kVisibleAlpha) return std::unexpected(Refusal::solidBar());

  // Both lists run parallel to glyphs and are indexed alike. Glyphs that are not to be redrawn
  // must lie inside the photos too, since tint and row offset are read from them.
  std::vector<ColumnRange> mainRanges;
  std::vector<ColumnRange> awayRanges;
  for (const Glyph& glyph : glyphs) {
    const auto mainRange = columnRange(glyph.mainInk, mainOriginX, mainScale, main.width);
    const auto awayRange = columnRange(glyph.awayInk, awayOriginX, awayScale, away.width);
    if (!mainRange || !awayRange) return std::unexpected(Refusal::outsidePhoto(glyph.id));
    mainRanges.push_back(*mainRange);
    awayRanges.push_back(*awayRange);
  }

  std::vector<ColumnRange> mainTemplateRanges;
  std::vector<ColumnRange> awayTemplateRanges;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // An icon about to be redrawn may look different in the two photos, so it cannot serve to
    // compare the bars' colours.
    if (!templateOwnIDs.contains(glyphs[i].id) || redrawIDs.contains(glyphs[i].id)) continue;
    mainTemplateRanges.push_back(mainRanges[i]);
    awayTemplateRanges.push_back(awayRanges[i]);
  }
  const auto mainTint = templateTint(main, mainTemplateRanges);
  const auto awayTint = templateTint(away, awayTemplateRanges);
  // templateTint gives nil for an empty list, so at least one unchanged template icon is needed.
  if (!mainTint || !awayTint) return std::unexpected(Refusal::tintUnknown());

  const bool retint = tintsDiffer(*mainTint, *awayTint);
  // Away pixels to main pixels. From scale 1 to scale 2 the ratio is 2, and the search reaches 6
  // columns and 8 rows either way.
  const double ratio = mainScale / awayScale;
  const int maxDX = nearest(3 * ratio);
  const int maxDY = nearest(4 * ratio);

  // An item's strip from the other photo, in the covered bar's colours and pixel density.
  const auto awayStrip = [&](ColumnRange range) {
    Pixels strip = columns(away, range);
    // Recoloured before scaling, because the box filter would blend template pixels with their
    // neighbours and the colour test would then miss them.
    if (retint) recolour(strip, *mainTint, *awayTint);
    return resampled(strip, std::max(nearest(strip.width * ratio), 1), std::max(nearest(strip.height * ratio), 1));
  };

  // Icons that did not change show how far the other photo's rows sit from ours.
  std::vector<int> rowOffsets;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (redrawIDs.contains(glyphs[i].id)) continue;
    const Pixels strip = awayStrip(awayRanges[i]);
    // Taken from main, with the away strip as the first picture, so dy says how many rows lower
    // the icon sits in main.
    const Pixels here = columns(main, mainRanges[i]);
    if (auto offset = bestOffset(strip, here, maxDX, maxDY)) rowOffsets.push_back(offset->dy);
  }
  std::sort(rowOffsets.begin(), rowOffsets.end());
  // The median, so one odd match does not pull the result: 0, 1 and 9 give 1. An even count takes
  // the upper of the middle two.
  const int rowOffsetPx = rowOffsets.empty() ? fallbackRowOffsetPx : rowOffsets[rowOffsets.size() / 2];

  // Right to left, so each item's shift only moves what is still to be drawn.
  std::stable_sort(targets.begin(), targets.end(), [&glyphs](std::size_t lhs, std::size_t rhs) {
    return glyphs[lhs].mainInk.minX() > glyphs[rhs].mainInk.minX();
  });

  Outcome outcome{main, {}, rowOffsetPx, retint};
  // Read from main rather than from the copy, whose corner may already have been overwritten.
  const Pixel background = pixelAt(main, 0, 0);
  int shift = 0;
  for (std::size_t target : targets) {
    const Glyph& glyph = glyphs[target];
    const auto [lo, hi] = mainRanges[target];
    const int left = shift + lo;
    const int right = shift + hi;
    // The right edge stays put and the left edge moves. Shrinking columns 40 to 60 to a width of
    // 14 gives move = (60 - 14) - 40 = 6, so all content to the left goes 6 columns right and the
    // next item, once at 10 to 30, is found at 16 to 36. Without a resize move is 0.
    const int newWidth = glyph.resized ? std::max(nearest(glyph.awayInk.width() * mainScale), 1) : hi - lo;
    const int move = (right - newWidth) - left;

    const Pixels strip = awayStrip(awayRanges[target]);
    const double awayRightPx = (glyph.awayInk.maxX() - awayOriginX) * awayScale;
    // The strip ends at a whole column that may lie past the ink's true edge; the scaled excess is
    // added so that the ink itself ends at right. An edge at 40.5 in a strip ending at 41 adds 1
    // column at ratio 2.
    const int stripRight = right + nearest((awayRanges[target].upper - awayRightPx) * ratio);
    const int stripLeft = stripRight - strip.width;

    // Row by row in place: the left part first (reads only columns left of the old icon),
    // then the background around it, then the new strip.
    Pixels& out = outcome.pixels;
    const int newLeft = right - newWidth;
    // Nothing from the item's right edge onwards is written, which protects the items already
    // drawn there.
    const int columnsToWrite = std::min(main.width, right);
    const int leftEnd = std::clamp(newLeft, 0, std::max(columnsToWrite, 0));
    const int keptFrom = std::clamp(move, 0, leftEnd);
    const int keptTo = std::clamp(std::min(left, main.width) + move, keptFrom, leftEnd);
    // Held to the right of leftEnd, so a strip wider than its slot loses columns instead of
    // covering the content on its left.
    const int stripFrom = std::clamp(stripLeft, leftEnd, std::max(columnsToWrite, leftEnd));
    const int stripTo = std::clamp(stripLeft + strip.width, stripFrom, std::max(columnsToWrite, leftEnd));
    for (int y = 0; y < main.height && columnsToWrite > 0; ++y) {
      std::uint8_t* row = &out.rgba[at(out, 0, y)];
      if (keptTo > keptFrom) {
        // Source and destination overlap in the same row, hence memmove. It must run before the
        // fills, which would wipe columns it still has to read.
        std::memmove(row + keptFrom * 4, row + (keptFrom - move) * 4, static_cast<std::size_t>(keptTo - keptFrom) * 4u);
      }
      fill(row, 0, keptFrom, background);
      fill(row, keptTo, columnsToWrite, background);
      // With an offset of 2, output row 5 takes strip row 3. Rows the strip does not reach keep
      // the background just filled in.
      const int stripY = y - rowOffsetPx;
      if (stripY < 0 || stripY >= strip.height || stripTo <= stripFrom) continue;
      std::memcpy(row + stripFrom * 4, &strip.rgba[at(strip, stripFrom - stripLeft, stripY)],
                  static_cast<std::size_t>(stripTo - stripFrom) * 4u);
    }
    shift += move;
    outcome.changes.push_back(Change{glyph.id, (hi - lo) / mainScale, newWidth / mainScale, move / mainScale});
  }
  return std::optional<Outcome>{std::move(outcome)};
}

}  // namespace DodiRerForeignRedraw
