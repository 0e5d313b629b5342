// The plain cover's picture over a 1,200 pt stretch of a 2x display with a 29 pt band
// (2,400 x 58 pixels): made fresh each time (store read, wallpaper band, a table lookup per
// pixel), and asked again with nothing changed (one stat of the store and a key compare).
//
//   CoverFillBenchmark [benchmark flags]

#include "menu-bar/cover/DodiRerCoverFill.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"
#include "platform/Screen.h"
#include "platform/posix/PngCodec.h"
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

ValueDictionary displayEntry(const std::string& provider, const ValueDictionary& configuration,
                             const ValueDictionary& options) {
  ValueDictionary content{
      {"Choices", ValueArray{ValueDictionary{{"Provider", provider}, {"Configuration", encoded(configuration)}}}},
      {"Shuffle", "$null"},
  };
  if (!options.empty()) content["EncodedOptionValues"] = encoded(options);
  return {{"Type", "individual"}, {"Desktop", ValueDictionary{{"Content", content}}}};
}

// A 1,600 x 1,000 pt display; its entry in the store is a solid colour or a picture of the
// screen's pixel size, cropped to fit: a smooth sky-like gradient, or noise in which every pixel
// of the band has a colour of its own (the most table lookups a picture can cost).
struct World {
  std::string home;
  platform::Screen screen;
  std::string gradientPath;
  std::string noisePath;

  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    home = pattern;
    sim::Driver::resetWorldForTesting(home);
    sim::Driver driver;
    driver.resizeDisplay(1, {1600, 1000});
    driver.runUntilIdle();
    screen = platform::Screens::all().front();

    gradientPath = writePicture("gradient.png", [](int x, int y) {
      return platform::Pixel{static_cast<std::uint8_t>(150 + x / 40), static_cast<std::uint8_t>(90 + y / 25),
                             static_cast<std::uint8_t>(40 + x / 32), 255};
    });
    noisePath = writePicture("noise.png", [](int x, int y) {
      return platform::Pixel{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(x / 13 + y * 3),
                             static_cast<std::uint8_t>(x * 3 + y / 5), 255};
    });
    useSolidColour();
  }

  void useSolidColour() {
    writeStore(displayEntry("com.apple.wallpaper.choice.color",
                            {{"type", "systemColor"}, {"systemColor", ValueDictionary{{"plum", ValueDictionary{}}}}},
                            {}));
  }
  void usePicture(const std::string& path) {
    const ValueDictionary placement{{"picker", ValueDictionary{{"_0", ValueDictionary{{"id", "Crop"}}}}}};
    writeStore(displayEntry("com.apple.wallpaper.choice.image",
                            {{"type", "imageFile"}, {"url", ValueDictionary{{"relative", "file://" + path}}}},
                            {{"values", ValueDictionary{{"placement", placement}}}}));
  }

  template <typename PixelAt>
  std::string writePicture(const std::string& name, PixelAt pixelAt) {
    auto picture = platform::Image::make(3200, 2000);
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x) picture->setPixel(x, y, pixelAt(x, y));
    const std::string path = home + "/" + name;
    if (!platform::PngCodec::write(*picture, path, 0644)) std::abort();
    return path;
  }

  void writeStore(const ValueDictionary& entry) {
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
  static World shared;
  return shared;
}

void requirePicture(const DodiRerCoverFill::Outcome& outcome, benchmark::State& state) {
  if (!outcome.asPicture()) state.SkipWithError(("no picture: " + coverFillGapText(*outcome.asGap())).c_str());
}

void BM_FreshPicture(benchmark::State& state) {
  World& w = world();
  w.useSolidColour();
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

// A new picture over an unchanged wallpaper file: the file is decoded once, for the first.
void freshPictureFrom(benchmark::State& state, const std::string& path) {
  World& w = world();
  w.usePicture(path);
  DodiRerCoverFill fill;
  requirePicture(fill.image(kRegion, w.screen), state);
  for (auto _ : state) {
    fill.clearCache();
    auto outcome = fill.image(kRegion, w.screen);
    benchmark::DoNotOptimize(outcome);
  }
  w.useSolidColour();
}

void BM_FreshPictureFromGradient(benchmark::State& state) { freshPictureFrom(state, world().gradientPath); }
BENCHMARK(BM_FreshPictureFromGradient)->Unit(benchmark::kMillisecond);

void BM_FreshPictureFromNoise(benchmark::State& state) { freshPictureFrom(state, world().noisePath); }
BENCHMARK(BM_FreshPictureFromNoise)->Unit(benchmark::kMillisecond);

void BM_UnchangedRequest(benchmark::State& state) {
  World& w = world();
  w.useSolidColour();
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
