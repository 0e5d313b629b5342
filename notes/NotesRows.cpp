#include "notes/NotesRows.h"

#include "notes/NotesText.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace {

constexpr std::size_t kPreviewLength = 80;

// Splits at every newline character, each one on its own (a CR LF pair gives an empty piece).
std::vector<std::string_view> splitAtNewlines(std::string_view text) {
  static constexpr std::string_view kNewlines[] = {"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t matched = 0;
    for (std::string_view newline : kNewlines) {
      if (text.compare(at, newline.size(), newline) == 0) {
        matched = newline.size();
        break;
      }
    }
    if (matched == 0) {
      ++at;
      continue;
    }
    lines.push_back(text.substr(start, at - start));
    at += matched;
    start = at;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::vector<NotesRow> appleNotesRows(const std::vector<AppleNote>& notes, std::string_view query) {
  // Ids compare as text, so canonically equivalent spellings sort together.
  std::vector<std::pair<std::string, const AppleNote*>> ordered;
  ordered.reserve(notes.size());
  for (const AppleNote& note : notes) ordered.emplace_back(NotesText::nfc(note.id), &note);
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    if (a.second->modified != b.second->modified) return a.second->modified > b.second->modified;
    return a.first < b.first;
  });

  const std::string_view trimmed = NotesText::trimWhitespaceAndNewlines(query);
  const std::string folded = trimmed.empty() ? std::string() : NotesText::foldedForSearch(trimmed);

  std::vector<NotesRow> rows;
  rows.reserve(ordered.size());
  for (const auto& [key, note] : ordered) {
    if (!trimmed.empty()) {
      // The note's own title is searched, not the "New Note" shown for an untitled one.
      const std::string haystack = NotesText::foldedForSearch(note->title + "\n" + note->plaintext);
      if (haystack.find(folded) == std::string::npos) continue;
    }
    rows.push_back(NotesRow{
        .id = note->id,
        .title = note->title.empty() ? std::string("New Note") : note->title,
        .preview = note->locked ? std::string("🔒 Locked") : Note::preview(note->plaintext),
        .locked = note->locked,
    });
  }
  return rows;
}

std::vector<AppleNote> appleNotesRemoving(std::string_view id, const std::vector<AppleNote>& notes) {
  std::vector<AppleNote> kept;
  kept.reserve(notes.size());
  std::copy_if(notes.begin(), notes.end(), std::back_inserter(kept), [id](const AppleNote& note) { return note.id != id; });
  return kept;
}

namespace Note {

std::string preview(std::string_view plaintext) {
  bool sawTitle = false;
  for (std::string_view line : splitAtNewlines(plaintext)) {
    const std::string_view trimmed = NotesText::trimHorizontal(line);
    if (trimmed.empty()) continue;
    if (!sawTitle) {
      sawTitle = true;
      continue;
    }
    const std::vector<std::size_t> starts = NotesText::characterStarts(trimmed);
    if (starts.size() - 1 <= kPreviewLength) return std::string(trimmed);
    return std::string(trimmed.substr(0, starts[kPreviewLength])) + "…";
  }
  return {};
}

}  // namespace Note
