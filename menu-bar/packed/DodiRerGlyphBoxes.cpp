/*
 * Finds the ink of each icon in a photograph of the bar and gives it a tight box in points. Frames
 * say where to look, boxes measures the ink inside them, and the later steps cut off a neighbour's
 * ink, take in ink that runs on past an edge, and share out what still overlaps. Work is done in
 * whole pixels, with column ranges that exclude their end and row ranges that include it. On an
 * unusable photo, boxes returns nothing and the steps that adjust boxes return their input.
 */
#include "menu-bar/packed/DodiRerGlyphBoxes.h"

#include "menu-bar/packed/DodiRerInkScan.h"

#include <algorithm>

namespace DodiRerInkScan {

// Marks a column as soon as one of its pixels reaches the ink alpha, which is the fourth byte of
// each pixel. The size isn't checked here, so the photo must have passed usable() first.
std::vector<std::uint8_t> inkColumns(const DodiRerGlyphBoxes::Photo& photo) {
  std::vector<std::uint8_t> columns(static_cast<std::size_t>(photo.widthPx), 0);
  const std::uint8_t* row = photo.pixels.data();
  const std::size_t stride = static_cast<std::size_t>(photo.widthPx) * 4;
  for (int y = 0; y < photo.heightPx; ++y, row += stride)
    for (int x = 0; x < photo.widthPx; ++x) columns[static_cast<std::size_t>(x)] |= row[x * 4 + 3] >= kInkAlpha;
  return columns;
}

// Columns outside the photo are clamped away; an empty range or one without ink gives no rows.
std::optional<RowSpan> inkRows(const DodiRerGlyphBoxes::Photo& photo, long long c0, long long c1) {
  c0 = std::max(c0, 0LL);
  c1 = std::min(c1, static_cast<long long>(photo.widthPx));
  if (c0 >= c1) return std::nullopt;
  auto rowHasInk = [&](long long y) {
    for (long long x = c0; x < c1; ++x)
      if (alphaAt(photo, x, y) >= kInkAlpha) return true;
    return false;
  };
  long long top = 0;
  while (top < photo.heightPx && !rowHasInk(top)) ++top;
  if (top == photo.heightPx) return std::nullopt;
  // The row at top is known to hold ink, so the search upwards can stop there.
  long long bottom = photo.heightPx - 1;
  while (bottom > top && !rowHasInk(bottom)) --bottom;
  return RowSpan{top, bottom};
}

}  // namespace DodiRerInkScan

namespace DodiRerGlyphBoxes {

using namespace DodiRerInkScan;
using platform::Rect;

namespace {

// A stable sort, so boxes with equal left edges keep the order they came in.
void sortByLeftEdge(std::vector<Box>& boxes) {
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const Box& a, const Box& b) { return a.rect.minX() < b.rect.minX(); });
}

// Points into the given list, so the result is valid only while that list is unchanged; the first
// match wins.
const Frame* frameWithID(const std::vector<Frame>& frames, const std::string& id) {
  for (const auto& frame : frames)
    if (frame.id == id) return &frame;
  return nullptr;
}

// Pixel columns from lo up to but not including hi.
struct Span {
  long long lo = 0;
  long long hi = 0;
};

// Rounding brings a box made by rectFromPixels back to the columns it came from. With the origin
// at 100 and scale 2, an edge at 110 is column 20.
Span columnSpan(const Rect& rect, const Photo& photo) {
  return {roundedPx((rect.minX() - photo.originPt.x) * photo.scale),
          roundedPx((rect.maxX() - photo.originPt.x) * photo.scale)};
}

// The right column is excluded and the bottom row included, hence the 1 added to the height.
// Columns 20 to 30 and rows 4 to 9 at scale 2 give 5 by 3 points.
Rect rectFromPixels(const Photo& photo, long long lo, long long hi, long long top, long long bottom) {
  const double s = photo.scale;
  return Rect::make(static_cast<double>(lo) / s + photo.originPt.x, static_cast<double>(top) / s + photo.originPt.y,
                    static_cast<double>(hi - lo) / s, static_cast<double>(bottom - top + 1) / s);
}

}  // namespace

bool Photo::usable() const {
  if (widthPx <= 0 || heightPx <= 0 || !(scale > 0)) return false;
  // Dividing the byte count avoids a product of width, height and 4 that could overflow.
  return pixels.size() / 4 / static_cast<std::size_t>(widthPx) >= static_cast<std::size_t>(heightPx);
}

// Opaque above startRow, then a linear fall that reaches 0 on the bar's last row and stays there.
// With startRow 2, barRows 6 and 8 rows the values are 255, 255, 191, 128, 64, 0, 0, 0.
std::vector<std::uint8_t> FootFade::alphas(int rows) const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(rows, 0)), 0);
  for (int i = 0; i < rows; ++i) {
    if (i < startRow) {
      out[static_cast<std::size_t>(i)] = 255;
    } else if (i < barRows - 1) {
      // The divisor is at least 2 here, since i is not below startRow and is below barRows - 1.
      const double t = 1.0 - static_cast<double>(i - startRow + 1) / static_cast<double>(barRows - startRow);
      out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(std::round(t * 255), 0.0, 255.0));
    }
  }
  return out;
}

// Where two frames overlap partly, both give up the shared strip: 0 to 30 and 25 to 50 become 0 to
// 25 and 30 to 50. A frame inside another changes neither. The input frames are compared
// throughout, so the order doesn't matter.
std::vector<Frame> seedFrames(const std::vector<Frame>& frames) {
  std::vector<Frame> seeded;
  seeded.reserve(frames.size());
  for (const auto& f : frames) {
    double l = f.rect.minX();
    double r = f.rect.maxX();
    for (const auto& o : frames) {
      if (o.id == f.id) continue;
      if (o.rect.minX() < f.rect.minX() && f.rect.minX() < o.rect.maxX() && o.rect.maxX() < f.rect.maxX())
        l = std::max(l, o.rect.maxX());
      if (f.rect.minX() < o.rect.minX() && o.rect.minX() < f.rect.maxX() && f.rect.maxX() < o.rect.maxX())
        r = std::min(r, o.rect.minX());
    }
    Frame out = f;
    // If the neighbours leave nothing over, the frame stays whole.
    if (l < r) out.rect = Rect::make(l, f.rect.minY(), r - l, f.rect.height());
    seeded.push_back(std::move(out));
  }
  return seeded;
}

std::vector<Box> boxes(const Photo& photo, const std::vector<Frame>& frames) {
  std::vector<Box> found;
  if (!photo.usable()) return found;
  const double s = photo.scale;
  for (const auto& frame : frames) {
    // Rounding outwards keeps pixels the frame covers only in part. Adding the width to 0LL gives
    // clamp three arguments of one type.
    const long long c0 = std::clamp(floorPx((frame.rect.minX() - photo.originPt.x) * s), 0LL, 0LL + photo.widthPx);
    const long long c1 = std::clamp(ceilPx((frame.rect.maxX() - photo.originPt.x) * s), 0LL, 0LL + photo.widthPx);
    const long long r0 = std::clamp(floorPx((frame.rect.minY() - photo.originPt.y) * s), 0LL, 0LL + photo.heightPx);
    const long long r1 = std::clamp(ceilPx((frame.rect.maxY() - photo.originPt.y) * s), 0LL, 0LL + photo.heightPx);
    if (c0 >= c1 || r0 >= r1) continue;
    // The minima start past the range and the maxima below it, so a maxC still at -1 means that no
    // ink was found.
    long long minC = c1, maxC = -1, minR = r1, maxR = -1;
    for (long long y = r0; y < r1; ++y) {
      const std::uint8_t* row = photo.pixels.data() + static_cast<std::size_t>(y * photo.widthPx * 4);
      for (long long x = c0; x < c1; ++x) {
        if (row[x * 4 + 3] < kInkAlpha) continue;
        minC = std::min(minC, x);
        maxC = std::max(maxC, x);
        minR = std::min(minR, y);
        maxR = y;
      }
    }
    // A frame without ink gets no box, so the result can be shorter than the list of frames.
    if (maxC < 0) continue;
    found.push_back({frame.id, rectFromPixels(photo, minC, maxC + 1, minR, maxR)});
  }
  sortByLeftEdge(found);
  return found;
}

// When ink at a box's edge runs on into another icon's frame, the run at that edge is the
// neighbour's; it is cut off together with the clear columns after it. A box without a frame of
// its own, or with no columns inside the photo, passes unchanged.
std::vector<Box> spillTrimmed(const std::vector<Box>& input, const std::vector<Frame>& frames, const Photo& photo,
                              double limitPt) {
  if (!photo.usable()) return input;
  const auto ink = inkColumns(photo);
  const long long width = photo.widthPx;
  const long long reach = roundedPx(limitPt * photo.scale);
  std::vector<Span> frameSpans;
  frameSpans.reserve(frames.size());
  for (const auto& frame : frames) frameSpans.push_back(columnSpan(frame.rect, photo));
  auto isInk = [&](long long c) { return c >= 0 && c < width && ink[static_cast<std::size_t>(c)]; };

  std::vector<Box> out;
  out.reserve(input.size());
  for (const auto& box : input) {
    auto belongsToOther = [&](long long c) {
      for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].id != box.id && frameSpans[i].lo <= c && c < frameSpans[i].hi) return true;
      return false;
    };
    const Frame* frame = frameWithID(frames, box.id);
    if (!frame) {
      out.push_back(box);
      continue;
    }
    const auto [b0, b1] = columnSpan(box.rect, photo);
    const long long start = std::max(b0, 0LL);
    const long long end = std::min(b1, width);
    if (start >= end) {
      out.push_back(box);
      continue;
    }
    const auto [f0, f1] = columnSpan(frame->rect, photo);
    long long newLeft = start;
    long long newEnd = end;

    // Only a box that starts at or before its frame's edge can hold spill on this side; b0 of at
    // least 1 also makes start - 1 a real column.
    if (b0 >= 1 && b0 <= f0 && isInk(start - 1)) {
      bool joined = belongsToOther(start - 1);
      if (!joined && b0 >= 2 && reach >= 2) {
        for (long long c = start - 2; c >= std::max(start - reach, 0LL); --c) {
          // A clear column ends the run, so ink beyond it isn't joined to this box.
          if (!isInk(c)) break;
          if (belongsToOther(c)) {
            joined = true;
            break;
          }
        }
      }
      if (joined) {
        // With ink in columns 20 to 23, clear columns 24 to 26 and ink again from 27, the new left
        // edge is 27. If the box is one unbroken run, c reaches the end and the edge stays.
        long long c = start;
        while (c < end && isInk(c)) ++c;
        while (c < end && !isInk(c)) ++c;
        if (c < end) newLeft = c;
      }
    }

    // The end is excluded, so column end is the first one outside the box.
    if (b1 < width && b1 >= f1 && isInk(end)) {
      bool joined = belongsToOther(end);
      if (!joined && reach >= 1) {
        for (long long c = end + 1; c <= std::min(end + reach, width - 1); ++c) {
          if (!isInk(c)) break;
          if (belongsToOther(c)) {
            joined = true;
            break;
          }
        }
      }
      if (joined) {
        // Walks back over the last run and the gap before it, but never past the left edge just
        // found.
        long long c = end - 1;
        while (c >= newLeft && isInk(c)) --c;
        if (c >= newLeft) {
          while (c >= newLeft && !isInk(c)) --c;
          if (c >= newLeft) newEnd = c + 1;
        }
      }
    }

    // An unchanged box is returned as it came, without being rounded to pixels.
    if ((newLeft == b0 && newEnd == b1) || newLeft >= newEnd) {
      out.push_back(box);
      continue;
    }
    // The part cut off may have been the tallest, so the rows are measured again.
    const auto rows = inkRows(photo, newLeft, newEnd);
    out.push_back(rows ? Box{box.id, rectFromPixels(photo, newLeft, newEnd, rows->top, rows->bottom)} : box);
  }
  return out;
}

// Widens each box over ink that joins its edges, by at most limitPt; 3 points at scale 2 are 6
// columns. Neighbours are never grown into.
std::vector<Box> grown(const std::vector<Box>& input, const Photo& photo, double limitPt) {
  if (!photo.usable()) return input;
  const auto ink = inkColumns(photo);
  const long long width = photo.widthPx;
  const long long reach = roundedPx(limitPt * photo.scale);
  auto isInk = [&](long long c) { return c >= 0 && c < width && ink[static_cast<std::size_t>(c)]; };

  std::vector<Box> sorted = input;
  sortByLeftEdge(sorted);
  std::vector<Span> spans;
  spans.reserve(sorted.size());
  for (const auto& box : sorted) spans.push_back(columnSpan(box.rect, photo));
  // The right limit is the next box's edge before growth, the left limit the previous box's edge
  // after it. Ink between two boxes therefore goes to the left one first.
  const std::vector<Span> incoming = spans;

  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const long long leftBound = k == 0 ? 0 : spans[k - 1].hi;
    const long long rightBound = k + 1 < sorted.size() ? incoming[k + 1].lo : width;
    const long long lo = incoming[k].lo;
    const long long hi = incoming[k].hi;
    long long newLo = lo;
    while (newLo - 1 >= leftBound && newLo - 1 >= 0 && lo - (newLo - 1) <= reach && isInk(newLo - 1)) --newLo;
    long long newHi = hi;
    const long long cap = std::min(rightBound, width);
    if (hi < cap && reach >= 1) {
      // Starts from the full reach and is pulled back to the first clear column or to the cap,
      // whichever comes first.
      newHi = hi + reach;
      for (long long c = hi; c < hi + reach; ++c) {
        if (c >= cap) {
          newHi = cap;
          break;
        }
        if (!isInk(c)) {
          newHi = c;
          break;
        }
      }
    }
    spans[k] = {newLo, newHi};
  }

  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const auto rows = inkRows(photo, spans[k].lo, spans[k].hi);
    // Without ink in its columns a box keeps its rectangle.
    if (rows) sorted[k].rect = rectFromPixels(photo, spans[k].lo, spans[k].hi, rows->top, rows->bottom);
  }
  return sorted;
}

// Shares each overlap between neighbours at its middle, working from left to right. Ties in the
// left edge are broken by id, so the result doesn't depend on the input order.
std::vector<Box> splitOverlaps(const std::vector<Box>& input, const Photo& photo) {
  if (!photo.usable()) return input;
  std::vector<Box> sorted = input;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Box& a, const Box& b) {
    if (a.rect.minX() != b.rect.minX()) return a.rect.minX() < b.rect.minX();
    return a.id < b.id;
  });
  if (sorted.size() < 2) return sorted;
  std::vector<Span> spans;
  spans.reserve(sorted.size());
  for (const auto& box : sorted) spans.push_back(columnSpan(box.rect, photo));

  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    Span& a = spans[i];
    Span& b = spans[i + 1];
    if (b.lo >= a.hi) continue;
    // A containment can't be shared fairly; leave every box as it came.
    if (b.lo <= a.lo || b.hi <= a.hi) return sorted;
    // Columns 10 to 30 and 24 to 50 share 6, so the cut falls at 27. The limits below hold it
    // inside both boxes, so that neither loses its last column.
    const long long half = std::max((a.hi - b.lo) / 2, 1LL);
    long long cut = std::min(b.hi - 1, b.lo + half);
    cut = std::max(a.lo + 1, cut);
    a.hi = cut;
    b.lo = cut;
  }

  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const double s = photo.scale;
    Rect& rect = sorted[k].rect;
    const auto rows = inkRows(photo, spans[k].lo, spans[k].hi);
    // A part left without ink keeps its former top and height.
    const double y = rows ? static_cast<double>(rows->top) / s + photo.originPt.y : rect.minY();
    const double h = rows ? static_cast<double>(rows->bottom - rows->top + 1) / s : rect.height();
    rect = Rect::make(static_cast<double>(spans[k].lo) / s + photo.originPt.x, y,
                      static_cast<double>(spans[k].hi - spans[k].lo) / s, h);
  }
  return sorted;
}

// Compares only neighbours in left-edge order; boxes that merely touch don't count.
std::vector<std::pair<std::string, std::string>> overlaps(const std::vector<Box>& input) {
  std::vector<Box> sorted = input;
  sortByLeftEdge(sorted);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
    if (sorted[i + 1].rect.minX() < sorted[i].rect.maxX()) pairs.emplace_back(sorted[i].id, sorted[i + 1].id);
  return pairs;
}

}  // namespace DodiRerGlyphBoxes
