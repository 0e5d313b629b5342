#include "expansion/TextExpansionFillIns.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <algorithm>
#include <utility>

namespace TextExpansion {
namespace {

// How far after an opening brace its closing brace may lie.
constexpr std::size_t kTokenWindow = 65;

bool endsTokenSearch(std::string_view character) {
  // A CR LF pair is one character, and a line break all the same.
  return character == "{" || character == "}" || character == "\n" || character == "\r" || character == "\r\n";
}

}  // namespace

std::optional<FillIn> FillIn::parse(std::string_view given) {
  const std::string wellFormed = UnicodeText::repaired(given);
  const std::string_view token = wellFormed;
  // The first colon that is a character of its own: a mark joined to it makes another character.
  std::size_t colon = std::string_view::npos;
  const auto bounds = UnicodeText::characterBounds(token);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    if (token.substr(bounds[i], bounds[i + 1] - bounds[i]) == ":") {
      colon = bounds[i];
      break;
    }
  }
  const std::string head = TextCase::lower(TextTrim::whitespace(token.substr(0, colon)));
  if (colon == std::string_view::npos) {
    if (head == "date") return date();
    if (head == "time") return time();
    if (head == "clipboard") return clipboard();
    if (head == "cursor") return cursor();
  }
  if (head != "fill") return std::nullopt;
  const std::string name = colon == std::string_view::npos ? std::string() : TextTrim::whitespace(token.substr(colon + 1));
  return field(name.empty() ? "Text" : name);
}

std::vector<Piece> pieces(std::string_view text) {
  const std::vector<std::string> characters = UnicodeText::characters(text);
  std::vector<Piece> out;
  std::string pending;
  std::size_t i = 0;
  while (i < characters.size()) {
    if (characters[i] != "{") {
      pending += characters[i++];
      continue;
    }
    const std::size_t windowEnd = std::min(characters.size(), i + 1 + kTokenWindow);
    std::size_t stop = i + 1;
    while (stop < windowEnd && !endsTokenSearch(characters[stop])) ++stop;
    if (stop < windowEnd && characters[stop] == "}") {
      std::string token;
      for (std::size_t k = i + 1; k < stop; ++k) token += characters[k];
      if (auto fillIn = FillIn::parse(token)) {
        if (!pending.empty()) out.emplace_back(std::exchange(pending, {}));
        out.emplace_back(std::move(*fillIn));
        i = stop + 1;
        continue;
      }
    }
    // Not a token: the brace is text, and what follows it is read afresh.
    pending += characters[i++];
  }
  if (!pending.empty()) out.emplace_back(std::move(pending));
  return out;
}

std::vector<std::string> fieldNames(std::string_view text) {
  std::vector<std::string> names;
  for (const Piece& piece : pieces(text)) {
    const auto* fillIn = std::get_if<FillIn>(&piece);
    if (fillIn == nullptr || fillIn->kind != FillIn::Kind::field) continue;
    // Canonically equivalent names are one blank.
    const auto same = [&](const std::string& name) { return UnicodeText::canonicallyEqual(name, fillIn->name); };
    if (std::none_of(names.begin(), names.end(), same)) names.push_back(fillIn->name);
  }
  return names;
}

Edit edit(const Match& match, TriggerPolicy policy, int deleteCount, const FillValues& values) {
  const std::string insert = UnicodeText::repaired(match.insert);
  std::string_view source = insert;
  std::string trailingDelimiter;
  if (policy == TriggerPolicy::delimiter && !source.empty()) {
    const auto bounds = UnicodeText::characterBounds(source);
    const std::size_t lastStart = bounds[bounds.size() - 2];
    trailingDelimiter = std::string(source.substr(lastStart));
    source = source.substr(0, lastStart);
  }
  std::string before;
  std::string after;
  bool caretPlaced = false;
  for (const Piece& piece : pieces(source)) {
    std::string& target = caretPlaced ? after : before;
    if (const auto* text = std::get_if<std::string>(&piece)) {
      target += *text;
      continue;
    }
    const FillIn& fillIn = std::get<FillIn>(piece);
    switch (fillIn.kind) {
      case FillIn::Kind::date: target += values.date; break;
      case FillIn::Kind::time: target += values.time; break;
      case FillIn::Kind::clipboard: target += values.clipboard; break;
      case FillIn::Kind::field: {
        auto entered = values.fields.find(fillIn.name);
        if (entered == values.fields.end()) {
          // The blank may be written in another, canonically equivalent form.
          entered = std::find_if(values.fields.begin(), values.fields.end(), [&](const auto& pair) {
            return UnicodeText::canonicallyEqual(pair.first, fillIn.name);
          });
        }
        if (entered != values.fields.end()) target += entered->second;
        break;
      }
      case FillIn::Kind::cursor: caretPlaced = true; break;
    }
  }
  after += trailingDelimiter;
  const int cursorBack = caretPlaced ? static_cast<int>(UnicodeText::characterCount(after)) : 0;
  return Edit{deleteCount, before + after, cursorBack};
}

}  // namespace TextExpansion
