// The Folders launcher over a big folder: listing 20,000 files from the disk (both halves of
// the listing, sorted) and turning them into the panel's rows; then one keystroke's re-filter
// of the entries already held. Bounds: a listing under 300 ms, a keystroke under 30 ms.
//
//   FolderListingBenchmark [benchmark flags]
//
// The folder is made once under the temporary folder and removed at the end.

#include "launchers/FoldersListing.h"
#include "launchers/FoldersPanelRows.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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
  std::error_code ignored;
  std::filesystem::remove_all(bigFolder(), ignored);
  return 0;
}
