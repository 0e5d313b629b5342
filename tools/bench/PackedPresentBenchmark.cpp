// The packed cover's work between a photograph and the shown picture, over a synthetic
// 1,200 x 24 pt bar photograph at 2x (2400 x 48 pixels) holding 20 icons: the whole
// presentation (ink reading, packing, composition, showing) and the repaint of an unchanged
// bar with the plan it has. The presentation should stay under 10 ms and the repaint under
// half of that; the program checks both at the end against the processor time of the main
// thread per run (which the machine's load moves little) and exits with 1 when one fails.
//
//   PackedPresentBenchmark [benchmark flags]

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/Screen.h"
#include "platform/sim/Driver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kWidthPt = 1200;
constexpr double kBarPt = 24;
constexpr double kScale = 2;
constexpr int kIcons = 20;
constexpr double kIconPt = 16;
constexpr double kPitchPt = 40;

struct World {
  std::string home;
  sim::Driver driver;
  DodiRerCaptureSet set;
  cover::TightState state;

  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    home = pattern;
    sim::Driver::resetWorldForTesting(home);
    DodiRerDiag::resetForTesting();
    const platform::Screen screen = platform::Screens::all().front();
    const platform::Rect region = platform::Rect::make(screen.frame.maxX() - kWidthPt, 0, kWidthPt, kBarPt);
    const int widthPx = static_cast<int>(kWidthPt * kScale);
    const int heightPx = static_cast<int>(kBarPt * kScale);

    auto background = platform::Image::make(widthPx, heightPx, kScale);
    background->fill(platform::Image::premultiplied(60, 62, 70, 255));
    auto glyphs = platform::Image::make(widthPx, heightPx, kScale);
    state.inputs.screen = screen;
    state.inputs.regionMinX = region.minX();
    state.inputs.capPt = 8;
    state.region = region;
    state.scale = kScale;
    state.barHeightPt = kBarPt;
    state.background = background;
    for (int i = 0; i < kIcons; ++i) {
      const double minX = region.minX() + 20 + i * kPitchPt;
      const platform::Rect ink = platform::Rect::make(minX, 4, kIconPt, kIconPt);
      // Anti-aliased edges round a solid core, as a template icon is drawn.
      const int left = static_cast<int>((minX - region.minX()) * kScale);
      const int size = static_cast<int>(kIconPt * kScale);
      for (int y = 8; y < 8 + size; ++y) {
        for (int x = left; x < left + size; ++x) {
          const bool edge = x == left || x == left + size - 1 || y == 8 || y == 7 + size;
          const std::uint8_t alpha = edge ? 90 : 255;
          glyphs->setPixel(x, y, platform::Image::premultiplied(0, 0, 0, alpha));
        }
      }
      const std::string id = "item" + std::to_string(i);
      state.inputs.items.push_back({id, ink.insetBy(-2, 0), i >= kIcons - 2, id});
      // The repaint keeps a plan in which every icon stays where it is.
      const DodiRerTightPlan::Placement placement{id, ink, ink};
      state.layout.plan.placements.push_back(placement);
      state.layout.drawn.push_back(placement);
    }
    state.layout.coverMinX = region.minX();
    state.layout.coverMaxX = region.maxX();
    set.background = background;
    set.glyphs = glyphs;
    set.rectPt = region;
    set.scale = kScale;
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

void BM_PresentPhotograph(benchmark::State& state) {
  World& w = world();
  DodiRerCoverController cover;
  for (auto _ : state) {
    cover::TightState fresh = w.state;
    fresh.layout = {};
    auto answer = cover.packed().present(w.set, fresh, false, false);
    benchmark::DoNotOptimize(answer);
    if (!answer) {
      state.SkipWithError(("the presentation refused: " + answer.error().printed()).c_str());
      break;
    }
  }
  state.SetLabel("2400x48 px, 20 icons");
}
BENCHMARK(BM_PresentPhotograph)->Unit(benchmark::kMillisecond);

void BM_RepaintUnchangedBar(benchmark::State& state) {
  World& w = world();
  DodiRerCoverController cover;
  cover.packed().stateForTesting() = w.state;
  for (auto _ : state) {
    auto answer = cover.packed().repaintTight(w.set, w.state, false);
    if (!answer) state.SkipWithError("the repaint refused an unchanged bar");
    benchmark::DoNotOptimize(answer);
  }
  state.SetLabel("2400x48 px, 20 icons");
}
BENCHMARK(BM_RepaintUnchangedBar)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each run's processor milliseconds per iteration.
class CheckingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A run that refused counts as over its bound.
      milliseconds_[run.benchmark_name()] =
          run.error_occurred || run.iterations == 0
              ? std::numeric_limits<double>::infinity()
              : run.cpu_accumulated_time * 1e3 / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // False when a run that ran went over its bound, or when none ran.
  bool check() const {
    const std::pair<const char*, double> bounds[] = {{"BM_PresentPhotograph", 10}, {"BM_RepaintUnchangedBar", 5}};
    bool ok = !milliseconds_.empty();
    for (const auto& [name, bound] : bounds) {
      const auto found = milliseconds_.find(name);
      if (found == milliseconds_.end()) continue;  // filtered out
      const bool within = found->second < bound;
      std::printf("%s  %s %.2f ms of processor time < %.0f ms\n", within ? "ok  " : "FAIL", name, found->second, bound);
      ok = ok && within;
    }
    return ok;
  }

 private:
  std::map<std::string, double> milliseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  CheckingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.check() ? 0 : 1;
}
