// The clipboard history under load, with both bounds checked at the end (exit status 1 when
// one is missed):
//  (a) copies through the pasteboard watch on the simulated desktop: texts of 200 B to 20 KB,
//      every twentieth a distinct 0.5 to 2 MB picture, some file lists. The resident size after
//      the last copy may be at most 10 % above the one after the history first filled up: no
//      copied bytes outlive the copy that brought them. Both sizes are taken once the allocator
//      has given its free pages back (the sizes before that are shown too): over thousands of
//      megabyte-sized copies glibc's heap keeps a varying slack of free pages that says nothing
//      about what the program holds.
//  (b) loading a history and recording one copy into it (dedupe, trim, save), for 1,000 and
//      10,000 entries (nine in ten pinned): the larger may take at most 12 times as long.
//
//   ClipboardHistoryBenchmark [--full] [benchmark flags]
//
//  (c) the panel over a history of 10,000 entries (one in ten a distinct 2000 × 1500 picture, the
//      texts about 1 KB): every row scrolled into view, after which the thumbnails held stay
//      within their 64 MiB and the resident size within that plus 10 % of the size before; and
//      one keystroke of filtering in under 100 ms.
//
// The watch keeps the program's cap of 1,000 entries. By default (a) runs 2,000 copies and
// compares copy 2,000 with copy 1,000; --full runs all 10,000 (every copy rewrites a history of
// some megabytes, so that takes many minutes); --panel runs (c) alone. Everything happens in a
// temporary home.

#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardPanelController.h"
#include "platform/SearchField.h"
#include "clipboard/ClipboardHistoryFile.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/posix/PngCodec.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimPasteboard.h"
#include "tools/bench/BenchDesktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <malloc.h>
#include <vector>

namespace {

struct Options {
  int copies = 2000;
  bool panelOnly = false;
};

// The history is full (the program's cap of 1,000) from here on.
constexpr int kFilledAt = 1000;

long long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0;
  long long resident = 0;
  statm >> size >> resident;
  return resident * static_cast<long long>(::sysconf(_SC_PAGESIZE));
}

std::string randomText(std::mt19937& random, std::size_t bytes) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz      ABCDEFGHIJ0123456789.,\n";
  std::string text(bytes, ' ');
  for (char& c : text) c = kLetters[random() % (sizeof(kLetters) - 1)];
  return text;
}

// A PNG of noise, which barely compresses, of roughly `bytes` bytes.
std::string noisePicture(std::mt19937& random, std::size_t bytes) {
  const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(bytes) / 3.0)));
  platform::Image image(side, side);
  for (int y = 0; y < side; ++y) {
    std::uint8_t* row = image.mutableRow(y);
    for (int x = 0; x < side; ++x) {
      const std::uint32_t noise = random();
      row[x * 4 + 0] = static_cast<std::uint8_t>(noise);
      row[x * 4 + 1] = static_cast<std::uint8_t>(noise >> 8);
      row[x * 4 + 2] = static_cast<std::uint8_t>(noise >> 16);
      row[x * 4 + 3] = 255;
    }
  }
  return platform::PngCodec::encode(image).value();
}

// The resident size as it is, and again once the allocator gave back the free pages it keeps
// between allocations: live memory, without the slack a fragmented heap leaves.
struct Resident {
  long long raw = 0;
  long long trimmed = 0;
};

Resident measure() {
  Resident resident;
  resident.raw = residentBytes();
  malloc_trim(0);
  resident.trimmed = residentBytes();
  return resident;
}

struct MemoryResult {
  Resident afterFill;
  Resident afterLast;
  int fillAt = 0;
  int last = 0;
  int recorded = 0;
};

MemoryResult copiesThroughTheWatch(const Options& options) {
  const std::string home = bench::makeHome("clipboard");
  sim::Driver::resetWorldForTesting(home);
  sim::Driver driver;
  driver.addDisplay({0, 0, 1440, 900}, 2);
  MemoryResult result;
  result.fillAt = kFilledAt;
  result.last = options.copies;
  {
    ClipboardController controller;
    std::mt19937 random(46);
    std::uniform_real_distribution<double> logSize(std::log(200.0), std::log(20000.0));
    for (int copy = 1; copy <= options.copies; ++copy) {
      sim::PasteboardCopy what;
      if (copy % 20 == 0) {
        what.png = noisePicture(random, 512 * 1024 + random() % (1536 * 1024));
      } else if (copy % 7 == 0) {
        for (std::uint32_t n = 0, count = 1 + random() % 5; n < count; ++n) {
          what.files.push_back("/Users/me/Documents/project " + std::to_string(copy) + "/file" + std::to_string(n) + ".txt");
        }
      } else {
        what.text = randomText(random, static_cast<std::size_t>(std::exp(logSize(random))));
      }
      driver.anotherApplicationCopies(what);
      what = {};
      driver.advance(0.6);
      if (copy == result.fillAt) result.afterFill = measure();
    }
    result.afterLast = measure();
    result.recorded = static_cast<int>(controller.store().entries().size());
    controller.tearDown();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}

// A history file of `count` short texts, nine in ten pinned.
std::string historyOf(int count) {
  std::mt19937 random(static_cast<unsigned>(count));
  std::vector<ClipboardEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ClipboardEntry entry;
    entry.id = platform::Uuid::random();
    entry.text = randomText(random, 100 + random() % 200);
    entry.copiedAt = entry.firstCopiedAt = 1000.0 + i;
    entry.pinned = i % 10 != 0;
    entries.push_back(std::move(entry));
  }
  return ClipboardHistoryFile::encode(entries).value();
}

// Seconds to load the history and record one new copy into it; the best of a few runs.
double loadAndRecord(int count, int runs) {
  const std::string home = bench::makeHome("clipboard");
  sim::Driver::resetWorldForTesting(home);
  const std::string history = historyOf(count);
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    (void)platform::Files::createFolders(ClipboardHistoryStore::baseDir(), 0700);
    (void)platform::Files::writeAtomically(ClipboardHistoryStore::historyFilePath(), history, 0600);
    const auto start = std::chrono::steady_clock::now();
    {
      ClipboardHistoryStore store(1000);
      store.record("one more copy " + std::to_string(run), 1e6, std::nullopt);
      benchmark::DoNotOptimize(store.entries().data());
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return best;
}

// A PNG chunk with its checksum.
std::string pngChunk(const std::string& type, const std::string& data) {
  std::string out;
  const auto be32 = [&](std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : type + data) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  out += type + data;
  be32(crc ^ 0xFFFFFFFFu);
  return out;
}

struct PanelResult {
  long long beforeScroll = 0;
  long long afterScroll = 0;
  long long thumbnailBytes = 0;
  int rows = 0;
  double filterSeconds = 0;
  double storeSeconds = 0;  // of it, the store's own matching and ordering
  int filtered = 0;
};

// The panel over 10,000 entries written straight into the history file and picture folder.
PanelResult panelOverALargeHistory() {
  const std::string home = bench::makeHome("clipboard");
  sim::Driver::resetWorldForTesting(home);
  sim::Driver driver;
  driver.addDisplay({0, 0, 1440, 900}, 2);
  (void)platform::Files::createFolders(ClipboardHistoryStore::imagesFolder(), 0700);
  std::mt19937 random(48);
  // One picture, made distinct per file by a text chunk after its header.
  platform::Image base(2000, 1500);
  for (int y = 0; y < 1500; ++y) {
    std::uint8_t* row = base.mutableRow(y);
    for (int x = 0; x < 2000; ++x) {
      row[x * 4 + 0] = static_cast<std::uint8_t>(x);
      row[x * 4 + 1] = static_cast<std::uint8_t>(y);
      row[x * 4 + 2] = static_cast<std::uint8_t>(x + y);
      row[x * 4 + 3] = 255;
    }
  }
  const std::string png = platform::PngCodec::encode(base).value();
  std::vector<ClipboardEntry> entries;
  for (int i = 0; i < 10000; ++i) {
    ClipboardEntry entry;
    entry.id = platform::Uuid::random();
    entry.copiedAt = entry.firstCopiedAt = 1000.0 + i;
    if (i % 10 == 0) {
      entry.kind = ClipboardKind::image;
      entry.imageFileName = "picture-" + std::to_string(i) + ".png";
      char hash[65];
      std::snprintf(hash, sizeof hash, "%064d", i);
      entry.imageHash = hash;
      entry.imagePixelSize = "2000\u00D71500";
      std::string bytes = png;
      bytes.insert(33, pngChunk("tEXt", "Comment" + std::string(1, '\0') + std::to_string(i)));
      (void)platform::Files::writeAtomically(ClipboardHistoryStore::imagesFolder() + "/" + *entry.imageFileName, bytes, 0600);
    } else {
      entry.text = randomText(random, 512 + random() % 1024);
    }
    entries.push_back(std::move(entry));
  }
  (void)platform::Files::writeAtomically(ClipboardHistoryStore::historyFilePath(), ClipboardHistoryFile::encode(entries).value(),
                                         0600);
  PanelResult result;
  {
    ClipboardController controller;
    controller.openPanel(static_cast<platform::StatusButton*>(nullptr));
    driver.runUntilIdle();
    ClipboardPanelController& panel = controller.panel();
    result.beforeScroll = measure().trimmed;
    result.rows = static_cast<int>(panel.filtered.size());
    for (int row = 0; row < result.rows; ++row) panel.selectRow(row);
    result.afterScroll = measure().trimmed;
    result.thumbnailBytes = panel.thumbCache.pictureBytes();
    panel.searchField().setStringValue("q");
    const auto start = std::chrono::steady_clock::now();
    panel.controlTextDidChange();
    result.filterSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.filtered = static_cast<int>(panel.filtered.size());
    const auto storeStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(controller.store().displayEntries(std::string("q"), std::nullopt).size());
    result.storeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - storeStart).count();
    controller.tearDown();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}

void BM_LoadAndRecord(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) state.SetIterationTime(loadAndRecord(count, 1));
  state.counters["entries"] = count;
}
BENCHMARK(BM_LoadAndRecord)->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// (a) and (b); false when either misses its bound.
bool historyWithinBounds(const Options& options) {
  bool withinBounds = true;
  const MemoryResult memory = copiesThroughTheWatch(options);
  const auto growthOf = [](long long before, long long after) {
    return static_cast<double>(after) / static_cast<double>(before) - 1.0;
  };
  const double rawGrowth = growthOf(memory.afterFill.raw, memory.afterLast.raw);
  const double growth = growthOf(memory.afterFill.trimmed, memory.afterLast.trimmed);
  std::printf("\n(a) %d copies, %d kept: resident %.1f MB after copy %d, %.1f MB after copy %d (%+.1f %%)\n", memory.last,
              memory.recorded, memory.afterFill.trimmed / 1048576.0, memory.fillAt, memory.afterLast.trimmed / 1048576.0,
              memory.last, growth * 100);
  std::printf("    before the allocator gave back its free pages: %.1f MB and %.1f MB (%+.1f %%)\n",
              memory.afterFill.raw / 1048576.0, memory.afterLast.raw / 1048576.0, rawGrowth * 100);
  if (growth > 0.10) {
    std::printf("    over the bound of +10 %%\n");
    withinBounds = false;
  }
  const double small = loadAndRecord(1000, 5);
  const double large = loadAndRecord(10000, 5);
  std::printf("(b) load and record one copy: %.2f ms for 1,000 entries, %.2f ms for 10,000 (%.1fx)\n", small * 1e3,
              large * 1e3, large / small);
  if (large > 12 * small) {
    std::printf("    over the bound of 12x\n");
    withinBounds = false;
  }
  return withinBounds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--full") {
      options.copies = 10000;
    } else if (arg == "--panel") {
      options.panelOnly = true;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
  }
  benchmark::RunSpecifiedBenchmarks();

  bool withinBounds = true;
  if (!options.panelOnly) withinBounds = historyWithinBounds(options);
  const PanelResult panel = panelOverALargeHistory();
  const double bound = static_cast<double>(ClipboardThumbCache::kPictureBudget) + 0.10 * static_cast<double>(panel.beforeScroll);
  std::printf("(c) panel over %d rows: thumbnails %.1f MB held after scrolling (bound 64.0 MB); resident %.1f MB before, "
              "%.1f MB after (growth %.1f MB, bound %.1f MB); one keystroke filters to %d rows in %.1f ms (bound 100 ms)\n",
              panel.rows, panel.thumbnailBytes / 1048576.0, panel.beforeScroll / 1048576.0, panel.afterScroll / 1048576.0,
              (panel.afterScroll - panel.beforeScroll) / 1048576.0, bound / 1048576.0, panel.filtered, panel.filterSeconds * 1e3);
  std::printf("    of the keystroke, the store's matching and ordering: %.1f ms\n", panel.storeSeconds * 1e3);
  if (panel.thumbnailBytes > ClipboardThumbCache::kPictureBudget ||
      static_cast<double>(panel.afterScroll - panel.beforeScroll) > bound) {
    std::printf("    over the memory bound\n");
    withinBounds = false;
  }
  if (panel.filterSeconds > 0.1) {
    std::printf("    over the bound of 100 ms\n");
    withinBounds = false;
  }
  benchmark::Shutdown();
  return withinBounds ? 0 : 1;
}
