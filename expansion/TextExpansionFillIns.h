#pragma once

#include "expansion/TextExpansion.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TextExpansion {

// A token in braces inside a snippet text, replaced when the snippet is typed.
struct FillIn {
  enum class Kind { field, date, time, clipboard, cursor };
  Kind kind = Kind::field;
  // The blank's name; only for `field`.
  std::string name;

  static FillIn field(std::string name) { return {Kind::field, std::move(name)}; }
  static FillIn date() { return {Kind::date, {}}; }
  static FillIn time() { return {Kind::time, {}}; }
  static FillIn clipboard() { return {Kind::clipboard, {}}; }
  static FillIn cursor() { return {Kind::cursor, {}}; }

  // The fill-in named by the text between the braces of one token, or nothing.
  static std::optional<FillIn> parse(std::string_view token);

  friend bool operator==(const FillIn&, const FillIn&) = default;
};

// Literal text or a fill-in.
using Piece = std::variant<std::string, FillIn>;

// The values for one rendering; a value the text does not need stays empty.
struct FillValues {
  std::string date;
  std::string time;
  std::string clipboard;
  // Blank name → entered text.
  std::map<std::string, std::string> fields;
  friend bool operator==(const FillValues&, const FillValues&) = default;
};

// What the engine types: erase, type, then press Left `cursorBack` times.
struct Edit {
  int deleteCount = 0;
  std::string insert;
  int cursorBack = 0;
  friend bool operator==(const Edit&, const Edit&) = default;
};

// The text split into literal text and fill-ins; two text pieces are never adjacent.
std::vector<Piece> pieces(std::string_view text);
// The blank names in order of first appearance, each once (case-sensitive).
std::vector<std::string> fieldNames(std::string_view text);
// The match rendered with the values. `deleteCount` is the engine's clamped count; under the
// delimiter policy the typed delimiter always ends up after the caret mark.
Edit edit(const Match& match, TriggerPolicy policy, int deleteCount, const FillValues& values);

}  // namespace TextExpansion
