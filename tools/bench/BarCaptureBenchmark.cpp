// Photographing the bar strip of a 16-inch notched display at 2x (3456 x 78 pixels): the
// as-seen picture, the glyph picture of the bar window alone, and a whole capture set (window
// list, three pictures, the squeeze check) on the simulated desktop.
//
//   BarCaptureBenchmark [benchmark flags]

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "platform/Screen.h"
#include "platform/WindowServer.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/Driver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

constexpr double kWidth = 1728;
constexpr double kBarHeight = 39;

struct World {
  std::string home;
  sim::Driver driver;
  std::uint32_t barWindow = 0;

  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    home = pattern;
    sim::Driver::resetWorldForTesting(home);
    DodiRerDiag::resetForTesting();
    DodiRerCapture::resetForTesting();
    sim::Desktop& desktop = driver.desktop();
    desktop.displays()[0].frame = platform::Rect::make(0, 0, kWidth, 1117);
    driver.setNotch(1, 185, kBarHeight);
    for (const char* name : {"Weather", "Dropbox", "Music", "Backup"}) driver.launchApp(name, 4);
    driver.grant(sim::Permission::screenRecording);
    for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::all)) {
      if (window.layer == platform::WindowLayer::mainMenu) barWindow = window.number;
    }
    DodiRerCapture::noteScreens();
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

const platform::Rect kStrip = platform::Rect::make(0, 0, kWidth, kBarHeight);

void BM_AsSeenStrip(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    auto picture = sim::DesktopRenderer::renderArea(w.driver.desktop(), 0, kStrip, 2, {});
    benchmark::DoNotOptimize(picture);
  }
  state.SetLabel("3456x78 px");
}
BENCHMARK(BM_AsSeenStrip)->Unit(benchmark::kMillisecond);

void BM_GlyphStrip(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    auto picture = sim::DesktopRenderer::renderWindow(w.driver.desktop(), w.barWindow, kStrip, 2);
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_GlyphStrip)->Unit(benchmark::kMillisecond);

// The whole capture: window list, as-seen, background and glyph pictures, stretched back
// when squeezed, answered on the main queue. The cover keeps its last photograph until the
// next one arrives, so the previous set stays alive here too; with `arg` 0 every set is
// dropped at once, and the freed pages go back to the system and must be faulted in again.
void BM_CaptureSet(benchmark::State& state) {
  World& w = world();
  const platform::Screen screen = platform::Screens::all().front();
  std::optional<DodiRerCapture::SetResult> kept;
  for (auto _ : state) {
    bool answered = false;
    DodiRerCapture().set(kStrip, screen, {}, true, [&](DodiRerCapture::SetResult result) {
      answered = result.has_value();
      if (state.range(0) != 0) kept = std::move(result);
    });
    w.driver.runUntilIdle();
    if (!answered) state.SkipWithError("the capture failed");
  }
}
BENCHMARK(BM_CaptureSet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
