/*
 * Searches loaded envelopes by folding the query and the fields alike, scoring each match by where
 * its words fall and sorting by score, then date. Words match as substrings in whatever order they
 * occur.
 */
#include "mail/controller/MailSearch.h"

#include "app/TextCase.h"
#include "app/UnicodeText.h"

#include <algorithm>
#include <string>

namespace mail::MailSearch {
namespace {

std::string folded(std::string_view text) { return UnicodeText::nfc(TextCase::lower(text)); }

bool containsAll(std::string_view text, const std::vector<std::string>& words) {
  return std::ranges::all_of(words, [&](const std::string& word) { return text.find(word) != std::string_view::npos; });
}

}  // namespace

std::vector<Envelope> rankedFilter(const std::vector<Envelope>& envelopes, std::string_view query) {
  const std::vector<std::string> words = UnicodeText::splitDroppingEmpty(folded(query), UnicodeText::isWhiteSpace);
  if (words.empty()) return {};

  struct Match {
    int score;
    // Points into the caller's vector, so sorting moves small records and the envelopes are copied
    // once, for the result.
    const Envelope* envelope;
  };
  std::vector<Match> matches;
  for (const Envelope& envelope : envelopes) {
    const std::string from = folded(envelope.from);
    const std::string subject = folded(envelope.subject);
    // U+0001 between the fields keeps a word from matching across a field boundary.
    const std::string searchText = from + '\x01' + subject + '\x01' + folded(envelope.snippet);
    if (!containsAll(searchText, words)) continue;
    int score = 3;
    // For the query "ann lee", the sender "Ann Lee" scores 0 and "Lee Ann" scores 1, as it does
    // not start with "ann". Words spread over several fields leave the score at 3.
    if (containsAll(from, words)) {
      score = from.starts_with(words.front()) ? 0 : 1;
    } else if (containsAll(subject, words)) {
      score = 2;
    }
    matches.push_back({score, &envelope});
  }
  std::ranges::stable_sort(matches, [](const Match& a, const Match& b) {
    if (a.score != b.score) return a.score < b.score;
    return a.envelope->date > b.envelope->date;
  });
  std::vector<Envelope> result;
  result.reserve(matches.size());
  for (const Match& match : matches) result.push_back(*match.envelope);
  return result;
}

}  // namespace mail::MailSearch
