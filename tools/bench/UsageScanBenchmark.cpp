// One usage scan over a generated ~/.claude/projects tree: the first scan (eight-day backfill
// included), a rescan after about 100 KB was appended to three files, and a rescan with
// nothing changed. At the end it checks, and exits with 1 when a check fails:
//  - the appended rescan read at most the appended bytes plus 128 per changed file: the cache
//    reads a file's first 64 bytes and the 64 before where it stopped, to know the file was only
//    appended to;
//  - the unchanged rescan read nothing;
//  - each rescan took at most half the first scan's processor time (all threads, so neither
//    the machine's load nor the number of workers moves the figure much). A rescan that parsed
//    the logs again would cost about the whole first scan; one that does not pays the folder
//    walk, an open and a status per file and, after an append, one merge of the entries: about
//    a fifth of the first scan on the default 40 MB tree, and less the larger the tree. Wall
//    time is printed beside it.
//
//   UsageScanBenchmark [--files=N] [--corpus-mb=N] [--keep-corpus] [benchmark flags]
//   UsageScanBenchmark --home=DIR [benchmark flags]
//
// With --home the scans run over DIR/.claude/projects as it is (tools/bench/make-usage-tree.sh
// makes one): nothing is appended or removed, and only the unchanged rescan is checked.
//
// The default tree is small (200 files, 40 MB) so a run takes seconds; the full-size tree is
// --files=5000 --corpus-mb=1024. Files and their lines are dated within the last eight days.

#include "platform/Clock.h"
#include "usage/ScanConfig.h"
#include "usage/ScanResult.h"
#include "platform/Files.h"
#include "usage/ISOParser.h"
#include "usage/UsageLogCache.h"
#include "usage/UsageMath.h"
#include "usage/UsageTrackerController.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
  int files = 200;
  std::uint64_t corpusBytes = 40ull << 20;
  bool keepCorpus = false;
  std::string home;  // an existing tree to scan instead of a generated one
};

struct Run {
  Options options;
  std::string home;
  std::vector<std::string> files;
  std::uint64_t appendedBytes = 0;
  int changedFiles = 0;
  double firstSeconds = 0;
  double appendedSeconds = 0;
  double unchangedSeconds = 0;
  double firstProcessor = 0;  // seconds of processor time, all threads
  double appendedProcessor = 0;
  double unchangedProcessor = 0;
  std::uint64_t appendedRead = 0;
  std::uint64_t unchangedRead = 0;
};

Run& run() {
  static Run instance;
  return instance;
}

std::string stamp(double unixSeconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
  return text;
}

// A log line with usage, padded with message text to about `size` bytes.
std::string line(double unixSeconds, std::mt19937& random, std::size_t size) {
  const std::string head = R"({"type":"assistant","timestamp":")" + stamp(unixSeconds) +
                           R"(","message":{"model":"claude-sonnet-4-5","usage":{"input_tokens":)" +
                           std::to_string(random() % 50) + R"(,"output_tokens":)" + std::to_string(random() % 4000) +
                           R"(,"cache_read_input_tokens":)" + std::to_string(random() % 200000) +
                           R"(},"content":[{"type":"text","text":")";
  std::string out = head;
  static const char* const words[] = {"const ", "auto ", "return ", "usage ", "tokens ", "session ", "\\n", "\\\""};
  while (out.size() + 6 < size) out += words[random() % std::size(words)];
  out += "\"}]}}\n";
  return out;
}

// A tool result or prompt line: no usage, only text.
std::string toolResult(double unixSeconds, std::mt19937& random, std::size_t size) {
  std::string out = R"({"type":"user","timestamp":")" + stamp(unixSeconds) +
                    R"(","message":{"role":"user","content":[{"type":"tool_result","content":")";
  static const char* const words[] = {"int ", "main", "(void) ", "{ ", "} ", "line ", "\\n", "file "};
  while (out.size() + 6 < size) out += words[random() % std::size(words)];
  out += "\"}]}}\n";
  return out;
}

void setModified(const std::string& path, double unixSeconds) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

void makeCorpus(Run& r) {
  char pattern[] = "/tmp/usage-scan-bench-XXXXXX";
  if (!::mkdtemp(pattern)) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  r.home = pattern;
  ::setenv("QUORVEL_HOME", r.home.c_str(), 1);
  ::setenv("HOME", r.home.c_str(), 1);
  std::mt19937 random(7);
  const double now = static_cast<double>(std::time(nullptr));
  const std::uint64_t perFile = r.options.corpusBytes / static_cast<std::uint64_t>(r.options.files);
  for (int i = 0; i < r.options.files; ++i) {
    const std::string folder = r.home + "/.claude/projects/project-" + std::to_string(i % 40);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/session-" + std::to_string(i) + ".jsonl";
    const double end = now - (random() % (8 * 86400 - 3600));
    std::string bytes;
    bytes.reserve(perFile + 4096);
    double at = end - 3 * 3600;
    // As in real session logs, most bytes are tool results and prompts without usage; about
    // one line in three is an assistant turn that carries it.
    while (bytes.size() < perFile) {
      if (random() % 3 == 0) {
        bytes += line(at, random, 600 + random() % 2000);
      } else {
        bytes += toolResult(at, random, 1000 + random() % 9000);
      }
      at = std::min(end, at + 20);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    setModified(path, end);
    r.files.push_back(path);
  }
}

void appendToThreeFiles(Run& r) {
  std::mt19937 random(11);
  const double now = static_cast<double>(std::time(nullptr));
  for (int i = 0; i < 3 && i < static_cast<int>(r.files.size()); ++i) {
    std::string bytes;
    while (bytes.size() < 100 * 1024 / 3) bytes += line(now, random, 1500);
    std::ofstream(r.files[static_cast<std::size_t>(i)], std::ios::binary | std::ios::app)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    setModified(r.files[static_cast<std::size_t>(i)], now);
    r.appendedBytes += bytes.size();
    ++r.changedFiles;
  }
}

// What the tracker asks when the backfill is due and live reads are not: the logs alone.
usage::ScanConfig logsOnly() {
  usage::ScanConfig cfg;
  cfg.codexEnabled = false;
  cfg.claudeLive = false;
  cfg.backfillDue = true;
  return cfg;
}

double processorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall seconds of one scan; its processor seconds go to `processor`.
double timedScan(double& processor) {
  const double processorBefore = processorSeconds();
  const auto start = std::chrono::steady_clock::now();
  const auto result = usage::UsageTrackerController::scan(platform::Clock::now(), logsOnly());
  benchmark::DoNotOptimize(result);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  processor = processorSeconds() - processorBefore;
  return wall;
}

void BM_FirstScan(benchmark::State& state) {
  for (auto _ : state) run().firstSeconds = timedScan(run().firstProcessor);
  state.counters["files"] = static_cast<double>(run().files.size());
}

void BM_RescanAfterAppend(benchmark::State& state) {
  if (!run().options.home.empty()) {
    for (auto _ : state) {
    }
    state.SetLabel("skipped: the tree is not ours to append to");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    appendToThreeFiles(run());
    const std::uint64_t before = usage::UsageLogCache::shared().bytesRead();
    state.ResumeTiming();
    run().appendedSeconds = timedScan(run().appendedProcessor);
    run().appendedRead = usage::UsageLogCache::shared().bytesRead() - before;
  }
  state.counters["appended_bytes"] = static_cast<double>(run().appendedBytes);
  state.counters["read_bytes"] = static_cast<double>(run().appendedRead);
}

void BM_RescanUnchanged(benchmark::State& state) {
  for (auto _ : state) {
    const std::uint64_t before = usage::UsageLogCache::shared().bytesRead();
    run().unchangedSeconds = timedScan(run().unchangedProcessor);
    run().unchangedRead = usage::UsageLogCache::shared().bytesRead() - before;
  }
}

// Where an unchanged rescan's time goes: the eight-day walk alone, and the blocks built from it.
void BM_RescanWalkOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto entries = usage::UsageTrackerController::collectEntries(platform::Clock::now() - 691200);
    benchmark::DoNotOptimize(entries);
    state.counters["entries"] = static_cast<double>(entries.size());
  }
}

void BM_FolderWalkOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto files = platform::Files::walkFiles(run().home + "/.claude/projects");
    benchmark::DoNotOptimize(files);
  }
}

void BM_CacheHandOutOnly(benchmark::State& state) {
  const auto walked = platform::Files::walkFiles(run().home + "/.claude/projects");
  std::vector<usage::UsageLogCache::LogFile> files;
  for (const auto& f : *walked) files.push_back({f.path, f.modified});
  usage::ISOParser iso;
  for (auto _ : state) {
    auto lists = usage::UsageLogCache::shared().entries(files, 6291456, iso, usage::UsageLogCache::defaultWorkers());
    benchmark::DoNotOptimize(lists);
  }
}

void BM_BlocksOnly(benchmark::State& state) {
  const auto entries = usage::UsageTrackerController::collectEntries(platform::Clock::now() - 691200);
  for (auto _ : state) {
    auto blocks = usage::UsageMath::sessionBlocks(entries, 5);
    benchmark::DoNotOptimize(blocks);
  }
}

BENCHMARK(BM_FirstScan)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanAfterAppend)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanUnchanged)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanWalkOnly)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksOnly)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderWalkOnly)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheHandOutOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

bool check(bool ok, const std::string& what) {
  std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Run& r = run();
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--files=", 0) == 0) {
      r.options.files = std::max(3, std::atoi(arg.c_str() + 8));
    } else if (arg.rfind("--corpus-mb=", 0) == 0) {
      r.options.corpusBytes = static_cast<std::uint64_t>(std::max(1, std::atoi(arg.c_str() + 12))) << 20;
    } else if (arg.rfind("--home=", 0) == 0) {
      r.options.home = arg.substr(7);
    } else if (arg == "--keep-corpus") {
      r.options.keepCorpus = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  if (r.options.home.empty()) {
    makeCorpus(r);
  } else {
    r.home = r.options.home;
    ::setenv("QUORVEL_HOME", r.home.c_str(), 1);
    ::setenv("HOME", r.home.c_str(), 1);
  }
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bool ok = true;
  const auto ms = [](double seconds) { return std::to_string(seconds * 1000) + " ms"; };
  const bool appended = r.options.home.empty();
  const std::uint64_t allowed = r.appendedBytes + 128ull * static_cast<std::uint64_t>(r.changedFiles);
  if (appended) {
    ok &= check(r.appendedRead <= allowed, "bytes read after append " + std::to_string(r.appendedRead) +
                                               " <= appended + 128 per file " + std::to_string(allowed));
  }
  ok &= check(r.unchangedRead == 0, "bytes read by the unchanged rescan " + std::to_string(r.unchangedRead) + " == 0");
  if (appended) {
    ok &= check(r.appendedProcessor <= 0.5 * r.firstProcessor,
              "rescan after append " + ms(r.appendedProcessor) + " of processor time <= half the first scan's " +
                    ms(r.firstProcessor) + " (wall " + ms(r.appendedSeconds) + " against " + ms(r.firstSeconds) + ")");
  }
  ok &= check(r.unchangedProcessor <= 0.5 * r.firstProcessor,
              "unchanged rescan " + ms(r.unchangedProcessor) + " of processor time <= half the first scan's (wall " +
                  ms(r.unchangedSeconds) + ")");
  std::printf("first scan %s wall, %s processor\n", ms(r.firstSeconds).c_str(), ms(r.firstProcessor).c_str());
  if (!appended) {
    // Not ours to remove.
  } else if (!r.options.keepCorpus) {
    std::error_code ignored;
    std::filesystem::remove_all(r.home, ignored);
  } else {
    std::printf("corpus kept in %s\n", r.home.c_str());
  }
  return ok ? 0 : 1;
}
