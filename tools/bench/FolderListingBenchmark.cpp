// The Folders launcher over a big folder: listing 20,000 files from the disk (both halves of
// the listing, sorted) and turning them into the panel's rows; then one keystroke's re-filter
// of the entries already held. Bounds: a listing under 300 ms, a keystroke under 30 ms.
// The file chooser over a Downloads folder of 100,000 files: the open panel going into it, every
// entry read and sorted as the system's panels sort and the rows in view made. Bound: under
// 100 ms, checked after the runs (the median of five openings; the program fails when over).
//
//   FolderListingBenchmark [benchmark flags]
//
// The folders are made once under the temporary folder and removed at the end.

#include "launchers/FoldersListing.h"
#include "launchers/FoldersPanelRows.h"
#include "platform/sim/SimFilePanelWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 20000;
constexpr std::array<const char*, 12> kStems{"report", "invoice", "photo", "notes", "draft", "budget",
                                             "scan", "Résumé", "todo", "backup", "slides", "mix"};
constexpr std::array<const char*, 6> kExtensions{".txt", ".pdf", ".png", ".md", ".zip", ".key"};

const std::filesystem::path& bigFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("quorvel-folder-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::mt19937 random(20240611);
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = std::string(kStems[random() % kStems.size()]) + " " + std::to_string(i) +
                               kExtensions[random() % kExtensions.size()];
      std::ofstream(path / name) << std::string(random() % 64, 'x');
    }
    for (int i = 0; i < 20; ++i) std::filesystem::create_directory(path / ("Folder " + std::to_string(i)));
    return path;
  }();
  return folder;
}

constexpr int kChooserFiles = 100000;
constexpr double kChooserBoundMs = 100;

const std::filesystem::path& downloadsFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quorvel-chooser-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::mt19937 random(20261228);
    for (int i = 0; i < kChooserFiles; ++i) {
      const std::string name = std::string(kStems[random() % kStems.size()]) + " " + std::to_string(i) +
                               kExtensions[random() % kExtensions.size()];
      const int fd = ::open((path / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    return path;
  }();
  return folder;
}

// The open panel going into the folder: read, sorted, its rows in view made.
double openChooserMs(sim::FilePanelWindow& panel) {
  panel.goTo("/");
  const auto started = std::chrono::steady_clock::now();
  panel.goTo(downloadsFolder().string());
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (panel.table().numberOfRows() != kChooserFiles) return -1;
  return ms;
}

void BM_ChooserOpensAHundredThousandEntries(benchmark::State& state) {
  (void)downloadsFolder();
  sim::FilePanelWindow panel(sim::FilePanelOptions{});
  for (auto _ : state) {
    const double ms = openChooserMs(panel);
    if (ms < 0) state.SkipWithError("the chooser did not list every entry");
    state.SetIterationTime(ms / 1000);
  }
  state.counters["entries"] = kChooserFiles;
}
BENCHMARK(BM_ChooserOpensAHundredThousandEntries)->UseManualTime()->Unit(benchmark::kMillisecond);

std::vector<FoldersPanelEntry> asEntries(const std::vector<FoldersListedEntry>& listed) {
  std::vector<FoldersPanelEntry> out;
  out.reserve(listed.size());
  for (const auto& entry : listed) out.push_back({entry.name, entry.path});
  return out;
}

FoldersPanelListing listing() {
  const std::string folder = bigFolder().string();
  FoldersPanelListing out;
  out.folders = asEntries(foldersDirectoryEntries(folder, true, false, FoldersSortOrder::name));
  out.files = asEntries(foldersDirectoryEntries(folder, false, false, FoldersSortOrder::name));
  out.canGoBack = true;
  return out;
}

void BM_ListAndBuildRows(benchmark::State& state) {
  (void)bigFolder();
  for (auto _ : state) {
    const FoldersPanelListing held = listing();
    benchmark::DoNotOptimize(foldersPanelRows(held, ""));
  }
  state.counters["entries"] = kFiles + 20;
}
BENCHMARK(BM_ListAndBuildRows)->Unit(benchmark::kMillisecond);

void BM_RefilterOneKeystroke(benchmark::State& state) {
  const FoldersPanelListing held = listing();
  const std::vector<std::string> queries{"r", "re", "rep", "repo", "report 1"};
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(foldersPanelRows(held, queries[next++ % queries.size()]));
  }
}
BENCHMARK(BM_RefilterOneKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The chooser's bound, checked apart from the runs: the median of five openings.
  std::vector<double> openings;
  {
    sim::FilePanelWindow panel(sim::FilePanelOptions{});
    for (int i = 0; i < 5; ++i) openings.push_back(openChooserMs(panel));
  }
  std::ranges::sort(openings);
  const double median = openings[openings.size() / 2];
  const bool listedAll = openings.front() >= 0;
  const bool within = listedAll && median < kChooserBoundMs;
  std::printf("chooser opening %d entries: %.1f ms (median of 5), bound %.0f ms: %s\n", kChooserFiles, median,
              kChooserBoundMs, !listedAll ? "NOT EVERY ENTRY LISTED" : within ? "ok" : "OVER");

  std::error_code ignored;
  std::filesystem::remove_all(bigFolder(), ignored);
  std::filesystem::remove_all(downloadsFolder(), ignored);
  return within ? 0 : 1;
}
