/*
 * Holds the rules of text expansion apart from the system events: storing the snippet list,
 * building the keyword map and deciding whether the characters typed last end in a keyword.
 * Snippets become a map through keywordMap, and match runs that map over the buffer's characters
 * under one trigger policy. The buffer holds whole characters rather than bytes, so lengths and
 * indexes in matching count characters, while unicodeChunks measures UTF-16 units. Apart from
 * RollingBuffer, which changes its own fields, nothing here keeps changing state between calls.
 */
#include "expansion/TextExpansion.h"

#include "app/JsonWriter.h"
#include "app/PermissionGuide.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "platform/ProcessInfo.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace TextExpansion {

std::optional<std::string> Snippet::encodeList(const std::vector<Snippet>& snippets) {
  JsonWriter writer;
  writer.beginArray();
  for (const auto& snippet : snippets) {
    writer.beginObject();
    writer.key("id").string(snippet.id.uuidString());
    writer.key("keyword").string(snippet.keyword);
    writer.key("text").string(snippet.text);
    writer.endObject();
  }
  writer.endArray();
  return writer.finish();
}

std::optional<std::vector<Snippet>> Snippet::decodeList(std::string_view text) {
  // With exceptions turned off, malformed text parses to a discarded value, which is not an array,
  // so the next line covers it too.
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return std::nullopt;
  std::vector<Snippet> out;
  out.reserve(parsed.size());
  for (const auto& object : parsed) {
    if (!object.is_object()) return std::nullopt;
    const auto id = object.find("id");
    const auto keyword = object.find("keyword");
    const auto body = object.find("text");
    if (id == object.end() || keyword == object.end() || body == object.end()) return std::nullopt;
    if (!id->is_string() || !keyword->is_string() || !body->is_string()) return std::nullopt;
    // An identifier that does not parse rejects the whole list, just as a wrong type does.
    auto uuid = platform::Uuid::fromString(id->get<std::string>());
    if (!uuid) return std::nullopt;
    out.push_back(Snippet{*uuid, keyword->get<std::string>(), body->get<std::string>()});
  }
  return out;
}

namespace {

bool containsWhitespace(std::string_view text) {
  const std::u32string scalars = UnicodeText::scalars(text);
  return std::any_of(scalars.begin(), scalars.end(), UnicodeText::isWhiteSpace);
}

// Takes one buffered character, which may consist of several scalars; all of them must be
// alphanumeric. An empty string is not a word character.
bool isWordChar(std::string_view character) {
  if (character == "_") return true;
  const std::u32string scalars = UnicodeText::scalars(character);
  return !scalars.empty() && std::all_of(scalars.begin(), scalars.end(), UnicodeText::isAlphanumeric);
}

std::string joined(const std::vector<std::string>& chars, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) out += chars[i];
  return out;
}

// Keeps the longest hit; a later one of the same length does not replace the first.
void keepLonger(std::optional<KeywordHit>& best, std::size_t& bestLength, std::size_t length,
                const std::string& keyword, const std::string& expansion) {
  if (best && length <= bestLength) return;
  best = KeywordHit{keyword, expansion};
  bestLength = length;
}

}  // namespace

void RollingBuffer::append(std::string character) {
  chars.push_back(std::move(character));
  // A negative cap counts as 0, which leaves the buffer empty after each append.
  const std::size_t limit = static_cast<std::size_t>(std::max(cap, 0));
  // Drops the oldest characters first: with a cap of 128, the 129th append removes one from the
  // front.
  if (chars.size() > limit) chars.erase(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(chars.size() - limit));
  ++typedSinceReset;
}

void RollingBuffer::popLast() {
  if (!chars.empty()) chars.pop_back();
  // Tested apart from the buffer, because the cap can leave fewer characters than were typed:
  // after 130 appends and 128 Deletes the buffer is empty and the count is still 2.
  if (typedSinceReset > 0) --typedSinceReset;
}

void RollingBuffer::reset() {
  chars.clear();
  typedSinceReset = 0;
}

std::string steps(PermissionStatus status) {
  const bool macOS27 = platform::ProcessInfo::operatingSystemVersion().majorVersion >= 27;
  switch (status) {
    case PermissionStatus::ready: return "Text Expansion has every permission it needs.";
    case PermissionStatus::needsAccessibility:
      return PermissionGuide::steps(PermissionGuide::Page::accessibility, macOS27) + "  This row updates as you go.";
    case PermissionStatus::needsInputMonitoring:
      return PermissionGuide::steps(PermissionGuide::Page::inputMonitoring, macOS27) + "  This row updates as you go.";
    case PermissionStatus::needsReopen:
      return "The permissions are on, but Text Expansion could not start.  Quits Quorvel and opens it again so it can.";
  }
  return {};
}

const std::set<std::string>& defaultDelimiters() {
  static const std::set<std::string> delimiters{" ", "\t", "\n", "\r", ".", ",", ";", ":", "!", "?", "\"", "'",
                                                "(", ")", "[", "]", "{", "}", "<", ">", "/", "\\", "|"};
  return delimiters;
}

std::optional<std::string> normalizedKeyword(std::string_view keyword) {
  // The text is repaired before trimming, so the white space test and the map see the same
  // repaired form.
  std::string trimmed = TextTrim::whitespaceAndNewlines(UnicodeText::repaired(keyword));
  if (trimmed.empty() || containsWhitespace(trimmed)) return std::nullopt;
  return trimmed;
}

KeywordMap keywordMap(const std::vector<Snippet>& snippets) {
  KeywordMap map;
  // Canonically equivalent keywords are one keyword.
  std::set<std::string> composed;
  for (const auto& snippet : snippets) {
    auto keyword = normalizedKeyword(snippet.keyword);
    // Skipped before the keyword is recorded below, so a snippet with an empty text does not block
    // a later one with the same keyword.
    if (!keyword || snippet.text.empty()) continue;
    // Compares the NFC form but stores the spelling of the first snippet: é as one scalar and as e
    // plus a combining accent collide here, though their bytes differ.
    if (!composed.insert(UnicodeText::nfc(*keyword)).second) continue;
    map.emplace(std::move(*keyword), snippet.text);
  }
  return map;
}

std::optional<KeywordHit> matchSuffixKeyword(const std::vector<std::string>& chars, const KeywordMap& keywords,
                                             int endIndex, bool requireBoundary) {
  // The index is checked while still signed, since a negative one would turn into a huge size. An
  // index of 0 is valid and matches nothing.
  if (endIndex < 0 || static_cast<std::size_t>(endIndex) > chars.size()) return std::nullopt;
  const auto end = static_cast<std::size_t>(endIndex);
  std::optional<KeywordHit> best;
  std::size_t bestLength = 0;
  for (const auto& [keyword, expansion] : keywords) {
    // Counted in characters because it is used as an offset into chars, where each entry is one
    // character.
    const std::size_t n = UnicodeText::characterCount(keyword);
    if (n == 0 || n > end) continue;
    const std::size_t start = end - n;
    if (!UnicodeText::canonicallyEqual(joined(chars, start, end), keyword)) continue;
    // With "hiaddr" typed and the keyword "addr", start is 2 and the "i" before it rules the hit
    // out; after a space it would count. A keyword at the very start of the buffer passes, as
    // nothing is known to stand before it.
    if (requireBoundary && start > 0 && isWordChar(chars[start - 1])) continue;
    keepLonger(best, bestLength, n, keyword, expansion);
  }
  return best;
}

std::optional<KeywordHit> matchSuffixKeywordWithPrefix(const std::vector<std::string>& chars,
                                                       const KeywordMap& keywords, std::string_view prefix) {
  std::optional<KeywordHit> best;
  std::size_t bestLength = 0;
  for (const auto& [keyword, expansion] : keywords) {
    const std::size_t n = UnicodeText::characterCount(keyword);
    // One character more than the keyword is needed for the prefix, which also keeps start - 1
    // from going below zero.
    if (n == 0 || chars.size() < n + 1) continue;
    const std::size_t start = chars.size() - n;
    if (chars[start - 1] != prefix) continue;
    if (!UnicodeText::canonicallyEqual(joined(chars, start, chars.size()), keyword)) continue;
    keepLonger(best, bestLength, n, keyword, expansion);
  }
  return best;
}

std::optional<Match> match(TriggerPolicy policy, const std::vector<std::string>& chars, const KeywordMap& keywords) {
  if (keywords.empty() || chars.empty()) return std::nullopt;
  const int count = static_cast<int>(chars.size());
  const auto length = [](const KeywordHit& hit) { return static_cast<int>(UnicodeText::characterCount(hit.keyword)); };
  switch (policy) {
    case TriggerPolicy::immediate: {
      // Fires on the keyword's last character, so of "ad" and "addr" the shorter one matches first
      // while "addr" is being typed.
      const auto hit = matchSuffixKeyword(chars, keywords, count, true);
      if (!hit) return std::nullopt;
      return Match{length(*hit), hit->expansion};
    }
    case TriggerPolicy::delimiter: {
      if (!defaultDelimiters().contains(chars.back())) return std::nullopt;
      // The delimiter just typed is the last entry, so the keyword has to end one place before it.
      const auto hit = matchSuffixKeyword(chars, keywords, count - 1, true);
      if (!hit) return std::nullopt;
      // The delimiter is already in the document, so it is erased with the keyword and typed again
      // after the text: "addr" and a space give a deleteCount of 5.
      return Match{length(*hit) + 1, hit->expansion + chars.back()};
    }
    case TriggerPolicy::prefix: {
      const auto hit = matchSuffixKeywordWithPrefix(chars, keywords, ";");
      if (!hit) return std::nullopt;
      // The extra character erased is the semicolon, which is not typed again: ";addr" gives 5.
      return Match{length(*hit) + 1, hit->expansion};
    }
  }
  return std::nullopt;
}

std::vector<std::string> unicodeChunks(std::string_view text, int maxUTF16) {
  const std::size_t limit = maxUTF16 <= 1 ? 1 : static_cast<std::size_t>(maxUTF16);
  std::vector<std::string> chunks;
  std::string current;
  std::size_t currentUnits = 0;
  for (const auto& character : UnicodeText::characters(text)) {
    const std::size_t units = UnicodeText::utf16Length(character);
    // With a limit of 16, a character of 2 units after 15 units would make 17, so it opens the
    // next chunk. The test for an empty chunk lets an oversized character in without pushing an
    // empty string before it.
    if (!current.empty() && currentUnits + units > limit) {
      // The exchange leaves current surely empty for the next chunk, which a plain move does not
      // promise.
      chunks.push_back(std::exchange(current, {}));
      currentUnits = 0;
    }
    current += character;
    currentUnits += units;
  }
  if (!current.empty()) chunks.push_back(std::move(current));
  return chunks;
}

}  // namespace TextExpansion
