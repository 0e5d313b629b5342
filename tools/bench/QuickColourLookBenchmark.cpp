// One quick colour look over three simulated 2x displays: the three one-call screenshots of
// the bar strips, and the look's own work on them (two one-pixel columns, their middle-row
// medians and a 16 px flat photo per bar). The look's own work should stay under a tenth of
// the screenshots' time; the "own / shots" counter of BM_QuickLookWhole says how it stands.
//
//   QuickColourLookBenchmark [benchmark flags]

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/Driver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// In points: at 2x each strip is 1728 * 2 = 3456 pixels wide, the width the BM_QuickShots label
// gives.
constexpr double kWidth = 1728;
constexpr double kHeight = 1117;

struct World {
  std::string home;
  sim::Driver driver;
  std::vector<platform::Rect> strips;

  World() {
    // mkdtemp writes the unique name over the X's in place, so the pattern has to be a mutable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    home = pattern;
    sim::Driver::resetWorldForTesting(home);
    DodiRerDiag::resetForTesting();
    DodiRerCapture::resetForTesting();
    // The existing display is resized and the two others are placed edge to edge on its right,
    // starting at x = 1728 and x = 3456.
    driver.desktop().displays()[0].frame = platform::Rect::make(0, 0, kWidth, kHeight);
    driver.addDisplay(platform::Rect::make(kWidth, 0, kWidth, kHeight), 2, "Second");
    driver.addDisplay(platform::Rect::make(2 * kWidth, 0, kWidth, kHeight), 2, "Third");
    for (const char* name : {"Weather", "Dropbox", "Music"}) driver.launchApp(name, 4);
    driver.grant(sim::Permission::screenRecording);
    const auto screens = platform::Screens::all();
    const double top = screens.front().frame.maxY();
    for (const auto& screen : screens) {
      // The strip's y is the distance of this screen's top edge from the first screen's; the three
      // frames share y and height, so it is 1117 - 1117 = 0 here.
      strips.push_back(platform::Rect::make(screen.frame.minX(), top - screen.frame.maxY(), screen.frame.width(),
                                            screen.barHeight));
    }
  }
  ~World() {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
};

// Built at the first call and then shared; each benchmark calls it before its loop, so the set-up
// is never timed.
World& world() {
  static World* shared = new World();
  return *shared;
}

// The index i picks both the display and its strip, so the strips must stay in the order of the
// desktop's displays.
std::vector<platform::ImageRef> shots(World& w) {
  std::vector<platform::ImageRef> pictures;
  for (std::size_t i = 0; i < w.strips.size(); ++i) {
    pictures.push_back(sim::DesktopRenderer::renderArea(w.driver.desktop(), i, w.strips[i], 2, {}));
  }
  return pictures;
}

void ownWork(const std::vector<platform::ImageRef>& pictures, const std::vector<platform::Rect>& strips) {
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto ends = DodiRerCoverLooksLogic::barEnds(pictures[i], strips[i].width());
    // A bar without ends would leave work out of the timing, so the run stops instead.
    if (!ends) std::abort();
    auto photo = DodiRerCoverLooksLogic::flatPhoto(ends->leftColumn);
    benchmark::DoNotOptimize(photo);
  }
}

void BM_QuickShots(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    auto pictures = shots(w);
    benchmark::DoNotOptimize(pictures);
  }
  state.SetLabel("three 3456 px bar strips");
}
BENCHMARK(BM_QuickShots)->Unit(benchmark::kMillisecond);

void BM_QuickLookOwnWork(benchmark::State& state) {
  World& w = world();
  // Rendered once before the loop, which leaves only the look's own work in the time.
  const auto pictures = shots(w);
  for (auto _ : state) ownWork(pictures, w.strips);
}
BENCHMARK(BM_QuickLookOwnWork)->Unit(benchmark::kMicrosecond);

void BM_QuickLookWhole(benchmark::State& state) {
  World& w = world();
  double shotSeconds = 0;
  double ownSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto pictures = shots(w);
    const auto shot = std::chrono::steady_clock::now();
    // The middle clock reading ends one span and starts the other; the pictures are released after
    // the last reading, so that cost is in neither sum.
    ownWork(pictures, w.strips);
    const auto done = std::chrono::steady_clock::now();
    shotSeconds += std::chrono::duration<double>(shot - start).count();
    ownSeconds += std::chrono::duration<double>(done - shot).count();
  }
  // A ratio of totals over the iterations: 30 ms of shots and 2.4 ms of own work give 0.08, under
  // the tenth. Zero stands for no measured shot time.
  state.counters["own / shots"] = shotSeconds > 0 ? ownSeconds / shotSeconds : 0;
}
BENCHMARK(BM_QuickLookWhole)->Unit(benchmark::kMillisecond);

}  // namespace

// The ratio is only reported; it does not affect the exit code.
BENCHMARK_MAIN();
