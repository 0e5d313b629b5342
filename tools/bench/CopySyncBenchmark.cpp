// One copy sync of the packed cover with two other displays at 2x, on the path that costs
// most: each copy widened to where the menus end on its bar and its icons relaid onto the row
// remembered for that display. It runs after every colour look and edge check, so a pass
// should stay under 2 ms.
//
//   CopySyncBenchmark [benchmark flags]

#include "app/DodiRerDiag.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/sim/Driver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double kWidthPt = 400;
constexpr double kScale = 2;
constexpr int kIcons = 8;
constexpr double kIconPt = 16;
constexpr double kPitchPt = 40;

struct World {
  std::string home;
  sim::Driver driver;
  DodiRerCoverController cover;
  std::vector<std::uint32_t> others;

  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    home = pattern;
    sim::Driver::resetWorldForTesting(home);
    DodiRerDiag::resetForTesting();
    const platform::Screen screen = platform::Screens::all().front();
    others.push_back(driver.addDisplay(platform::Rect::make(screen.frame.maxX(), 0, 1920, 1080), kScale, "Left"));
    others.push_back(driver.addDisplay(platform::Rect::make(screen.frame.maxX() + 1920, 0, 2560, 1440), kScale, "Right"));
    driver.runUntilIdle();

    const double barPt = screen.barHeight;
    const platform::Rect region = platform::Rect::make(screen.frame.maxX() - kWidthPt, 0, kWidthPt, barPt);
    const int widthPx = static_cast<int>(kWidthPt * kScale);
    const int heightPx = static_cast<int>(barPt * kScale);
    auto background = platform::Image::make(widthPx, heightPx, kScale);
    background->fill(platform::Image::premultiplied(60, 62, 70, 255));
    auto glyphs = platform::Image::make(widthPx, heightPx, kScale);
    DodiRerCaptureSet set;
    set.background = background;
    set.glyphs = glyphs;
    set.rectPt = region;
    set.scale = kScale;
    cover::TightState state;
    state.inputs.screen = screen;
    state.inputs.regionMinX = region.minX();
    state.region = region;
    state.scale = kScale;
    state.barHeightPt = barPt;
    state.background = background;
    TightPacking packing;
    TightInkReading reading;
    platform::ValueArray row;
    for (int i = 0; i < kIcons; ++i) {
      const platform::Rect ink = platform::Rect::make(region.minX() + 20 + i * kPitchPt, 4, kIconPt, kIconPt);
      const std::string id = "item" + std::to_string(i);
      const DodiRerTightPlan::Placement placement{id, ink, ink};
      packing.layout.plan.placements.push_back(placement);
      packing.layout.drawn.push_back(placement);
      reading.inkPeaks.push_back({id, 255});
      // Each other display draws the row 2 pt further right and 1 pt wider per icon.
      row.emplace_back(platform::ValueArray{screen.frame.maxX() - ink.midX() - 2, kIconPt + 1});
    }
    packing.layout.coverMinX = region.minX();
    packing.layout.coverMaxX = region.maxX();
    packing.composed = background;
    packing.cutOut = background;
    packing.cutOutPx = platform::Rect::make(0, 0, widthPx, heightPx);
    // Every display draws a row of its own, so each copy is relaid onto its bar's row.
    platform::ValueDictionary rows;
    platform::ValueArray ownRows;
    for (const auto& each : platform::Screens::all()) {
      rows[each.name] = row;
      ownRows.emplace_back(each.name);
    }
    platform::Defaults::standard().set("Tarnfold.packedRowByScreen", rows);
    platform::Defaults::standard().set("Tarnfold.packedRowOwnScreens", ownRows);
    if (!cover.packed().showPacking(set, state, reading, packing)) std::abort();
    driver.runUntilIdle();
    cover.copyPhotos().forgetAll();
    // The menus end 40 pt left of each copy, so every copy is widened.
    cover.hooks.menusEndsProvider = [this] {
      std::vector<double> ends;
      for (const auto& [id, planned] : cover.copyWindows().planned()) ends.push_back(planned.frame.minX() - 30);
      return ends;
    };
    driver.advance(7);
    cover.syncMirrors();
  }
  ~World() {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
};

World& world() {
  static World* shared = new World();
  return *shared;
}

void BM_SyncTwoCopies(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    w.cover.copyWindows().forgetPlacements();  // no settling copy holds its place
    w.cover.syncMirrors();
  }
  if (w.cover.copyWindows().windows().size() != 2 || w.cover.copyWindows().glyphSpans().size() != 2) {
    state.SkipWithError("the copies were not widened and relaid");
  }
  state.SetLabel("2 copies, 8 icons relaid, widened 40 pt");
}
BENCHMARK(BM_SyncTwoCopies)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
