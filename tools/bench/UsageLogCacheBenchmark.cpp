// Reading Claude Code's usage logs: the first read of a large projects folder through the log
// cache against plainly reading the same bytes, and a rescan after a little was appended.
//
//   UsageLogCacheBenchmark [--corpus-mb=1024] [--files=500] [--threads=1,2,4] [--keep-corpus]
//                          [benchmark flags]
//   UsageLogCacheBenchmark --tree=HOME [--threads=1,2,4] [benchmark flags]
//
// The corpus is generated in a temporary folder at start and removed at the end. With --tree
// the logs under HOME/.claude/projects are read instead (tools/bench/make-usage-tree.sh makes
// such a tree); they are left as they are, so the rescans after an append are not run. Hot runs read
// it from the page cache, where plain reads go at memory-copy speed; cold runs evict it first.
// The first read and the unchanged rescan run once per worker count in --threads; at the end
// each first read is given as a ratio to the faster plain read of the same run, and each
// rescan as milliseconds per GB of log read.

#include "usage/ByteScan.h"
#include "usage/ISOParser.h"
#include "usage/UsageLine.h"
#include "usage/UsageLogCache.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t kMaxBytes = 6'291'456;  // what the usage scan passes

struct Options {
  std::uint64_t corpusBytes = 1024ull << 20;
  int files = 500;
  std::vector<int> threads = {1, 2, 4};
  bool keepCorpus = false;
  std::string tree;  // an existing home whose logs are read instead of a generated corpus
};

struct LogFile {
  std::string path;
  platform::Date mtime = 0;
  std::uint64_t size = 0;
};

struct Corpus {
  std::string root;
  std::vector<LogFile> files;
  std::uint64_t windowBytes = 0;  // bytes inside every file's last kMaxBytes
  std::vector<std::string> usageLines;  // for the line-parser comparison
  std::vector<std::string> appendChunks;  // ~100 KB of whole lines each
};

Corpus& corpus() {
  static Corpus instance;
  return instance;
}

platform::Date modificationDate(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 0;
  return platform::dateFromUnixTime(static_cast<double>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec * 1e-9);
}

// Line shapes follow real session logs: assistant turns with usage (text or tool calls with
// file contents), user prompts, tool results (often large, and without usage), summaries.
class LineMaker {
 public:
  explicit LineMaker(unsigned seed) : random_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

  // Escaped text as it sits inside a JSON string: code and prose with line breaks, quotes,
  // tabs and some non-ASCII.
  std::string text(std::size_t size) {
    static const char* const words[] = {"const", "auto", "return", "value", "the", "usage", "tokens", "file",
                                        "struct", "if", "else", "for", "while", "std::string", "=", "{", "}",
                                        "(", ")", ";", "0", "42", "model", "session", "parse", "line"};
    static const char* const wide[] = {"\xC3\xA9", "\xE2\x80\x94", "\xE2\x80\x9C", "\xF0\x9F\x98\x80",
                                       "\xE4\xB8\xAD\xE6\x96\x87"};
    const bool international = chance(0.1);
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size) {
      const int roll = pick(100);
      if (roll < 8) {
        out += "\\n";
      } else if (roll < 10) {
        out += "\\\"";
      } else if (roll < 11) {
        out += "\\t";
      } else if (international && roll < 16) {
        out += wide[pick(5)];
      } else {
        out += words[pick(static_cast<int>(std::size(words)))];
        out += ' ';
      }
    }
    return out;
  }

  std::string uuid() {
    static const char hex[] = "0123456789abcdef";
    std::string out(36, '-');
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i != 8 && i != 13 && i != 18 && i != 23) out[i] = hex[pick(16)];
    }
    return out;
  }

  std::string timestamp() {
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2025-07-%02dT%02d:%02d:%02d.%03dZ", 1 + pick(28), pick(24), pick(60), pick(60),
                  pick(1000));
    return stamp;
  }

  std::string envelope(const std::string& type) {
    return R"({"parentUuid":")" + uuid() + R"(","isSidechain":false,"userType":"external","cwd":"/Users/me/work/project","sessionId":")" +
           uuid() + R"(","version":"1.0.51","gitBranch":"main","type":")" + type + R"(","uuid":")" + uuid() +
           R"(","timestamp":")" + timestamp() + "\"";
  }

  std::string usage() {
    return R"("usage":{"input_tokens":)" + std::to_string(pick(50)) + R"(,"cache_creation_input_tokens":)" +
           std::to_string(pick(20000)) + R"(,"cache_read_input_tokens":)" + std::to_string(pick(200000)) +
           R"(,"output_tokens":)" + std::to_string(pick(4000)) + R"(,"service_tier":"standard"})";
  }

  std::string assistant(std::size_t contentSize) {
    std::string content;
    if (chance(0.5)) {
      content = R"([{"type":"text","text":")" + text(contentSize) + "\"}]";
    } else {
      content = R"([{"type":"tool_use","id":"toolu_)" + uuid() +
                R"(","name":"Write","input":{"file_path":"/Users/me/work/project/src/main.cpp","content":")" +
                text(contentSize) + "\"}}]";
    }
    return envelope("assistant") + R"(,"message":{"id":"msg_)" + uuid() +
           R"(","type":"message","role":"assistant","model":"claude-sonnet-4-20250514","content":)" + content +
           R"(,"stop_reason":null,"stop_sequence":null,)" + usage() + R"(},"requestId":"req_)" + uuid() + "\"}";
  }

  std::string prompt() {
    return envelope("user") + R"(,"message":{"role":"user","content":")" + text(200 + static_cast<std::size_t>(pick(800))) +
           "\"}}";
  }

  std::string toolResult(std::size_t contentSize) {
    const std::string body = text(contentSize);
    return envelope("user") + R"(,"message":{"role":"user","content":[{"tool_use_id":"toolu_)" + uuid() +
           R"(","type":"tool_result","content":")" + body + R"("}]},"toolUseResult":{"stdout":")" + body +
           R"(","stderr":"","interrupted":false}})";
  }

  std::string summary() { return R"({"type":"summary","summary":")" + text(80) + R"(","leafUuid":")" + uuid() + "\"}"; }

  std::string line() {
    const int roll = pick(100);
    if (roll < 35) return assistant(100 + static_cast<std::size_t>(pick(2500)));
    if (roll < 55) return assistant(500 + static_cast<std::size_t>(std::exp(std::uniform_real_distribution<double>(0, 10.3)(random_))));
    if (roll < 65) return prompt();
    if (roll < 95) return toolResult(500 + static_cast<std::size_t>(std::exp(std::uniform_real_distribution<double>(0, 10.8)(random_))));
    return summary();
  }

 private:
  std::mt19937 random_;
};

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      std::perror("write");
      std::exit(1);
    }
    done += static_cast<std::size_t>(wrote);
  }
}

void generateCorpus(const Options& options) {
  Corpus& c = corpus();
  std::string pattern = (std::filesystem::temp_directory_path() / "usage-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  c.root = pattern;
  const std::string projects = c.root + "/.claude/projects";

  LineMaker maker(7);
  std::vector<std::string> pool;
  std::size_t poolBytes = 0;
  while (pool.size() < 4000) {
    pool.push_back(maker.line() + "\n");
    poolBytes += pool.back().size();
  }
  for (const std::string& line : pool) {
    if (line.find(usage::kUsageKey) != std::string::npos) c.usageLines.push_back(line.substr(0, line.size() - 1));
  }
  // A few very long lines: a 2 MB tool result and a 1 MB file written by the assistant.
  const std::string longResult = maker.toolResult(1u << 20) + "\n";
  const std::string longAssistant = maker.assistant(1u << 20) + "\n";

  // File sizes: heavy-tailed, a few beyond the 6 MiB window, summing to the corpus size.
  std::lognormal_distribution<double> spread(0.0, 1.0);
  std::mt19937 sizes(11);
  std::vector<double> weights(static_cast<std::size_t>(options.files));
  double total = 0;
  for (double& weight : weights) total += (weight = spread(sizes));
  std::uint64_t written = 0;
  for (int i = 0; i < options.files; ++i) {
    const std::string folder = projects + "/-Users-me-work-project" + std::to_string(i % 40);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + maker.uuid() + ".jsonl";
    const auto target = static_cast<std::uint64_t>(
        std::clamp(weights[static_cast<std::size_t>(i)] / total * static_cast<double>(options.corpusBytes), 20e3, 14e6));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::perror("open");
      std::exit(1);
    }
    std::string chunk;
    std::uint64_t size = 0;
    while (size < target) {
      const std::string* line = &pool[static_cast<std::size_t>(maker.pick(static_cast<int>(pool.size())))];
      if (target > (4u << 20) && maker.chance(0.002)) line = maker.chance(0.5) ? &longResult : &longAssistant;
      chunk += *line;
      size += line->size();
      if (chunk.size() > (1u << 20)) {
        writeAll(fd, chunk);
        chunk.clear();
      }
    }
    writeAll(fd, chunk);
    ::close(fd);
    written += size;
    c.files.push_back(LogFile{path, modificationDate(path), size});
    c.windowBytes += std::min<std::uint64_t>(size, kMaxBytes);
  }
  for (int i = 0; i < 10; ++i) {
    std::string chunk;
    while (chunk.size() < 100'000) chunk += pool[static_cast<std::size_t>(maker.pick(static_cast<int>(pool.size())))];
    c.appendChunks.push_back(chunk);
  }
  std::fprintf(stderr, "corpus: %zu files, %.1f MiB (%.1f MiB inside the windows), usage lines in pool: %zu of %zu (%.0f%% of pool bytes)\n",
               c.files.size(), static_cast<double>(written) / (1 << 20), static_cast<double>(c.windowBytes) / (1 << 20),
               c.usageLines.size(), pool.size(), [&] {
                 std::size_t usageBytes = 0;
                 for (const auto& line : c.usageLines) usageBytes += line.size() + 1;
                 return 100.0 * static_cast<double>(usageBytes) / static_cast<double>(poolBytes);
               }());
}

// The logs of an existing home, in path order, and the usage lines of its first files for the
// line-parser comparison.
void readTree(const Options& options) {
  Corpus& c = corpus();
  c.root = options.tree;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(c.root + "/.claude/projects", error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file() || it->path().extension() != ".jsonl") continue;
    const std::string path = it->path().string();
    const auto size = static_cast<std::uint64_t>(it->file_size());
    c.files.push_back(LogFile{path, modificationDate(path), size});
    c.windowBytes += std::min<std::uint64_t>(size, kMaxBytes);
  }
  if (error || c.files.empty()) {
    std::fprintf(stderr, "no logs under %s/.claude/projects\n", c.root.c_str());
    std::exit(2);
  }
  std::sort(c.files.begin(), c.files.end(), [](const LogFile& a, const LogFile& b) { return a.path < b.path; });
  for (std::size_t i = 0; i < c.files.size() && c.usageLines.size() < 4000; ++i) {
    std::ifstream in(c.files[i].path, std::ios::binary);
    for (std::string line; std::getline(in, line) && c.usageLines.size() < 4000;) {
      if (line.find(usage::kUsageKey) != std::string::npos) c.usageLines.push_back(line);
    }
  }
  std::fprintf(stderr, "tree: %zu files, %.1f MiB inside the windows\n", c.files.size(),
               static_cast<double>(c.windowBytes) / (1 << 20));
}

double processCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMemoryMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Drops the corpus from the page cache, so the next read comes from the disk.
void evictCorpus() {
  for (const LogFile& file : corpus().files) {
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// Range 1 set: each iteration starts with the corpus out of the page cache.
void startIteration(benchmark::State& state) {
  if (state.range(1) == 0) return;
  state.PauseTiming();
  evictCorpus();
  state.ResumeTiming();
}

// A reusable read buffer that places each read at its file offset's place within a cache line,
// as the log cache does: some processors copy from the page cache several times slower into a
// destination a few bytes off the source's alignment, which would make the floor a matter of
// where the heap happened to put the buffer.
class AlignedReadBuffer {
 public:
  explicit AlignedReadBuffer(std::size_t size) : bytes_(new char[size + 2 * kLine]) {}
  char* at(std::uint64_t fileOffset) {
    const auto address = reinterpret_cast<std::uintptr_t>(bytes_.get());
    return bytes_.get() + (kLine - address % kLine) % kLine + fileOffset % kLine;
  }

 private:
  static constexpr std::size_t kLine = 64;
  std::unique_ptr<char[]> bytes_;
};

// The floor: the same windows read with plain reads into one reusable buffer.
void BM_PlainRead(benchmark::State& state) {
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  AlignedReadBuffer buffer(chunk == 0 ? kMaxBytes : chunk);
  std::uint64_t checksum = 0;
  for (auto _ : state) {
    startIteration(state);
    for (const LogFile& file : corpus().files) {
      const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat status {};
      ::fstat(fd, &status);
      const auto end = static_cast<std::uint64_t>(::lseek(fd, 0, SEEK_END));
      std::uint64_t at = end > kMaxBytes ? end - kMaxBytes : 0;
      while (at < end) {
        const std::size_t want = chunk == 0 ? static_cast<std::size_t>(end - at) : std::min<std::size_t>(chunk, end - at);
        char* destination = buffer.at(at);
        const ssize_t got = ::pread(fd, destination, want, static_cast<off_t>(at));
        if (got <= 0) break;
        checksum += static_cast<unsigned char>(destination[0]);
        at += static_cast<std::uint64_t>(got);
      }
      ::close(fd);
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().windowBytes));
}

// The plain read plus the key prefilter over every byte, no line parsed: what a first read
// costs before any JSON is looked at.
void BM_ReadAndKeyScan(benchmark::State& state) {
  constexpr std::size_t kChunk = 256 << 10;
  AlignedReadBuffer buffer(kChunk);
  std::uint64_t keys = 0;
  for (auto _ : state) {
    startIteration(state);
    for (const LogFile& file : corpus().files) {
      const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat status {};
      ::fstat(fd, &status);
      const auto end = static_cast<std::uint64_t>(status.st_size);
      std::uint64_t at = end > kMaxBytes ? end - kMaxBytes : 0;
      while (at < end) {
        char* destination = buffer.at(at);
        const ssize_t got = ::pread(fd, destination, std::min<std::uint64_t>(kChunk, end - at), static_cast<off_t>(at));
        if (got <= 0) break;
        const char* last = destination + got;
        const char* lineFeed = nullptr;
        for (const char* p = destination; (p = usage::ByteScan::usageKeyAndLineFeed(p, last, lineFeed)) != nullptr; ++p) {
          ++keys;
        }
        at += static_cast<std::uint64_t>(got);
      }
      ::close(fd);
    }
  }
  benchmark::DoNotOptimize(keys);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().windowBytes));
}

// The files as the folder walk hands them to the cache.
std::vector<usage::UsageLogCache::LogFile> walkOrder() {
  std::vector<usage::UsageLogCache::LogFile> out;
  for (const LogFile& file : corpus().files) out.push_back({file.path, file.mtime});
  return out;
}

// Range 2: the workers.
void BM_FirstRead(benchmark::State& state) {
  const std::vector<usage::UsageLogCache::LogFile> files = walkOrder();
  const int workers = static_cast<int>(state.range(2));
  std::size_t entries = 0;
  double heldMiB = 0;
  double busySeconds = 0;
  double wallSeconds = 0;
  for (auto _ : state) {
    startIteration(state);
    const std::size_t heapBefore = ::mallinfo2().uordblks;
    const double busyBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    usage::UsageLogCache cache;
    const usage::ISOParser iso;
    entries = 0;
    for (const usage::UsageEntryList& list : cache.entries(files, kMaxBytes, iso, workers)) entries += list.size();
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    busySeconds += processCpuSeconds() - busyBefore;
    heldMiB = static_cast<double>(::mallinfo2().uordblks - heapBefore) / (1 << 20);
  }
  // Processor time of every thread over wall time: near the worker count when each worker had
  // a processor to itself, near 1 on a machine too busy to give them one.
  state.counters["cpusBusy"] = wallSeconds > 0 ? busySeconds / wallSeconds : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().windowBytes));
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["cacheHeap_MiB"] = heldMiB;  // what the cache holds after reading everything
  state.counters["peakRSS_MiB"] = peakMemoryMiB();
}

// After a full read, each iteration appends about 1 MB spread over 10 files (not timed),
// then reads every file through the cache again. `withWalk` adds the folder walk and the
// status calls that give the modification dates, as the scan does.
void rescan(benchmark::State& state, bool append, bool withWalk) {
  usage::UsageLogCache cache;
  const usage::ISOParser iso;
  // Earlier runs appended to some files; start from what is on disk now.
  std::vector<LogFile>& files = corpus().files;
  for (LogFile& file : files) file.mtime = modificationDate(file.path);
  for (const LogFile& file : files) (void)cache.entries(file.path, file.mtime, kMaxBytes, iso);
  const std::uint64_t readBefore = cache.bytesRead();
  std::size_t entries = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (append) {
      for (int i = 0; i < 10; ++i) {
        LogFile& file = files[static_cast<std::size_t>((round * 10 + i * 37) % static_cast<int>(files.size()))];
        const int fd = ::open(file.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        writeAll(fd, corpus().appendChunks[static_cast<std::size_t>(i)]);
        ::close(fd);
        file.mtime = modificationDate(file.path);
      }
    }
    ++round;
    state.ResumeTiming();
    entries = 0;
    if (withWalk) {
      for (const auto& item : std::filesystem::recursive_directory_iterator(corpus().root + "/.claude/projects")) {
        if (!item.is_regular_file() || item.path().extension() != ".jsonl") continue;
        const std::string path = item.path().string();
        entries += cache.entries(path, modificationDate(path), kMaxBytes, iso).size();
      }
    } else {
      for (const LogFile& file : files) entries += cache.entries(file.path, file.mtime, kMaxBytes, iso).size();
    }
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["readPerScan_KiB"] =
      static_cast<double>(cache.bytesRead() - readBefore) / static_cast<double>(state.iterations()) / 1024.0;
}

// The floor of any rescan: the open, status call and close that every file costs even when
// unchanged.
void BM_RescanSyscallFloor(benchmark::State& state) {
  std::uint64_t sizes = 0;
  for (auto _ : state) {
    for (const LogFile& file : corpus().files) {
      const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      struct stat status {};
      if (fd >= 0 && ::fstat(fd, &status) == 0) sizes += static_cast<std::uint64_t>(status.st_size);
      if (fd >= 0) ::close(fd);
    }
  }
  benchmark::DoNotOptimize(sizes);
}

// The entries as the log walk hands them on: every file's list, in walk order, in one list.
std::vector<usage::UsageEntry> handOut(const std::vector<usage::UsageEntryList>& lists) {
  std::size_t total = 0;
  for (const usage::UsageEntryList& list : lists) total += list.size();
  std::vector<usage::UsageEntry> all;
  all.reserve(total);
  for (const usage::UsageEntryList& list : lists) list.appendTo(all);
  return all;
}

// An unchanged rescan as the scan's walk does it: every file's entries from one call, then
// handed out as one list. Range 0: the workers.
void BM_RescanUnchangedHandedOut(benchmark::State& state) {
  usage::UsageLogCache cache;
  const usage::ISOParser iso;
  const int workers = static_cast<int>(state.range(0));
  std::vector<LogFile>& files = corpus().files;
  for (LogFile& file : files) file.mtime = modificationDate(file.path);
  const std::vector<usage::UsageLogCache::LogFile> walk = walkOrder();
  (void)cache.entries(walk, kMaxBytes, iso, workers);
  const std::uint64_t readBefore = cache.bytesRead();
  std::size_t entries = 0;
  for (auto _ : state) {
    const std::vector<usage::UsageEntryList> lists = cache.entries(walk, kMaxBytes, iso, workers);
    const std::vector<usage::UsageEntry> all = handOut(lists);
    entries = all.size();
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["readPerScan_KiB"] =
      static_cast<double>(cache.bytesRead() - readBefore) / static_cast<double>(state.iterations()) / 1024.0;
}

// The hand-out alone: the lists already in hand, concatenated.
void BM_HandOutOnly(benchmark::State& state) {
  usage::UsageLogCache cache;
  const usage::ISOParser iso;
  const std::vector<usage::UsageEntryList> lists = cache.entries(walkOrder(), kMaxBytes, iso, usage::UsageLogCache::defaultWorkers());
  std::size_t entries = 0;
  for (auto _ : state) {
    const std::vector<usage::UsageEntry> all = handOut(lists);
    entries = all.size();
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["entries"] = static_cast<double>(entries);
}

void BM_RescanAfterAppend(benchmark::State& state) { rescan(state, true, false); }
void BM_RescanAfterAppendWithWalk(benchmark::State& state) { rescan(state, true, true); }
void BM_RescanUnchanged(benchmark::State& state) { rescan(state, false, false); }

// The line reader alone, against a JSON document parser and a validation-only pass, on the
// usage lines of the corpus.
std::size_t usageLineBytes() {
  std::size_t bytes = 0;
  for (const auto& line : corpus().usageLines) bytes += line.size();
  return bytes;
}

void BM_ParseLinesScanner(benchmark::State& state) {
  const usage::ISOParser iso;
  std::int64_t units = 0;
  for (auto _ : state) {
    for (const auto& line : corpus().usageLines) {
      if (auto entry = usage::parseUsageLine(line, iso)) units += entry->units;
    }
  }
  benchmark::DoNotOptimize(units);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * usageLineBytes()));
}

void BM_ParseLinesJsonDocument(benchmark::State& state) {
  std::int64_t units = 0;
  for (auto _ : state) {
    for (const auto& line : corpus().usageLines) {
      const auto document = nlohmann::json::parse(line, nullptr, false);
      if (!document.is_discarded()) units += document["message"]["usage"]["output_tokens"].get<std::int64_t>();
    }
  }
  benchmark::DoNotOptimize(units);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * usageLineBytes()));
}

// nlohmann's validation alone (its SAX pass with no handler work): the floor for any
// nlohmann-based reader.
void BM_ParseLinesJsonAccept(benchmark::State& state) {
  std::size_t valid = 0;
  for (auto _ : state) {
    for (const auto& line : corpus().usageLines) valid += nlohmann::json::accept(line) ? 1 : 0;
  }
  benchmark::DoNotOptimize(valid);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * usageLineBytes()));
}

// Keeps each run's real time per iteration for the summary, and prints as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations > 0) seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printSummary(const Options& options) const {
    const double gigabytes = static_cast<double>(corpus().windowBytes) / 1e9;
    std::printf("\nSummary (one run; %.2f GB of log windows in %zu files)\n", gigabytes, corpus().files.size());
    for (const char* cache : {"hot", "cold"}) {
      // The faster of the two plain reads that ran (a filter may have left one out).
      const double whole = time("PlainRead/whole_window/" + std::string(cache));
      const double chunks = time("PlainRead/chunks_256KiB/" + std::string(cache));
      const double plain = whole > 0 && chunks > 0 ? std::min(whole, chunks) : std::max(whole, chunks);
      if (plain <= 0) continue;
      std::printf("  %-4s plain read %7.1f ms (%.2f GB/s)\n", cache, plain * 1e3, gigabytes / plain);
      const double keyScan = time("ReadAndKeyScan/" + std::string(cache));
      if (keyScan > 0) std::printf("  %-4s read + key scan    %.2fx plain read\n", cache, plain / keyScan);
      for (const int threads : options.threads) {
        const double first = time("FirstRead/threads:" + std::to_string(threads) + "/" + cache);
        if (first > 0) std::printf("  %-4s first read, %d worker%s %.2fx plain read\n", cache, threads, threads == 1 ? ": " : "s:", plain / first);
      }
    }
    for (const int threads : options.threads) {
      const double rescan = time("RescanUnchangedHandedOut/threads:" + std::to_string(threads));
      if (rescan > 0) {
        std::printf("  unchanged rescan, entries handed out, %d worker%s %.1f ms per GB\n", threads, threads == 1 ? ": " : "s:",
                    rescan * 1e3 / gigabytes);
      }
    }
  }

 private:
  double time(const std::string& name) const {
    // Names carry the registered arguments and the time mode after the part we look up.
    for (const auto& [run, seconds] : seconds_) {
      if (run.rfind(name + "/", 0) == 0) return seconds;
    }
    return 0;
  }

  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--corpus-mb=", 0) == 0) {
      options.corpusBytes = std::strtoull(arg.c_str() + 12, nullptr, 10) << 20;
    } else if (arg.rfind("--files=", 0) == 0) {
      options.files = std::max(10, std::atoi(arg.c_str() + 8));
    } else if (arg.rfind("--threads=", 0) == 0) {
      options.threads.clear();
      for (const char* p = arg.c_str() + 10; *p != '\0';) {
        char* end = nullptr;
        const long threads = std::strtol(p, &end, 10);
        if (end == p || threads < 1 || threads > 64) {
          std::fprintf(stderr, "--threads takes worker counts from 1 to 64, separated by commas\n");
          return 2;
        }
        options.threads.push_back(static_cast<int>(threads));
        p = *end == ',' ? end + 1 : end;
      }
    } else if (arg == "--keep-corpus") {
      options.keepCorpus = true;
    } else if (arg.rfind("--tree=", 0) == 0) {
      options.tree = arg.substr(7);
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
  }
  if (options.tree.empty()) {
    generateCorpus(options);
  } else {
    readTree(options);
  }

  auto add = [](const std::string& name, void (*run)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond);
  };
  // Hot: the corpus sits in the page cache, so plain reads run at memory-copy speed. Cold:
  // every iteration starts with the corpus evicted, as after a reboot.
  for (const int cold : {0, 1}) {
    const std::string cache = cold ? "/cold" : "/hot";
    const int iterations = cold ? 2 : 5;
    add("PlainRead/whole_window" + cache, BM_PlainRead)->Args({0, cold})->Iterations(iterations)->UseRealTime();
    add("PlainRead/chunks_256KiB" + cache, BM_PlainRead)->Args({256 << 10, cold})->Iterations(iterations)->UseRealTime();
    add("ReadAndKeyScan" + cache, BM_ReadAndKeyScan)->Args({0, cold})->Iterations(iterations)->UseRealTime();
    for (const int threads : options.threads) {
      add("FirstRead/threads:" + std::to_string(threads) + cache, BM_FirstRead)
          ->Args({0, cold, threads})
          ->Iterations(iterations)
          ->UseRealTime();
    }
  }
  for (const int threads : options.threads) {
    add("RescanUnchangedHandedOut/threads:" + std::to_string(threads), BM_RescanUnchangedHandedOut)
        ->Args({threads})
        ->Iterations(50)
        ->UseRealTime();
  }
  add("HandOutOnly", BM_HandOutOnly)->Iterations(50)->UseRealTime();
  if (options.tree.empty()) {
    add("RescanAfterAppend_1MB_10files", BM_RescanAfterAppend)->Iterations(50)->UseRealTime();
    add("RescanAfterAppend_1MB_10files_withWalk", BM_RescanAfterAppendWithWalk)->Iterations(50)->UseRealTime();
  }
  add("RescanUnchanged", BM_RescanUnchanged)->Iterations(50)->UseRealTime();
  add("RescanSyscallFloor", BM_RescanSyscallFloor)->Iterations(50)->UseRealTime();
  add("ParseUsageLines/scanner", BM_ParseLinesScanner);
  add("ParseUsageLines/json_document", BM_ParseLinesJsonDocument);
  add("ParseUsageLines/json_accept", BM_ParseLinesJsonAccept);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary(options);
  benchmark::Shutdown();

  if (!options.tree.empty()) {
    // Not ours to remove.
  } else if (!options.keepCorpus) {
    std::error_code ignored;
    std::filesystem::remove_all(corpus().root, ignored);
  } else {
    std::fprintf(stderr, "corpus kept in %s\n", corpus().root.c_str());
  }
  return 0;
}
