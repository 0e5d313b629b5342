#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// What the typing benchmarks (the field's and the text view's) share: the words of their long
// texts and the median of timed steps.
namespace bench {

// Words of several scripts and marks, so shaping and grapheme breaking do real work.
inline const std::vector<std::string>& typingWords() {
  static const std::vector<std::string> words = {"the",   "quick", "brown", "fox",     "Crème",   "brûlée",  "naïve",
                                                 "Straße", "déjà",  "vu",    "e\u0301t\u0301e\u0301", "\U0001F1EB\U0001F1F7",
                                                 "2024",  "https://example.com/path?q=1", "\u4e2d\u6587", "\uD55C\uAE00"};
  return words;
}

// The median of `count` runs of `step` (given the run's number), in milliseconds; `between`
// runs unmeasured after each.
inline double medianMs(int count, const std::function<void(int)>& step, const std::function<void(int)>& between = {}) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step(i);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (between) between(i);
  }
  std::ranges::sort(times);
  return times[times.size() / 2];
}

}  // namespace bench
