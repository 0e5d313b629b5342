#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace usage {

// A compiled regular expression over UTF-8 text, with the ICU syntax (lookahead, \s for
// every Unicode white space). Immutable once made, so one instance may serve many threads.
class TextPattern {
 public:
  enum class Case { sensitive, insensitive };

  struct Match {
    // Byte offsets of the whole match in the searched text.
    std::size_t begin = 0;
    std::size_t end = 0;
    // Group 0 is the whole match; a group that took no part is absent.
    std::vector<std::optional<std::string>> groups;
  };

  explicit TextPattern(std::string_view pattern, Case caseMode = Case::sensitive);
  ~TextPattern();
  TextPattern(TextPattern&&) noexcept;
  TextPattern& operator=(TextPattern&&) noexcept;

  // False when the pattern did not compile; such a pattern never matches.
  [[nodiscard]] bool valid() const;
  [[nodiscard]] std::optional<Match> firstMatch(std::string_view text) const;
  [[nodiscard]] std::vector<Match> allMatches(std::string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace usage
