// The ink analysis of a full-width glyph photograph (3456 x 78 px) runs on the main thread at
// every packed-cover presentation; this keeps an eye on its cost.
#include "menu-bar/cover/DodiRerStripTable.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"

#include <benchmark/benchmark.h>

namespace {

using namespace DodiRerGlyphBoxes;

constexpr int kWidth = 3456;
constexpr int kHeight = 78;
constexpr double kScale = 2;

struct Bar {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  std::vector<Frame> frames;

  Bar() {
    // 40 items of 38 pt frames that overlap their neighbours by 2 pt; glyphs of 16 pt with a spill now and then.
    for (int i = 0; i < 40; ++i) {
      const double x = 20 + i * 42.0;
      frames.push_back({"item" + std::to_string(i), platform::Rect::make(x - 2, 0, 42, 39)});
      const int c0 = static_cast<int>((x + 10) * kScale);
      const int c1 = c0 + 32 + (i % 5 == 0 ? 40 : 0);
      for (int y = 18; y < 60; ++y)
        for (int c = c0; c < std::min(c1, kWidth); ++c)
          pixels[static_cast<std::size_t>((y * kWidth + c) * 4 + 3)] =
              static_cast<std::uint8_t>(40 + (c * 7 + y) % 216);
    }
  }
  Photo photo() const { return {pixels, kWidth, kHeight, {0, 0}, kScale}; }
};

void BM_InkBoxesPipeline(benchmark::State& state) {
  const Bar bar;
  const Photo photo = bar.photo();
  for (auto _ : state) {
    const auto seeded = seedFrames(bar.frames);
    auto found = boxes(photo, seeded);
    found = spillTrimmed(found, seeded, photo, 24);
    found = grown(found, photo, 24);
    found = splitOverlaps(found, photo);
    benchmark::DoNotOptimize(overlaps(found));
    benchmark::DoNotOptimize(faintEdges(found, photo));
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_InkBoxesPipeline)->Unit(benchmark::kMicrosecond);

void BM_SolidShot(benchmark::State& state) {
  const Bar bar;
  for (auto _ : state) {
    benchmark::DoNotOptimize(barShotIsSolid(bar.pixels));
    benchmark::DoNotOptimize(solidInkColumns(bar.pixels, kWidth, kHeight, 16));
  }
}
BENCHMARK(BM_SolidShot)->Unit(benchmark::kMicrosecond);

void BM_StripTableLookup(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(DodiRerStripTable::kPackedBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  const auto set = DodiRerStripTable::decode(bytes);
  const auto& table = set->at(BarMode::dark);
  float v = 0;
  for (auto _ : state) {
    v = v > 1 ? 0 : v + 0.0137f;
    benchmark::DoNotOptimize(table.lookup(37, {v, 1 - v, v * 0.5f}));
  }
}
BENCHMARK(BM_StripTableLookup);

}  // namespace

BENCHMARK_MAIN();
