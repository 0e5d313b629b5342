/*
 * Shifts the glyphs in a copy's picture to the positions remembered for its display. Stored
 * entries pass through row into the inputs of plan, which compares them with the drawn icons,
 * works out target centres in points and turns the shifts into pixel columns. Only a plan of kind
 * moved goes on to relaid, which must get the picture whose width the plan was made for. A plan
 * that refuses or moves nothing can still carry a new excess to store.
 */
#include "menu-bar/copies/DodiRerRelayLogic.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace DodiRerRelayLogic {

namespace {

// Halves away from zero.
int nearest(double x) { return static_cast<int>(std::lround(x)); }

constexpr double kOutlierPt = 3;
constexpr double kExcessKeptWithinPt = 0.25;
constexpr double kNoMoveUnderPt = 0.75;
constexpr double kNotARowPt = 80;

}  // namespace

std::optional<std::vector<Slot>> row(const platform::ValueArray& entries) {
  std::vector<Slot> slots;
  slots.reserve(entries.size());
  for (const auto& entry : entries) {
    const auto* pair = entry.as<platform::ValueArray>();
    // One malformed entry rejects the whole row, since slots are matched to icons by index and
    // skipping one would shift the rest. An empty list gives an empty row, not none.
    if (!pair || pair->size() != 2) return std::nullopt;
    const auto distance = (*pair)[0].doubleValue();
    const auto width = (*pair)[1].doubleValue();
    if (!distance || !width || !std::isfinite(*distance) || !std::isfinite(*width)) return std::nullopt;
    slots.push_back({*distance, *width});
  }
  return slots;
}

Plan plan(const Inputs& in) {
  Plan out;
  const std::size_t n = in.icons.size();
  if (n == 0 || in.row.empty()) return out;
  // The picture is aligned to the right end of the layout: with layoutMaxX 1440 and a 400 pt
  // frame, its first column stands at layout x 1040.
  const double left = in.layoutMaxX - in.placed.width();
  const double s = in.pictureWidth / std::max(1.0, in.placed.width());
  // About one point of margin on each side of a glyph, and at least one pixel.
  const int pad = std::max(1, nearest(s));
  const std::optional<double> stored =
      in.storedExcess && std::isfinite(*in.storedExcess) ? in.storedExcess : std::nullopt;

  // How much wider the own row draws each icon, and which icons agree with the median.
  std::vector<double> e(n, 0);
  std::vector<bool> measured(n, false);
  std::optional<double> excess;
  const bool countsAgree = in.row.size() == n;
  if (countsAgree) {
    for (std::size_t k = 0; k < n; ++k) e[k] = in.row[k].width - in.icons[k].width();
    std::vector<double> sorted = e;
    std::ranges::sort(sorted);
    // For an even count this is the upper of the two middle values. Excesses 2, 2, 2 and 9 give a
    // median of 2, and the fourth icon, 7 away, is marked as not measured.
    const double median = sorted[n / 2];
    for (std::size_t k = 0; k < n; ++k) measured[k] = std::abs(e[k] - median) <= kOutlierPt;
    // A stored 2.0 stays when the median is 2.2, but a median of 2.3 is handed back to be stored.
    if (!stored || !(std::abs(*stored - median) <= kExcessKeptWithinPt)) out.excessToStore = median;
    excess = median;
  } else {
    excess = stored;
  }
  if (!excess) {
    out.kind = Plan::Kind::refused;
    out.note = fmt::format("its own row does not match ({} remembered, {} drawn) and no measure of it - picture kept",
                           in.row.size(), n);
    return out;
  }

  // Where each icon's centre should stand.
  std::vector<double> target(n, 0);
  // When the counts differ no entry was measured, so this is true as well and the row is rebuilt
  // from its right end.
  const bool anyOutlier = std::ranges::any_of(measured, [](bool m) { return !m; });
  if (countsAgree && !anyOutlier) {
    for (std::size_t k = 0; k < n; ++k) target[k] = in.displayMaxX - in.row[k].distance;
  } else {
    std::vector<double> o(n, 0);
    std::vector<double> w(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
      // An icon without a measurement of its own is taken to grow by the common excess.
      o[k] = measured[k] ? e[k] : *excess;
      w[k] = std::max(1.0, in.icons[k].width() + o[k]);
    }
    const Slot& last = in.row.back();
    // Only the last slot anchors the rebuilt row, so this works when the counts differ. With the
    // display ending at 1440, a distance of 30 and a width of 20, the right edge is 1440 - (30 -
    // 10) = 1420.
    double r = in.displayMaxX - (last.distance - 0.5 * last.width);
    for (std::size_t k = n; k-- > 0;) {
      target[k] = r - 0.5 * w[k];
      // Half of each neighbour's excess comes out of the gap, so the spacing of the centres stays
      // as drawn. Two 20 pt icons 10 pt apart with an excess of 2 give a step of 22 + 10 - 2 = 30,
      // the original spacing.
      if (k > 0) r -= w[k] + (in.icons[k].minX - in.icons[k - 1].maxX) - 0.5 * (o[k] + o[k - 1]);
    }
  }

  std::vector<double> d(n, 0);
  for (std::size_t k = 0; k < n; ++k) d[k] = target[k] - (in.placed.minX() + in.icons[k].midX() - left);
  // A shift that is not a number can pass neither test below, so it is refused with the far ones.
  const bool allSmall = std::ranges::all_of(d, [](double x) { return std::abs(x) < kNoMoveUnderPt; });
  // One icon off by 0.75 pt or more is enough to go on, and then the whole row is planned.
  if (allSmall) return out;
  const bool anyFar = std::ranges::any_of(d, [](double x) { return !(std::abs(x) < kNotARowPt); });
  if (anyFar) {
    out.kind = Plan::Kind::refused;
    out.note = fmt::format("shift {:.1f} pt is not a row difference - picture kept", d[0]);
    return out;
  }

  const int width = in.pictureWidth;
  struct Span {
    std::size_t k;
    int lo, hi, to;
  };
  std::vector<Span> spans;
  for (std::size_t k = 0; k < n; ++k) {
    // Rounding outwards before adding the margin keeps partly covered edge columns. At 2 pixels
    // per point, a glyph starting 10.25 pt in gives floor(20.5) - 2 = 18.
    const int lo = std::max(0, static_cast<int>(std::floor((in.icons[k].minX - left) * s)) - pad);
    const int hi = std::min(static_cast<int>(std::ceil((in.icons[k].maxX - left) * s)) + pad, width);
    // An icon lying wholly outside the picture has no columns to move.
    if (lo >= hi) continue;
    spans.push_back({k, lo, hi, lo + nearest(d[k] * s)});
  }
  if (spans.empty()) return out;
  int overhang = 0;
  bool first = true;
  int maxLo = 0;
  for (const auto& span : spans) {
    const int over = span.to + (span.hi - span.lo) - width;
    overhang = first ? over : std::max(overhang, over);
    maxLo = first ? span.lo : std::max(maxLo, span.lo);
    first = false;
  }
  // Widening is all or nothing. With a limit of 5 pt at 2 pixels per point, an overhang of 10
  // pixels widens the picture, while 12 leaves its width alone and the row is held back instead.
  const bool widened = overhang > 0 && overhang <= in.widenUpToPt * s;
  out.newWidth = widened ? width + overhang : width;
  out.widenedPx = widened ? overhang : 0;
  // The column just left of the rightmost span, so that the added columns repeat bar and not the
  // last glyph.
  out.fillColumn = std::max(0, maxLo - 1);
  int remaining = 0;
  for (const auto& span : spans) remaining = std::max(remaining, span.to + (span.hi - span.lo) - out.newWidth);
  for (const auto& span : spans) {
    const int length = span.hi - span.lo;
    // Every span gives up the same remaining pixels, which preserves the spacing. The clamps then
    // keep each span inside the picture, because relaid copies to these columns without checking
    // them.
    const int to = std::min(out.newWidth - length, std::max(0, span.to - remaining));
    const Icon& icon = in.icons[span.k];
    // The reported span follows the final, clamped column and leaves out the margin, so it
    // describes where the glyph really ends up.
    const double minX = (to - span.lo) / s + in.placed.minX() + (icon.minX - left);
    out.moves.push_back({icon.id, span.lo, span.hi, to, minX, minX + icon.width()});
  }
  out.widenedPt = out.widenedPx / s;
  out.kind = Plan::Kind::moved;
  out.note = fmt::format("{} glyphs moved onto its own row, first by {:.1f} pt, last by {:.1f} pt", n, d.front(),
                         d.back());
  if (remaining >= 1) {
    out.note += fmt::format(", the row held {:.1f} pt left - its last glyph at the copy's right end", remaining / s);
  } else if (widened) {
    out.note += fmt::format(", the picture widened {:.1f} pt right for its last glyph", overhang / s);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> relaid(const std::vector<std::uint8_t>& pixels, int width, int height,
                                                const Plan& plan) {
  if (plan.kind != Plan::Kind::moved || width <= 0 || height <= 0 || plan.newWidth < width) return std::nullopt;
  // The factors are widened before multiplying, so the size check itself cannot overflow an int.
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return std::nullopt;
  const int w = plan.newWidth;
  const auto at = [w](int x, int y) { return (static_cast<std::size_t>(y) * w + x) * 4; };
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * height * 4, 0);
  for (int y = 0; y < height; ++y) {
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width * 4), width * 4,
                out.begin() + static_cast<std::ptrdiff_t>(at(0, y)));
    const int fill = std::min(plan.fillColumn, width - 1);
    for (int x = width; x < w; ++x) std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(at(fill, y)), 4,
                                                out.begin() + static_cast<std::ptrdiff_t>(at(x, y)));
  }
  // Both passes below read from this untouched snapshot. Reading from the output would pick up
  // glyphs already erased or pasted where spans overlap.
  const std::vector<std::uint8_t> kept = out;
  for (const auto& move : plan.moves) {
    // These are the bar columns just outside the span; hi is exclusive, so it is already the first
    // column past the glyph.
    const int a = std::max(move.lo - 1, 0);
    const int b = std::min(move.hi, w - 1);
    // A span at the left edge takes the bar on its right; one at the right end the bar on its left.
    const bool takeRight = move.lo == 0 && move.hi < width && b != a;
    // Equal columns must end up here, since the blend below divides by their difference.
    const bool takeLeft = move.hi >= width || b == a;
    for (int y = 0; y < height; ++y) {
      for (int x = move.lo; x < move.hi; ++x) {
        for (int c = 0; c < 4; ++c) {
          const double from = kept[at(a, y) + c];
          const double to = kept[at(b, y) + c];
          double value = 0;
          if (takeRight) {
            value = to;
          } else if (takeLeft) {
            value = from;
          } else {
            // With a = 9, b = 19 and channel values 100 and 120, column 14 gets 110.
            const double t = static_cast<double>(x - a) / (b - a);
            value = from + (to - from) * t;
          }
          out[at(x, y) + c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
      }
    }
  }
  // Pasting waits until all the old spans are erased; in a single loop, erasing one span could
  // wipe a glyph just pasted there.
  for (const auto& move : plan.moves) {
    const int length = move.hi - move.lo;
    for (int y = 0; y < height; ++y) {
      std::copy_n(kept.begin() + static_cast<std::ptrdiff_t>(at(move.lo, y)), length * 4,
                  out.begin() + static_cast<std::ptrdiff_t>(at(move.to, y)));
    }
  }
  return out;
}

}  // namespace DodiRerRelayLogic
