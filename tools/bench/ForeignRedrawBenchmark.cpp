// Redrawing stale foreign icons into the covered bar's picture runs while our icons are away,
// each time one of them changes; this keeps the whole redraw of a 1,400 x 24 pt bar at 2x with
// six redrawn icons well inside a frame (under 5 ms).
#include "menu-bar/away/DodiRerForeignRedraw.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace DodiRerForeignRedraw;

constexpr double kScale = 2;
constexpr int kWidthPt = 1400;
constexpr int kHeightPt = 24;
constexpr int kWidth = kWidthPt * static_cast<int>(kScale);
constexpr int kHeight = kHeightPt * static_cast<int>(kScale);
constexpr int kItems = 20;
constexpr int kRedrawn = 6;

// Twenty icons of 18 pt, 26 pt apart, at the right of the bar: six stale foreign ones at the
// right end (one of them narrower now), two of our template icons and twelve unchanged ones.
struct Bar {
  Pixels main{std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 4, 0), kWidth, kHeight};
  Pixels away = main;
  std::vector<Glyph> glyphs;
  std::set<std::string> redrawIDs;
  std::set<std::string> templateOwnIDs;

  static void paint(Pixels& p, int x0, int x1, int y0, int y1, std::uint8_t grey, int seed) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto alpha = static_cast<std::uint8_t>(60 + (x * 7 + y * 3 + seed) % 196);
        const auto colour = static_cast<std::uint8_t>(grey * alpha / 255);
        const auto i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        p.rgba[i] = colour;
        p.rgba[i + 1] = colour;
        p.rgba[i + 2] = colour;
        p.rgba[i + 3] = alpha;
      }
    }
  }

  Bar() {
    for (int i = 0; i < kItems; ++i) {
      const std::string id = "item" + std::to_string(i);
      const double x = kWidthPt - 30 - (i + 1) * 26.0;
      const bool stale = i < kRedrawn;
      const bool ours = i == 8 || i == 14;
      const double awayWidth = i == 2 ? 14 : 18;
      glyphs.push_back({id, platform::Rect::make(x, 4, 18, 16), platform::Rect::make(x, 4, awayWidth, 16), i == 2});
      if (stale) redrawIDs.insert(id);
      if (ours) templateOwnIDs.insert(id);
      const int c0 = static_cast<int>(x * kScale);
      // Our bar draws templates black, the other one white, so the strips are recoloured too.
      paint(main, c0, c0 + 36, 10, 38, ours ? 0 : 20, i);
      paint(away, c0, c0 + static_cast<int>(awayWidth * kScale), 11, 39, ours ? 255 : 20, stale ? i + 5 : i);
    }
  }
};

void BM_Redraw(benchmark::State& state) {
  const Bar bar;
  resetOffsetsTriedForTesting();
  std::size_t changes = 0;
  for (auto _ : state) {
    auto result = redraw(bar.main, kScale, 0, bar.away, kScale, 0, bar.glyphs, bar.redrawIDs, bar.templateOwnIDs, 0);
    if (!result || !*result) {
      state.SkipWithError("redraw refused or drew nothing");
      break;
    }
    changes = (*result)->changes.size();
    benchmark::DoNotOptimize(result);
  }
  const double unchanged = kItems - kRedrawn;
  state.counters["redrawn"] = static_cast<double>(changes);
  state.counters["offsetsPerUnchangedIcon"] =
      static_cast<double>(offsetsTriedForTesting()) / (unchanged * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

// The search that aligns the rows, alone: one icon strip over its counterpart.
void BM_BestOffset(benchmark::State& state) {
  const Bar bar;
  const auto& ink = bar.glyphs[10].mainInk;  // an unchanged icon
  const ColumnRange range{static_cast<int>(ink.minX() * kScale), static_cast<int>(ink.maxX() * kScale)};
  const Pixels a = columns(bar.away, range);
  const Pixels b = columns(bar.main, range);
  for (auto _ : state) benchmark::DoNotOptimize(bestOffset(a, b, 3, 4));
}
BENCHMARK(BM_BestOffset)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
