// Server text shown in the sign-in alert, for refusals a hostile or broken server may send: one
// letter under half a million combining marks (1 MB, a single character), 30,000 emoji joined
// into one character, and 1 MB of plain words. The shown text of each, and the whole alert text
// around it, must stay under 4 KB, and making it under 5 ms: the cost follows what is kept, not
// what the server sent. Checked at the end (exit status 1 when a bound is missed).
//
//   ServerTextBenchmark [benchmark flags]
//
// Beside each figure stands the cut of before, by characters alone over the whole text, measured
// in the same run on the same text.

#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "mail/imap/IMAPFormText.h"
#include "mail/model/ServerText.h"
#include "tools/bench/BenchBounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kShownBoundBytes = 4096;
constexpr double kTimeBoundMs = 5;

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

struct Refusal {
  const char* what;
  std::string text;
};

const std::vector<Refusal>& refusals() {
  static const std::vector<Refusal> made = {
      {"1 MB, one character of marks", "NO " + ("a" + repeated("\u0301", 1 << 20))},
      {"30,000 joined emoji", "NO " + ("\U0001F469" + repeated("\u200D\U0001F469", 30'000 * 7))},
      {"1 MB of words", repeated("NO [AUTHENTICATIONFAILED] the server did not like that ", 1 << 20)},
  };
  return made;
}

// The cut of before: at 300 characters, found by breaking the whole text into characters.
std::string shownBefore(std::string_view text) {
  const std::string trimmed = TextTrim::whitespaceAndNewlines(text);
  if (trimmed.size() <= mail::ServerText::kMostShownCharacters ||
      UnicodeText::characterCount(trimmed) <= mail::ServerText::kMostShownCharacters) {
    return trimmed;
  }
  return TextTrim::whitespaceAndNewlines(UnicodeText::characterPrefix(trimmed, mail::ServerText::kMostShownCharacters)) +
         "\u2026";
}

void BM_Shown(benchmark::State& state) {
  const Refusal& refusal = refusals()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(mail::ServerText::shown(refusal.text));
  state.SetLabel(refusal.what);
}
BENCHMARK(BM_Shown)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

double medianMs(int count, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::ranges::sort(times);
  return times[times.size() / 2];
}

bool withinBounds() {
  std::printf("\nA refusal shown in the sign-in alert: bytes shown (alert text) and median ms, now | before | bound\n");
  bool within = true;
  for (const Refusal& refusal : refusals()) {
    std::string now;
    std::string before;
    const double nowMs = medianMs(21, [&] { now = mail::ServerText::shown(refusal.text); });
    const double beforeMs = medianMs(5, [&] { before = shownBefore(refusal.text); });
    const std::size_t alert = mail::IMAPFormText::refused(mail::MailProviderKind::gmailIMAP, 16, refusal.text).size();
    const bool ok = now.size() < kShownBoundBytes && alert < kShownBoundBytes && nowMs < kTimeBoundMs;
    std::printf("  %-30s %7zu B (%zu B), %8.3f ms | %9zu B, %8.3f ms | < %zu B, < %.0f ms%s\n", refusal.what, now.size(),
                alert, nowMs, before.size(), beforeMs, kShownBoundBytes, kTimeBoundMs, ok ? "" : "   over the bound");
    within = within && ok;
  }
  return within;
}

}  // namespace

int main(int argc, char** argv) { return bench::runThenCheckBounds(argc, argv, withinBounds); }
