/*
 * Swaps the cid: references in an HTML body for data URIs, using an ICU regular expression.
 * rewrite reduces each reference to a key with normalizeID and looks it up, so the map's keys must
 * be in that same form. It collects the matches first and edits the text afterwards. When ICU
 * reports a failure, the HTML comes back unchanged.
 */
#include "mail/message/InlineImageRewriter.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"

#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <vector>

namespace mail {
namespace {

// "cid:" and one or more characters up to a quote, a closing parenthesis, white space or ">".
constexpr const char* kReference = R"(cid:([^"'\)\s>]+))";

const icu::RegexPattern* referencePattern() {
  // Compiled once, on the first call. A failed compilation leaves null for all later calls too.
  // The pattern is shared, while the search state lives in the matcher each rewrite creates.
  static const std::unique_ptr<icu::RegexPattern> pattern = [] {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(kReference), UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status)) compiled.reset();
    return compiled;
  }();
  return pattern.get();
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string InlineImageRewriter::normalizeID(std::string_view contentID) {
  std::string id = TextTrim::whitespaceAndNewlines(contentID);
  const auto lowerASCII = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The prefix goes before the brackets, so "cid:<Logo1>" becomes "logo1".
  if (id.size() >= 4 && lowerASCII(id[0]) == 'c' && lowerASCII(id[1]) == 'i' && lowerASCII(id[2]) == 'd' && id[3] == ':') {
    id.erase(0, 4);
  }
  if (id.starts_with('<')) id.erase(0, 1);
  if (id.ends_with('>')) id.pop_back();
  // The second trim removes white space that stood inside the brackets, as in "< logo1 >".
  return TextCase::lower(TextTrim::whitespaceAndNewlines(id));
}

std::string InlineImageRewriter::dataURI(std::string_view mimeType, std::string_view base64) {
  const std::string type = TextTrim::whitespace(mimeType).empty() ? "application/octet-stream" : std::string(mimeType);
  return "data:" + type + ";base64," + std::string(base64);
}

std::string InlineImageRewriter::rewrite(const std::string& html, const std::map<std::string, std::string>& dataURIs) {
  // ICU counts lengths in int32_t, so the bound keeps the cast below from overflowing.
  if (dataURIs.empty() || html.size() > static_cast<std::size_t>(INT32_MAX / 2)) return html;
  const icu::RegexPattern* pattern = referencePattern();
  if (pattern == nullptr) return html;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(html.data(), static_cast<int32_t>(html.size())));
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to text without copying it, so text must stay unchanged until the search is
  // over.
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  if (U_FAILURE(status)) return html;
  struct Match {
    int32_t start;
    int32_t end;
    const std::string* uri;
  };
  std::vector<Match> matches;
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    // Group 1 is the id alone, but start and end span the whole match, so the replacement covers
    // "cid:" as well.
    const auto found = dataURIs.find(normalizeID(utf8(matcher->group(1, status))));
    if (U_FAILURE(status)) return html;
    if (found != dataURIs.end()) matches.push_back({start, end, &found->second});
  }
  // Returning html here keeps its exact bytes, with no round trip through UTF-16.
  if (matches.empty()) return html;
  // From the last match to the first, so the earlier ranges stay where they were found.
  for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
    // With matches at 10 to 20 and 50 to 60, putting 100 units into the first would move the
    // second by 90.
    text.replace(match->start, match->end - match->start, icu::UnicodeString::fromUTF8(*match->uri));
  }
  return utf8(text);
}

}  // namespace mail
