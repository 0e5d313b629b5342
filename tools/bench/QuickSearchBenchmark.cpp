// Quick search per keystroke: every candidate of a 10,000-item corpus (2,000 application
// names, 3,000 snippets, 5,000 clipboard texts) scored, ranked and cut into the panel's rows.
//
//   QuickSearchBenchmark [benchmark flags]
//
// The candidates are made and their titles folded once, as the panel's sources keep them while
// it is open, so a keystroke folds only the query. All three sections are ranked by the scorer here (the
// clipboard source ranks its own entries in the program); that is the heaviest case.

#include "search/QuickSearchMatch.h"
#include "search/UnifiedSearchResults.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 24> kSyllables{"sa", "fa", "ri", "no", "tes", "mail", "code", "x", "term", "in", "al",
                                                 "pho", "to", "shop", "mu", "sic", "ca", "len", "dar", "zo", "om",
                                                 "sla", "ck", "fi"};
constexpr std::array<const char*, 20> kWords{"meeting", "tomorrow", "invoice", "address", "Crème", "brûlée", "https://",
                                             "example.com/path?q=1", "password", "reset", "the", "quick", "brown",
                                             "fox", "Straße", "naïve", "déjà", "vu", "2024", "ÉTÉ"};

struct Corpus {
  std::vector<SearchCandidate> apps;
  std::vector<SearchCandidate> snippets;
  std::vector<SearchCandidate> clips;
  std::vector<SearchSection> sections;
};

std::string words(std::mt19937& random, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kWords[random() % kWords.size()];
  }
  return out;
}

const Corpus& corpus() {
  static const Corpus built = [] {
    Corpus c;
    std::mt19937 random(20240601);
    for (int i = 0; i < 2000; ++i) {
      std::string name;
      const int parts = 1 + static_cast<int>(random() % 4);
      for (int p = 0; p < parts; ++p) name += kSyllables[random() % kSyllables.size()];
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      if (random() % 3 == 0) name += " " + std::to_string(random() % 30);
      c.apps.emplace_back(name, std::nullopt, static_cast<std::int64_t>(random() % 300));
    }
    for (int i = 0; i < 3000; ++i) c.snippets.emplace_back(words(random, 3 + static_cast<int>(random() % 10)), "Snippet");
    for (int i = 0; i < 5000; ++i) c.clips.emplace_back(words(random, 5 + static_cast<int>(random() % 25)), "Clipboard");
    // The panel's sources fold their titles when the panel opens.
    for (const auto* list : {&c.apps, &c.snippets, &c.clips}) {
      for (const auto& candidate : *list) candidate.key();
    }
    c.sections = {
        {{"apps", "Applications", 0, 6, SectionRanking::fuzzyTitle, false}, c.apps},
        {{"snippets", "Snippets", 30, 4, SectionRanking::fuzzyTitle, false}, c.snippets},
        {{"clipboard", "Clipboard", 40, 5, SectionRanking::fuzzyTitle, false}, c.clips},
    };
    return c;
  }();
  return built;
}

// The query after each keystroke of typing these.
std::vector<std::string> keystrokes() {
  std::vector<std::string> out;
  for (const std::string word : {"safari", "meeting inv", "crème", "zzq"}) {
    for (std::size_t n = 1; n <= word.size(); ++n) out.push_back(word.substr(0, n));
  }
  return out;
}

void BM_Keystroke(benchmark::State& state) {
  const Corpus& c = corpus();
  const auto queries = keystrokes();
  std::size_t next = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto result = unifiedSearchRows(queries[next], c.sections, true, std::nullopt);
    rows += result.size();
    benchmark::DoNotOptimize(result.data());
    next = (next + 1) % queries.size();
  }
  state.counters["candidates"] = 10000;
  state.counters["rows/keystroke"] = benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

// The first keystroke matches the most candidates and sorts the most.
void BM_FirstKeystroke(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) benchmark::DoNotOptimize(unifiedSearchRows("e", c.sections, true, std::nullopt).data());
}
BENCHMARK(BM_FirstKeystroke)->Unit(benchmark::kMicrosecond);

// The scorer alone over every candidate.
void BM_ScoreOnly(benchmark::State& state) {
  const Corpus& c = corpus();
  const auto query = QuickSearchQuery::make("mting");
  for (auto _ : state) {
    int matched = 0;
    for (const auto* list : {&c.apps, &c.snippets, &c.clips}) {
      for (const auto& candidate : *list) matched += quickSearchScore(query, candidate.key()).has_value();
    }
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_ScoreOnly)->Unit(benchmark::kMicrosecond);

// Folding a title once, when its candidate is made.
void BM_FoldTitles(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& candidate : c.clips) benchmark::DoNotOptimize(QuickSearchKey::make(candidate.title()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.clips.size()));
}
BENCHMARK(BM_FoldTitles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
