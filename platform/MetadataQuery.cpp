#include "platform/MetadataQuery.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <atomic>

namespace platform {
namespace {

// The text's scalars without case and diacritics: decomposed, combining marks dropped, folded.
std::u32string folded(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
  if (U_FAILURE(status)) decomposed = source;
  decomposed.foldCase();
  std::u32string out;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    i += U16_LENGTH(c);
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

struct PatternChar {
  char32_t c;
  bool literal;
};

bool matchFrom(const std::vector<PatternChar>& pattern, std::size_t p, const std::u32string& text, std::size_t t) {
  // Iterative wildcard match with one backtrack point for the last "*".
  std::optional<std::size_t> starP;
  std::size_t starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && !pattern[p].literal && pattern[p].c == U'*') {
      starP = p++;
      starT = t;
      continue;
    }
    if (p < pattern.size() && (pattern[p].literal ? pattern[p].c == text[t] : (pattern[p].c == U'?' || pattern[p].c == text[t]))) {
      ++p;
      ++t;
      continue;
    }
    if (!starP) return false;
    p = *starP + 1;
    t = ++starT;
  }
  while (p < pattern.size() && !pattern[p].literal && pattern[p].c == U'*') ++p;
  return p == pattern.size();
}

}  // namespace

MetadataQuery::MetadataQuery() {
  static std::atomic<unsigned long long> next{1};
  identity_ = "MetadataQuery#" + std::to_string(next++);
}

MetadataQuery::~MetadataQuery() = default;

bool MetadataQuery::start() {
  if (started_ || !predicate) return false;
  started_ = true;
  gatherInBackend();
  return true;
}

void MetadataQuery::stop() {
  stopped_ = true;
  live_.reset();
  heldResults_.reset();
}

void MetadataQuery::enableUpdates() {
  if (disabled_ > 0) --disabled_;
  if (disabled_ == 0 && heldResults_) deliverHeldUpdate();
}

bool MetadataQuery::likeMatches(const std::string& pattern, const std::string& text) {
  const std::u32string raw = folded(pattern);
  std::vector<PatternChar> compiled;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == U'\\' && i + 1 < raw.size()) {
      compiled.push_back({raw[++i], true});
      continue;
    }
    const bool wildcard = raw[i] == U'*' || raw[i] == U'?';
    compiled.push_back({raw[i], !wildcard});
  }
  return matchFrom(compiled, 0, folded(text), 0);
}

}  // namespace platform
