/*
 * Recolours message HTML for a dark page in three regular-expression passes: CSS backgrounds, then
 * bgcolor attributes, then text colours. Each pass finds its declarations, judges the colours
 * inside them and writes replacements from the end of the text towards its start. Text is
 * converted from UTF-8 to ICU's UTF-16 before it is searched. Searches share a process-wide cache
 * of compiled patterns and a per-thread timeout flag, which makes a pass give back its input
 * instead of a half-changed text. The order of the passes matters, because the last one looks at
 * the backgrounds the first has left.
 */
#include "mail/windows/reader/EmailDarkCSS.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace mail {
namespace {

// Hostile HTML must not stall the main thread: each match gives up after about this long.
std::atomic<std::int32_t> matchTimeLimit{250};

using Text = icu::UnicodeString;

// Set when an expression ran out of time during the current pass; the pass then hands its
// input on unchanged.
thread_local bool ranOutOfTime = false;

// Runs one pass; its input comes back unchanged when any expression in it ran out of time.
template <typename Pass>
Text guardedPass(const Text& input, Pass pass) {
  // The flag is cleared so that this pass judges only its own searches. Afterwards an earlier
  // timeout is put back beside any new one, so an enclosing pass still sees it.
  const bool outer = ranOutOfTime;
  ranOutOfTime = false;
  Text output = pass(input);
  const bool timedOut = ranOutOfTime;
  ranOutOfTime = outer || timedOut;
  // A finished output is dropped too, since a search that timed out may have left some colours
  // unmapped or a light background unseen.
  return timedOut ? input : output;
}

// Patterns are compiled once per process; compiled patterns are safe to share between threads.
const icu::RegexPattern* compiled(std::string_view pattern) {
  static std::mutex lock;
  // A pattern that does not compile is stored as null, so it is not tried again on each call.
  // Entries are never erased and each pattern sits behind its own unique_ptr, so the returned
  // pointer stays valid after the lock is released. The std::less<> comparator lets find take a
  // string_view without building a string.
  static std::map<std::string, std::unique_ptr<icu::RegexPattern>, std::less<>> cache;
  const std::scoped_lock held(lock);
  if (const auto found = cache.find(pattern); found != cache.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::RegexPattern> made(icu::RegexPattern::compile(
      Text::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), 0, where, status));
  if (U_FAILURE(status)) made.reset();
  return cache.emplace(std::string(pattern), std::move(made)).first->second.get();
}

struct Found {
  // Positions count from the start of the searched text, so a search in a slice gives ranges
  // relative to that slice.
  EmailDarkCSS::Range whole;
  std::vector<std::optional<EmailDarkCSS::Range>> groups;  // index 0 is group 1
};

// Every match in text order; nothing when the pattern does not compile or runs out of time.
std::optional<std::vector<Found>> findAll(std::string_view pattern, const Text& text) {
  const icu::RegexPattern* regex = compiled(pattern);
  if (regex == nullptr) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(text, status));
  if (U_FAILURE(status)) return std::nullopt;
  matcher->setTimeLimit(matchTimeLimit.load(), status);
  // An empty list means that nothing matched, while nullopt means that the search failed; matches
  // collected before a failure are dropped.
  std::vector<Found> out;
  const int32_t groupCount = matcher->groupCount();
  while (matcher->find(status)) {
    Found found;
    const int32_t start = matcher->start(status);
    found.whole = {start, matcher->end(status) - start};
    for (int32_t group = 1; group <= groupCount; ++group) {
      const int32_t from = matcher->start(group, status);
      const int32_t to = matcher->end(group, status);
      // ICU reports -1 for a group that took no part in the match. It keeps its place as nullopt,
      // so the groups after it keep their index.
      if (from < 0) {
        found.groups.emplace_back(std::nullopt);
      } else {
        found.groups.emplace_back(EmailDarkCSS::Range{from, to - from});
      }
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.push_back(std::move(found));
  }
  // find returns false both at the end of the text and on an error, so only status tells the two
  // apart after the loop.
  if (status == U_REGEX_TIME_OUT) ranOutOfTime = true;
  if (U_FAILURE(status)) return std::nullopt;  // a time-out ends the search with an error
  return out;
}

std::string utf8(const Text& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<Text> toText(std::string_view text) {
  // ICU takes lengths as int32_t, so a text above 1073741823 bytes is refused before the cast.
  // Callers then return the text unchanged or report nothing found.
  if (text.size() > static_cast<std::size_t>(INT32_MAX / 2)) return std::nullopt;
  return Text::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

Text slice(const Text& text, EmailDarkCSS::Range range) { return Text(text, range.start, range.length); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
  // from_chars reads a minus sign but no plus, so one plus is removed here: "+5" gives 5, while
  // "+-5" and "++5" are refused.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole piece, so "50%" and "0.5" give nothing. A value that does not
  // fit 64 bits is refused through the error code.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Lower case is enough, because parseColor lowers its text before it tests the digits.
bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::int64_t hex(std::string_view pair) {
  std::int64_t value = 0;
  std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
  return value;
}

Text mapColorsIn(const Text& text, const std::function<bool(const EmailDarkCSS::RGBA&)>& where, const Text& replacement) {
  const auto tokens = findAll(EmailDarkCSS::kColorToken, text);
  if (!tokens) return text;
  Text out = text;
  // Going backwards keeps the earlier offsets valid. In "#fff #eee" the second token starts at 5;
  // replacing the first one by seven characters beforehand would have moved it to 8.
  for (auto token = tokens->rbegin(); token != tokens->rend(); ++token) {
    const auto colour = EmailDarkCSS::parseColor(utf8(slice(text, token->whole)));
    if (colour && where(*colour)) out.replace(token->whole.start, token->whole.length, replacement);
  }
  return out;
}

// BT.601 luma of 128 or more; 128-bit so that unclamped components cannot overflow.
bool isLight(const EmailDarkCSS::RGBA& colour) {
  // The weights add up to 1000, so the limit of 128 becomes 128000. #808080 gives exactly 128000
  // and is light; pure red gives 76245 and is not, while pure green gives 149685 and is.
  const __int128 sum = static_cast<__int128>(299) * colour.r + static_cast<__int128>(587) * colour.g +
                       static_cast<__int128>(114) * colour.b;
  return sum >= 128000;
}

bool hasLightBackgroundIn(const Text& text) {
  const auto values = findAll(EmailDarkCSS::kBackgroundValue, text);
  if (!values) return false;
  for (const Found& value : *values) {
    if (!value.groups[0]) continue;
    const Text inside = slice(text, *value.groups[0]);
    const auto tokens = findAll(EmailDarkCSS::kColorToken, inside);
    // After a timeout this false is no verdict: the raised flag makes the guarded pass or
    // hasLightBackground discard what was concluded from it.
    if (!tokens) return false;
    for (const Found& token : *tokens) {
      const auto colour = EmailDarkCSS::parseColor(utf8(slice(inside, token.whole)));
      if (colour && isLight(*colour)) return true;
    }
  }
  return false;
}

std::vector<EmailDarkCSS::Range> interiorsIn(const Text& text, std::string_view pattern) {
  std::vector<EmailDarkCSS::Range> out;
  const auto matches = findAll(pattern, text);
  if (!matches) return out;
  for (const Found& match : *matches) {
    if (!match.groups.empty() && match.groups[0]) out.push_back(*match.groups[0]);
  }
  return out;
}

Text lightenTextIn(const Text& text) {
  const auto declarations = findAll(EmailDarkCSS::kTextColorDeclaration, text);
  if (!declarations) return text;
  // A text colour is judged together with the block around it: a style attribute if one contains
  // it, otherwise a pair of braces. A declaration inside neither has no background to compare with
  // and is judged by its own colour alone.
  std::vector<EmailDarkCSS::Range> styles = interiorsIn(text, EmailDarkCSS::kStyleDoubleQuoted);
  const std::vector<EmailDarkCSS::Range> singleQuoted = interiorsIn(text, EmailDarkCSS::kStyleSingleQuoted);
  styles.insert(styles.end(), singleQuoted.begin(), singleQuoted.end());
  const std::vector<EmailDarkCSS::Range> sheetBlocks = interiorsIn(text, EmailDarkCSS::kStyleSheetBlock);
  const auto containing = [](const std::vector<EmailDarkCSS::Range>& blocks,
                             int32_t at) -> std::optional<EmailDarkCSS::Range> {
    for (const auto& block : blocks) {
      if (block.start <= at && at < block.start + block.length) return block;
    }
    return std::nullopt;
  };
  const Text lightText = Text::fromUTF8(EmailDarkCSS::kLightText.data());
  Text out = text;
  for (auto declaration = declarations->rbegin(); declaration != declarations->rend(); ++declaration) {
    // groups[1] is the second capture group, the value; the first one holds the property name and
    // colon, which stay as written.
    if (declaration->groups.size() < 2 || !declaration->groups[1]) continue;
    const EmailDarkCSS::Range value = *declaration->groups[1];
    auto block = containing(styles, value.start);
    if (!block) block = containing(sheetBlocks, value.start);
    // Dark text on a light background declared beside it stays dark.
    if (block && hasLightBackgroundIn(slice(text, *block))) continue;
    const Text before = slice(text, value);
    // Only tokens whose largest component is at most 95 change: #333 is 51 and turns light, #666
    // is 102 and stays.
    const Text after = mapColorsIn(
        before, [](const EmailDarkCSS::RGBA& c) { return std::max({c.r, c.g, c.b}) <= 95; }, lightText);
    if (after != before) out.replace(value.start, value.length, after);
  }
  return out;
}

Text darkenBackgrounds(const Text& text, const Text& darkBackground) {
  const auto declarations = findAll(EmailDarkCSS::kBackgroundDeclaration, text);
  if (!declarations) return text;
  Text out = text;
  for (auto declaration = declarations->rbegin(); declaration != declarations->rend(); ++declaration) {
    if (declaration->groups.size() < 2 || !declaration->groups[1]) continue;
    const EmailDarkCSS::Range value = *declaration->groups[1];
    const Text before = slice(text, value);
    // Only the colour tokens inside the value are exchanged, so "#fff url(a.png)" keeps its image.
    // The smallest component must reach 220: #ddd is 221 and turns dark, #ccc is 204 and stays.
    const Text after = mapColorsIn(
        before, [](const EmailDarkCSS::RGBA& c) { return std::min({c.r, c.g, c.b}) >= 220; }, darkBackground);
    if (after != before) out.replace(value.start, value.length, after);
  }
  return out;
}

Text darkenBgcolors(const Text& text, const Text& darkBackground) {
  const auto attributes = findAll(EmailDarkCSS::kBgcolorAttribute, text);
  if (!attributes) return text;
  Text out = text;
  for (auto attribute = attributes->rbegin(); attribute != attributes->rend(); ++attribute) {
    if (attribute->groups.size() < 2 || !attribute->groups[1]) continue;
    const EmailDarkCSS::Range value = *attribute->groups[1];
    // The value is taken as one colour and replaced whole, unlike a CSS background. parseColor
    // needs no '#', so bgcolor="ffffff" is darkened as well.
    const auto colour = EmailDarkCSS::parseColor(utf8(slice(text, value)));
    if (colour && std::min({colour->r, colour->g, colour->b}) >= 220) {
      out.replace(value.start, value.length, darkBackground);
    }
  }
  return out;
}

}  // namespace

std::optional<EmailDarkCSS::RGBA> EmailDarkCSS::parseColor(std::string_view raw) {
  std::string text(trimBlanks(raw));
  std::ranges::transform(text, text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (text == "white") return RGBA{255, 255, 255};
  if (text == "black") return RGBA{0, 0, 0};
  if (text == "whitesmoke") return RGBA{245, 245, 245};
  if (text == "gainsboro") return RGBA{220, 220, 220};
  if (text.starts_with("rgb")) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    const std::string_view inside = std::string_view(text).substr(open + 1, close - open - 1);
    std::vector<std::int64_t> numbers;
    std::size_t pieceStart = 0;
    // The loop takes one step past the end so that the last piece is closed too. "255, 0, 0 / 0.5"
    // yields the pieces 255, 0, 0 and 0.5; the last is no integer and is skipped, which leaves the
    // three components.
    for (std::size_t at = 0; at <= inside.size(); ++at) {
      if (at < inside.size() && inside[at] != ',' && inside[at] != ' ' && inside[at] != '/') continue;
      const std::string_view piece = inside.substr(pieceStart, at - pieceStart);
      pieceStart = at + 1;
      if (piece.empty()) continue;
      if (const auto number = decimalInteger(trimBlanks(piece))) numbers.push_back(*number);
    }
    if (numbers.size() < 3) return std::nullopt;
    return RGBA{numbers[0], numbers[1], numbers[2]};
  }
  std::string_view digits = text;
  if (digits.starts_with('#')) digits.remove_prefix(1);
  // An empty text passes this test, as there is no digit to fail it, and is turned away by the
  // length checks below.
  if (!std::ranges::all_of(digits, isHexDigit)) return std::nullopt;
  if (digits.size() == 3) {
    // Each short digit stands for a pair: "#1a2" reads as 11, aa, 22, which is 17, 170, 34.
    const auto doubled = [&](std::size_t at) { return hex(std::string{digits[at], digits[at]}); };
    return RGBA{doubled(0), doubled(1), doubled(2)};
  }
  if (digits.size() == 6 || digits.size() == 8) {
    return RGBA{hex(digits.substr(0, 2)), hex(digits.substr(2, 2)), hex(digits.substr(4, 2))};
  }
  return std::nullopt;
}

std::string EmailDarkCSS::mapColors(std::string_view text, const std::function<bool(const RGBA&)>& where,
                                    std::string_view replacement) {
  const auto subject = toText(text);
  if (!subject) return std::string(text);
  const Text with = Text::fromUTF8(icu::StringPiece(replacement.data(), static_cast<int32_t>(replacement.size())));
  return utf8(guardedPass(*subject, [&](const Text& input) { return mapColorsIn(input, where, with); }));
}

std::vector<EmailDarkCSS::Range> EmailDarkCSS::declarationInteriors(std::string_view text, std::string_view pattern) {
  const auto subject = toText(text);
  if (!subject) return {};
  return interiorsIn(*subject, pattern);
}

bool EmailDarkCSS::hasLightBackground(std::string_view text) {
  const auto subject = toText(text);
  if (!subject) return false;
  // This runs outside guardedPass, so it clears the flag itself, before the search to ignore an
  // older timeout and after it to leave none behind. A search that timed out answers false.
  ranOutOfTime = false;
  const bool light = hasLightBackgroundIn(*subject);
  const bool timedOut = ranOutOfTime;
  ranOutOfTime = false;
  return light && !timedOut;
}

std::string EmailDarkCSS::lightenText(std::string_view text) {
  const auto subject = toText(text);
  if (!subject) return std::string(text);
  return utf8(guardedPass(*subject, lightenTextIn));
}

std::string EmailDarkCSS::darkened(std::string_view html) {
  const auto subject = toText(html);
  if (!subject) return std::string(html);
  const Text darkBackground = Text::fromUTF8(kDarkBackground.data());
  // Backgrounds go first because lightenTextIn spares dark text on a light background. A white one
  // is #1a1a1a by then, so its black text is lightened; #ccc is below the darkening limit but
  // still light, so dark text in the same block stays dark. Each pass is guarded by itself, so a
  // timeout in one keeps the work of the others.
  const Text backgrounds =
      guardedPass(*subject, [&](const Text& input) { return darkenBackgrounds(input, darkBackground); });
  const Text bgcolors = guardedPass(backgrounds, [&](const Text& input) { return darkenBgcolors(input, darkBackground); });
  return utf8(guardedPass(bgcolors, lightenTextIn));
}

// The limit is shared by the whole process and read at the start of each search, so it applies
// from the next search on.
void EmailDarkCSS::setMatchTimeLimitForTesting(std::int32_t limit) { matchTimeLimit.store(limit); }

}  // namespace mail
