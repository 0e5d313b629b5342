// The plain cover's picture over a 1,200 pt stretch of a 2x display with a 29 pt band
// (2,400 x 58 pixels): made fresh each time (store read, wallpaper band, a table lookup per
// pixel), and asked again with nothing changed (one stat of the store and a key compare).
//
//   CoverFillBenchmark [benchmark flags]

#include "menu-bar/DodiRerCoverFill.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"
#include "platform/Screen.h"
#include "platform/sim/Driver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using platform::Bytes;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

const CoverRegion kRegion{200, 1400, 29};

Bytes encoded(const Value& value) {
  const auto text = platform::PropertyList::write(value, platform::PropertyList::Format::binary);
  if (!text) std::abort();
  return Bytes(text->begin(), text->end());
}

// A 1,600 x 1,000 pt display whose own entry in the store is a solid colour.
struct World {
  std::string home;
  platform::Screen screen;

  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    home = pattern;
    sim::Driver::resetWorldForTesting(home);
    sim::Driver driver;
    driver.resizeDisplay(1, {1600, 1000});
    driver.runUntilIdle();
    screen = platform::Screens::all().front();

    const ValueDictionary configuration{{"type", "systemColor"},
                                        {"systemColor", ValueDictionary{{"plum", ValueDictionary{}}}}};
    const ValueDictionary content{
        {"Choices", ValueArray{ValueDictionary{{"Provider", "com.apple.wallpaper.choice.color"},
                                               {"Configuration", encoded(configuration)}}}},
        {"Shuffle", "$null"},
    };
    const ValueDictionary entry{{"Type", "individual"}, {"Desktop", ValueDictionary{{"Content", content}}}};
    const ValueDictionary root{{"Displays", ValueDictionary{{screen.uuid, entry}}}};
    const std::string& path = DodiRerCoverFill::storePath();
    const auto text = platform::PropertyList::write(root, platform::PropertyList::Format::binary);
    if (!text || !platform::Files::createFolders(platform::Files::parentFolder(path), 0755) ||
        !platform::Files::writeAtomically(path, *text, 0644)) {
      std::abort();
    }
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

void requirePicture(const DodiRerCoverFill::Outcome& outcome, benchmark::State& state) {
  if (!outcome.asPicture()) state.SkipWithError(("no picture: " + coverFillGapText(*outcome.asGap())).c_str());
}

void BM_FreshPicture(benchmark::State& state) {
  World& w = world();
  DodiRerCoverFill fill;
  requirePicture(fill.image(kRegion, w.screen), state);  // builds the tables once
  for (auto _ : state) {
    fill.clearCache();
    auto outcome = fill.image(kRegion, w.screen);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetLabel("2400x58 px");
}
BENCHMARK(BM_FreshPicture)->Unit(benchmark::kMillisecond);

void BM_UnchangedRequest(benchmark::State& state) {
  World& w = world();
  DodiRerCoverFill fill;
  requirePicture(fill.image(kRegion, w.screen), state);
  for (auto _ : state) {
    auto outcome = fill.image(kRegion, w.screen);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_UnchangedRequest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
