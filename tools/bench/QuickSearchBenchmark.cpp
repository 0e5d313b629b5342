// Quick search per keystroke: every candidate of a 10,000-item corpus (2,000 application
// names, 3,000 snippets, 5,000 clipboard texts) scored, ranked and cut into the panel's rows;
// and folding one title, ASCII and not.
//
//   QuickSearchBenchmark [benchmark flags]
//
// The candidates come in snapshots, which fold their titles when made, so a keystroke folds
// only the query. All three sections are ranked by the scorer here (the clipboard source ranks
// its own entries in the program); that is the heaviest case.

#include "platform/SearchField.h"
#include "search/QuickSearchMatch.h"
#include "search/QuickSearchPanelController.h"
#include "search/SearchSnapshot.h"
#include "search/UnifiedSearchResults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
  SearchSnapshot apps;
  SearchSnapshot snippets;
  SearchSnapshot clips;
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
    std::vector<SearchCandidate> apps;
    std::vector<SearchCandidate> snippets;
    std::vector<SearchCandidate> clips;
    for (int i = 0; i < 2000; ++i) {
      std::string name;
      const int parts = 1 + static_cast<int>(random() % 4);
      for (int p = 0; p < parts; ++p) name += kSyllables[random() % kSyllables.size()];
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      if (random() % 3 == 0) name += " " + std::to_string(random() % 30);
      apps.emplace_back(name, std::nullopt, static_cast<std::int64_t>(random() % 300));
    }
    for (int i = 0; i < 3000; ++i) snippets.emplace_back(words(random, 3 + static_cast<int>(random() % 10)), "Snippet");
    for (int i = 0; i < 5000; ++i) clips.emplace_back(words(random, 5 + static_cast<int>(random() % 25)), "Clipboard");
    c.apps = SearchSnapshot(std::move(apps));
    c.snippets = SearchSnapshot(std::move(snippets));
    c.clips = SearchSnapshot(std::move(clips));
    c.sections = {
        {{"apps", "Applications", 0, 6, SectionRanking::fuzzyTitle, false}, c.apps.candidates()},
        {{"snippets", "Snippets", 30, 4, SectionRanking::fuzzyTitle, false}, c.snippets.candidates()},
        {{"clipboard", "Clipboard", 40, 5, SectionRanking::fuzzyTitle, false}, c.clips.candidates()},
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

// The same keystrokes typed into the panel: its sources are snapshots per opening, so their
// candidates (and folded titles) are kept between keystrokes; the table is reloaded each time.
void BM_PanelKeystroke(benchmark::State& state) {
  const Corpus& c = corpus();
  const auto toItems = [](std::span<const SearchCandidate> candidates) {
    std::vector<QuickSearchItem> items;
    items.reserve(candidates.size());
    for (const auto& candidate : candidates) {
      items.push_back(QuickSearchItem{candidate.title(), candidate.subtitle(), false, candidate.frecency(), {}, {}});
    }
    return items;
  };
  std::vector<SearchSource> sources;
  for (const auto& section : c.sections) {
    sources.push_back(SearchSource{section.spec, [items = toItems(section.candidates)](const std::string&) { return items; }, true});
  }
  QuickSearchPanelController panel;
  panel.sourcesProvider = [&sources] { return sources; };
  panel.open(nullptr);
  const auto queries = keystrokes();
  std::size_t next = 0;
  for (auto _ : state) {
    panel.searchField().setStringValue(queries[next]);
    panel.controlTextDidChange();
    benchmark::DoNotOptimize(panel.displayRows.data());
    next = (next + 1) % queries.size();
  }
  panel.close(false);
}
BENCHMARK(BM_PanelKeystroke)->Unit(benchmark::kMicrosecond);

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
    for (const auto& section : c.sections) {
      for (const auto& candidate : section.candidates) matched += quickSearchScore(query, candidate.key()).has_value();
    }
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_ScoreOnly)->Unit(benchmark::kMicrosecond);

// Titles to fold, by kind: application names; ASCII texts of 5 to 30 words; texts of the same
// words with accented ones among them.
enum class TitleKind { appName, asciiText, accentedText };

const std::vector<std::string>& titles(TitleKind kind) {
  static const auto built = [] {
    std::array<std::vector<std::string>, 3> out;
    std::mt19937 random(7);
    for (const auto& candidate : corpus().sections[0].candidates) out[0].push_back(candidate.title());
    while (out[1].size() < 2000 || out[2].size() < 2000) {
      std::string text = words(random, 5 + static_cast<int>(random() % 25));
      const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      auto& list = out[ascii ? 1 : 2];
      if (list.size() < 2000) list.push_back(std::move(text));
    }
    return out;
  }();
  return built[static_cast<std::size_t>(kind)];
}

// Folding one title, as a snapshot does for each of its candidates. Arguments: the kind of
// title, and 1 to fold it the full way through the Unicode services, as titles that need them
// are (and as every title was before the short ways).
void BM_FoldTitle(benchmark::State& state) {
  const auto kind = static_cast<TitleKind>(state.range(0));
  const auto shortcut = state.range(1) == 1 ? QuickSearchShortcut::skip : QuickSearchShortcut::use;
  const auto& list = titles(kind);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QuickSearchKey::make(list[next], shortcut));
    next = (next + 1) % list.size();
  }
  constexpr std::array<const char*, 3> kNames{"application names", "ASCII texts", "accented texts"};
  state.SetLabel(std::string(kNames[static_cast<std::size_t>(kind)]) + (state.range(1) == 1 ? ", Unicode services" : ""));
}
BENCHMARK(BM_FoldTitle)
    ->Args({static_cast<int>(TitleKind::appName), 0})
    ->Args({static_cast<int>(TitleKind::appName), 1})
    ->Args({static_cast<int>(TitleKind::asciiText), 0})
    ->Args({static_cast<int>(TitleKind::asciiText), 1})
    ->Args({static_cast<int>(TitleKind::accentedText), 0})
    ->Args({static_cast<int>(TitleKind::accentedText), 1})
    ->Unit(benchmark::kMicrosecond);

// Folding every clipboard text of the corpus (most hold an accented word), one after another.
void BM_FoldTitles(benchmark::State& state) {
  const auto& clips = corpus().sections[2].candidates;
  for (auto _ : state) {
    for (const auto& candidate : clips) benchmark::DoNotOptimize(QuickSearchKey::make(candidate.title()));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(clips.size()));
}
BENCHMARK(BM_FoldTitles)->Unit(benchmark::kMillisecond);

// Making the corpus's three snapshots: every title of 10,000 folded.
void BM_MakeSnapshots(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& section : c.sections) {
      std::vector<SearchCandidate> fresh;
      fresh.reserve(section.candidates.size());
      for (const auto& candidate : section.candidates) fresh.emplace_back(candidate.title(), candidate.subtitle(), candidate.frecency());
      benchmark::DoNotOptimize(SearchSnapshot(std::move(fresh)).candidates().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_MakeSnapshots)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
