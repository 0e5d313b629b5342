// The checks the cover runs on final ink boxes before it shows or repaints a packed cover.
#include "menu-bar/packed/DodiRerGlyphBoxes.h"

#include "menu-bar/packed/DodiRerInkScan.h"

#include <algorithm>
#include <cmath>

namespace DodiRerGlyphBoxes {

using namespace DodiRerInkScan;
using platform::Rect;

namespace {
// Alpha from which a pixel counts as strong. It lies well above kInkAlpha, so a column can hold
// ink and still be faint.
constexpr std::uint8_t kStrongAlpha = 41;
}

// Reports icons that were drawn before, have no box now, and whose frame has hardly changed, so
// that a move or a resize does not explain the missing ink. Results follow the order of `frames`.
std::vector<std::string> lostInk(const std::vector<Frame>& previousFrames, const std::set<std::string>& previouslyDrawn,
                                 const std::vector<Frame>& frames, const std::vector<Box>& boxes) {
  std::map<std::string, Rect> previous;
  // try_emplace keeps the first frame when an id occurs twice.
  for (const auto& frame : previousFrames) previous.try_emplace(frame.id, frame.rect);
  std::set<std::string> inked;
  for (const auto& box : boxes) inked.insert(box.id);
  std::vector<std::string> lost;
  for (const auto& frame : frames) {
    if (!previouslyDrawn.contains(frame.id) || inked.contains(frame.id)) continue;
    const auto was = previous.find(frame.id);
    if (was == previous.end()) continue;
    // Both differences must stay under half a point: a left edge going from 100 to 100.4 still
    // counts as the same place, 100.5 does not.
    if (std::abs(was->second.minX() - frame.rect.minX()) < 0.5 &&
        std::abs(was->second.width() - frame.rect.width()) < 0.5)
      lost.push_back(frame.id);
  }
  return lost;
}

// An own icon's ink should cover the middle of its frame. Ink that misses it suggests the box and
// the frame do not belong together.
std::vector<std::string> ownInkOffFrame(const std::vector<Box>& boxes, const std::vector<Frame>& frames,
                                        const std::set<std::string>& own) {
  std::map<std::string, Rect> byID;
  for (const auto& box : boxes) byID.try_emplace(box.id, box.rect);
  std::vector<std::string> off;
  for (const auto& frame : frames) {
    // Frames narrower than 8 points are not judged.
    if (!own.contains(frame.id) || frame.rect.width() < 8) continue;
    const auto box = byID.find(frame.id);
    // Having no box at all is not reported here; lostInk looks at that case.
    if (box == byID.end()) continue;
    const double mid = frame.rect.midX();
    // The box must reach at least one point to each side of the middle. For a frame from 100 to
    // 124 the middle is 112, so a box starting at 111.5 is off, while one from 104 to 120 passes.
    if (box->second.minX() > mid - 1 || box->second.maxX() < mid + 1) off.push_back(frame.id);
  }
  return off;
}

UnresolvedOverlapDisposition unresolvedOverlapDisposition(const std::vector<Box>& input,
                                                          const std::set<std::string>& ownIDs) {
  using Kind = UnresolvedOverlapDisposition::Kind;
  std::vector<Box> sorted = input;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Box& a, const Box& b) { return a.rect.minX() < b.rect.minX(); });
  std::optional<double> ownLeft;
  for (const auto& box : sorted)
    if (ownIDs.contains(box.id)) ownLeft = std::min(ownLeft.value_or(box.rect.minX()), box.rect.minX());
  // Without an own box there is no edge to compare with, so the answer is refuse even if nothing
  // overlaps.
  if (!ownLeft) return {Kind::refuse, 0};
  std::optional<double> maxX;
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    const Rect& a = sorted[i].rect;
    const Rect& b = sorted[i + 1].rect;
    // Boxes that merely touch do not overlap.
    if (!(a.maxX() > b.minX())) continue;
    // With boxes 10 to 30 and 25 to 40 and an own box at 60, the overlap ends at 40 and maxX
    // becomes 40. Had the second box reached 65, the answer would be refuse.
    if (a.maxX() > *ownLeft || b.maxX() > *ownLeft) return {Kind::refuse, 0};
    maxX = std::max({maxX.value_or(a.maxX()), a.maxX(), b.maxX()});
  }
  if (!maxX) return {Kind::none, 0};
  return {Kind::leftOfOwnIcons, *maxX};
}

// Pulls the rightmost box back when its right edge has slipped a little to the left of where it
// rested on the same screen; otherwise its present place becomes the new resting edge.
RestingResult restoringRestingRightEdge(const std::vector<Box>& boxes, const std::vector<Frame>& frames,
                                        double screenMaxX, const std::optional<RestingRightEdge>& resting) {
  // Nothing was measured, so the remembered edge is kept for a later call.
  if (boxes.empty()) return {boxes, resting};
  const Box* rightmost = &boxes.front();
  for (const auto& box : boxes)
    if (box.rect.minX() > rightmost->rect.minX()) rightmost = &box;
  double frameWidth = 0;
  for (const auto& frame : frames)
    if (frame.id == rightmost->id) {
      frameWidth = frame.rect.width();
      break;
    }
  if (resting && resting->screenMaxX == screenMaxX) {
    const double shift = resting->box.maxX() - rightmost->rect.maxX();
    // Only a slip to the left of at most 12 points is undone. A resting edge at 1420 and a box now
    // ending at 1414 give a shift of 6, which is restored; an edge at 1400 gives 20 and is
    // accepted as the new one.
    if (shift > 0 && shift <= 12) {
      const Rect r = rightmost->rect;
      // If the frame's width changed, the new box is only slid over and keeps its own width.
      // Otherwise it takes the remembered left edge and width, with its present vertical extent.
      const Rect restored = frameWidth != resting->frameWidth
                                ? r.offsetBy(shift, 0)
                                : Rect::make(resting->box.minX(), r.minY(), resting->box.width(), r.height());
      const std::string id = rightmost->id;
      std::vector<Box> out = boxes;
      for (auto& box : out)
        if (box.id == id) box.rect = restored;
      // The old resting edge is returned unchanged, so repeated small slips are measured from one
      // place and cannot add up unnoticed.
      return {std::move(out), resting};
    }
  }
  return {boxes, RestingRightEdge{screenMaxX, rightmost->rect, frameWidth}};
}

// Measures how far each box's outer columns stay below kStrongAlpha. At scale 2, for columns 20 up
// to but not including 40 with strong ones from 23 to 38, left is 1.5 points and right is 0.5.
std::map<std::string, FaintEdge> faintEdges(const std::vector<Box>& boxes, const Photo& photo) {
  std::map<std::string, FaintEdge> edges;
  if (!photo.usable()) return edges;
  const double s = photo.scale;
  for (const auto& box : boxes) {
    const long long c0 = std::max(0LL, roundedPx((box.rect.minX() - photo.originPt.x) * s));
    const long long c1 = std::min(0LL + photo.widthPx, roundedPx((box.rect.maxX() - photo.originPt.x) * s));
    // Rows are rounded outwards so that a partly covered row is still searched.
    const long long r0 = std::max(0LL, floorPx((box.rect.minY() - photo.originPt.y) * s));
    const long long r1 = std::min(0LL + photo.heightPx, ceilPx((box.rect.maxY() - photo.originPt.y) * s));
    if (c0 >= c1 || r0 >= r1) continue;
    auto strongColumn = [&](long long x) {
      for (long long y = r0; y < r1; ++y)
        if (alphaAt(photo, x, y) >= kStrongAlpha) return true;
      return false;
    };
    long long i = c0;
    while (i < c1 && !strongColumn(i)) ++i;
    // No strong column anywhere, so there is no edge to measure from.
    if (i == c1) continue;
    long long k = c1 - 1;
    while (k > i && !strongColumn(k)) --k;
    edges[box.id] = FaintEdge{static_cast<double>(i - c0) / s, static_cast<double>(c1 - 1 - k) / s};
  }
  return edges;
}

// Groups loose ink columns into runs and gives each wide enough run a box whose height comes from
// the ink in the photograph.
std::vector<Box> unlistedInkBoxes(const Photo& photo, std::vector<double> columnsPt, double mergeGapPt,
                                  double minWidthPt) {
  std::vector<Box> found;
  if (!photo.usable()) return found;
  std::sort(columnsPt.begin(), columnsPt.end());
  std::vector<std::pair<double, double>> runs;
  for (const double x : columnsPt) {
    if (!runs.empty() && x - runs.back().second <= mergeGapPt)
      runs.back().second = x;
    else
      runs.emplace_back(x, x);
  }
  const double s = photo.scale;
  for (const auto& [lo, hi] : runs) {
    // Positions mark single pixel columns, so one pixel is added to the width: at scale 2, columns
    // from 10 to 13.5 are 4 points wide.
    if (!(hi - lo + 1 / s >= minWidthPt)) continue;
    const long long c0 = std::max(0LL, roundedPx((lo - photo.originPt.x) * s));
    // `hi` is the last column inside the run; the added 1 makes c1 exclusive.
    const long long c1 = std::min(roundedPx((hi - photo.originPt.x) * s) + 1, 0LL + photo.widthPx);
    if (c0 >= c1) continue;
    const auto rows = inkRows(photo, c0, c1);
    if (!rows) continue;
    // Numbered by boxes found, so skipped runs leave no gaps in the ids.
    found.push_back({"u" + std::to_string(found.size()),
                     Rect::make(static_cast<double>(c0) / s + photo.originPt.x,
                                static_cast<double>(rows->top) / s + photo.originPt.y, static_cast<double>(c1 - c0) / s,
                                static_cast<double>(rows->bottom - rows->top + 1) / s)});
  }
  return found;
}

// Finds icons much fainter than the strongest one in the same set of peaks.
std::vector<std::string> fadedIDs(const std::vector<Peak>& peaks) {
  std::vector<std::string> faded;
  if (peaks.empty()) return faded;
  int largest = peaks.front().peak;
  for (const auto& p : peaks) largest = std::max(largest, p.peak);
  // Without one clearly strong icon there is no yardstick, and nothing is called faded.
  if (largest < 200) return faded;
  // The half is cut to a whole number: with a largest peak of 255 the threshold is 127, so 126 is
  // faded and 127 is not. Peaks under 2 are no ink and are left out.
  const auto threshold = static_cast<long long>(static_cast<double>(largest) * 0.5);
  for (const auto& p : peaks)
    if (p.peak >= 2 && p.peak < threshold) faded.push_back(p.id);
  return faded;
}

std::vector<std::string> fadedDrawnIDs(const std::vector<Peak>& peaks, const std::set<std::string>& drawn) {
  // Filtered only afterwards, so icons that are not drawn still count towards the largest peak.
  std::vector<std::string> faded = fadedIDs(peaks);
  std::erase_if(faded, [&](const std::string& id) { return !drawn.contains(id); });
  return faded;
}

// Compares each icon with its own accepted peak rather than with its neighbours, so it can also
// notice all icons dimming together.
std::vector<Dimming> dimmedSinceAccepted(const std::vector<Peak>& peaks, const std::map<std::string, int>& accepted) {
  std::vector<Dimming> dimmed;
  for (const auto& p : peaks) {
    const auto was = accepted.find(p.id);
    // An icon never accepted, or accepted without ink, has nothing to lose.
    if (was == accepted.end() || was->second <= 1) continue;
    // An accepted peak of 201 gives 120, so 119 is dimmed and 120 is not. Unlike in fadedIDs, a
    // present peak of 0 counts.
    const auto threshold = static_cast<long long>(static_cast<double>(was->second) * 0.6);
    if (p.peak < threshold) dimmed.push_back({p.id, was->second, p.peak});
  }
  return dimmed;
}

}  // namespace DodiRerGlyphBoxes
