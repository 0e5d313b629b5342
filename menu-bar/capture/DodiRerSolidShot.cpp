// Photographs that came back opaque (a full-screen app's own bar) and the menus' end.
#include "menu-bar/packed/DodiRerGlyphBoxes.h"

#include <algorithm>
#include <cstdlib>

namespace DodiRerGlyphBoxes {

namespace {

// The largest difference among the three colour channels. Alpha is ignored, and red and blue may
// be swapped without changing the result.
int channelDistance(const std::uint8_t* a, const std::uint8_t* b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

struct Run {
  double lo = 0;
  double hi = 0;
};

// Columns 10, 11, 14 and 20 with a gap of 3 become the runs 10-14 and 20-20, since a step equal to
// the gap still joins.
std::vector<Run> mergedRuns(std::vector<double> columns, double gap) {
  std::sort(columns.begin(), columns.end());
  std::vector<Run> runs;
  for (const double x : columns) {
    if (!runs.empty() && x - runs.back().hi <= gap)
      runs.back().hi = x;
    else
      runs.push_back({x, x});
  }
  return runs;
}

}  // namespace

bool barShotIsSolid(Pixels pixels) {
  if (pixels.size() < 4) return false;
  std::size_t samples = 0;
  std::size_t clear = 0;
  // Starts at the first alpha byte and steps 28 bytes, so every seventh pixel is sampled. The size
  // check above guarantees at least one sample for the division.
  for (std::size_t i = 3; i < pixels.size(); i += 28) {
    ++samples;
    if (pixels[i] <= 7) ++clear;
  }
  // Of 1000 samples, 19 clear ones still count as solid, 20 do not.
  return static_cast<double>(clear) / static_cast<double>(samples) < 0.02;
}

long long solidShotInk(Pixels pixels, int widthPx) {
  if (widthPx < 2) return 0;
  // The ground colour is read from the second pixel of the second row, one in from the corner,
  // which takes rows packed without padding.
  const std::size_t ref = 4 * (static_cast<std::size_t>(widthPx) + 1);
  if (pixels.size() < 4 || pixels.size() <= ref + 3) return 0;
  const std::uint8_t* reference = pixels.data() + ref;
  long long count = 0;
  for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4)
    if (channelDistance(pixels.data() + i, reference) > 48) ++count;
  return count;
}

std::vector<bool> solidInkColumns(Pixels pixels, int widthPx, int rows, int delta) {
  if (widthPx < 2 || rows < 2) return {};
  const std::size_t width = static_cast<std::size_t>(widthPx);
  // Dividing avoids an overflow in width times rows. A picture too short gives an empty result,
  // unlike one without ink, which gives all false.
  if (pixels.size() / 4 / width < static_cast<std::size_t>(rows)) return {};
  const std::uint8_t* reference = pixels.data() + 4 * (width + 1);
  std::vector<bool> flags(width, false);
  for (std::size_t y = 0; y < static_cast<std::size_t>(rows); ++y) {
    const std::uint8_t* row = pixels.data() + y * width * 4;
    for (std::size_t x = 0; x < width; ++x)
      if (!flags[x] && channelDistance(row + x * 4, reference) > delta) flags[x] = true;
  }
  return flags;
}

// Looks for the one candidate followed by a narrow piece of ink, in two passes. With candidates
// 100, 200 and 300 and ink only from 205 to 215, just 200 has a run starting 1 to 22.5 pt after
// it, so 200 is returned.
std::optional<double> drawnMenusEnd(std::vector<double> candidates, std::vector<double> inkColumnsPt) {
  std::sort(candidates.begin(), candidates.end());
  if (candidates.size() < 2) return std::nullopt;
  const double last = candidates.back();
  std::sort(inkColumnsPt.begin(), inkColumnsPt.end());
  const auto runs = mergedRuns(inkColumnsPt, 3);

  auto firstRun = [&](double c) -> std::optional<Run> {
    for (const auto& run : runs)
      if (c + 1 <= run.lo && run.lo <= c + 22.5) return run;
    return std::nullopt;
  };
  auto inkIn = [&](auto&& inside) { return std::any_of(inkColumnsPt.begin(), inkColumnsPt.end(), inside); };

  std::vector<double> accepted;
  for (const double c : candidates) {
    const auto run = firstRun(c);
    if (!run || run->hi - run->lo > 16) continue;
    // First pass: beyond the candidate's own run, nothing may be drawn up to 22.5 pt past the last
    // candidate.
    if (!inkIn([&](double v) { return c + 22.5 < v && v <= last + 22.5; })) accepted.push_back(c);
  }
  if (accepted.size() == 1) return accepted.front();
  // Several matches are ambiguous, so there is no answer; the second pass is only for when none
  // matched.
  if (accepted.size() >= 2) return std::nullopt;

  for (const double c : candidates) {
    const auto run = firstRun(c);
    if (!run || run->hi - run->lo > 16) continue;
    // Second pass: the run must stand alone. For 205-215, ink at 193 crowds it, while ink at 227
    // is just far enough away.
    const bool crowded =
        inkIn([&](double v) { return (run->lo - 12 <= v && v < run->lo) || (run->hi < v && v < run->hi + 12); });
    if (!crowded) accepted.push_back(c);
  }
  if (accepted.size() == 1) return accepted.front();
  return std::nullopt;
}

double coveredMenusEnd(const std::vector<double>& candidates, double drawn, const std::vector<double>& inkColumnsPt) {
  if (candidates.empty()) return drawn;
  const double m = *std::min_element(candidates.begin(), candidates.end());
  if (!(drawn > m)) return drawn;
  // Ink from 2 pt before the leftmost candidate up to `drawn` keeps `drawn`. With candidates 100
  // and 200 and `drawn` 200, ink at 150 gives 200, and an empty stretch gives 100.
  for (const double v : inkColumnsPt)
    if (m - 2 <= v && v < drawn) return drawn;
  return m;
}

}  // namespace DodiRerGlyphBoxes
