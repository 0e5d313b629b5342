/*
 * Compiles a pattern with ICU once, then searches UTF-8 text with it. Each search converts the
 * text to UTF-16 for ICU, and collect turns the positions and groups found back into UTF-8 terms.
 * Both public searches check valid() first, then differ only in the limit they hand to collect.
 */
#include "usage/TextPattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace usage {

struct TextPattern::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

TextPattern::TextPattern(std::string_view pattern, Case caseMode) : compiled_(std::make_unique<Compiled>()) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  const uint32_t flags = caseMode == Case::insensitive ? UREGEX_CASE_INSENSITIVE : 0;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), flags,
      where, status));
  // A failed compile leaves the inner pointer null, which is how valid() learns of it; nothing is
  // thrown.
  if (U_SUCCESS(status)) compiled_->pattern = std::move(compiled);
}

// Defaulted here, where Compiled is complete, because unique_ptr needs the full type to delete it.
TextPattern::~TextPattern() = default;
TextPattern::TextPattern(TextPattern&&) noexcept = default;
TextPattern& TextPattern::operator=(TextPattern&&) noexcept = default;

// The outer pointer is null after a move, so it is tested before being followed.
bool TextPattern::valid() const { return compiled_ && compiled_->pattern; }

namespace {

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Matches found in `text`, up to `limit` of them.
std::vector<TextPattern::Match> collect(const icu::RegexPattern& pattern, std::string_view text, std::size_t limit) {
  std::vector<TextPattern::Match> out;
  // Longer text yields no matches; the bound also keeps the int32_t cast below in range.
  if (text.size() > static_cast<std::size_t>(INT32_MAX / 2)) return out;
  const icu::UnicodeString subject =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(subject, status));
  if (U_FAILURE(status)) return out;
  // UTF-16 positions turn into byte offsets by measuring the prefix; moves forward only.
  int32_t measuredTo = 0;
  std::size_t measuredBytes = 0;
  // Measures only the stretch since the last call, so many matches don't rescan the prefix. In
  // "é1" the digit has UTF-16 index 1 but byte offset 2.
  auto byteOffset = [&](int32_t index) {
    if (index < measuredTo) {
      measuredTo = 0;
      measuredBytes = 0;
    }
    measuredBytes += utf8(subject.tempSubString(measuredTo, index - measuredTo)).size();
    measuredTo = index;
    return measuredBytes;
  };
  // The limit is tested first, so firstMatch stops without a second search.
  while (out.size() < limit && matcher->find(status) && U_SUCCESS(status)) {
    TextPattern::Match match;
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    match.begin = byteOffset(start);
    match.end = byteOffset(end);
    for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
      const int32_t groupStart = matcher->start(group, status);
      // ICU gives -1 for a group that took no part: (a)|(b) on "b" yields "b", absent, "b". The
      // empty slot keeps later group numbers aligned.
      if (U_FAILURE(status) || groupStart < 0) {
        status = U_ZERO_ERROR;
        match.groups.emplace_back(std::nullopt);
        continue;
      }
      match.groups.emplace_back(utf8(matcher->group(group, status)));
    }
    out.push_back(std::move(match));
  }
  return out;
}

}  // namespace

std::optional<TextPattern::Match> TextPattern::firstMatch(std::string_view text) const {
  if (!valid()) return std::nullopt;
  auto matches = collect(*compiled_->pattern, text, 1);
  if (matches.empty()) return std::nullopt;
  return std::move(matches.front());
}

std::vector<TextPattern::Match> TextPattern::allMatches(std::string_view text) const {
  if (!valid()) return {};
  // The cast gives the largest size_t, so in effect there is no limit.
  return collect(*compiled_->pattern, text, static_cast<std::size_t>(-1));
}

}  // namespace usage
