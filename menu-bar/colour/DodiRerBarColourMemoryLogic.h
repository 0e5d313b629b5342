#pragma once

#include "platform/Value.h"

#include <optional>
#include <string>
#include <vector>

// The rules of the bars' colour memory kept per screen in the user defaults: what a stored
// value means, when a new colour is worth writing, the connect and demotion histories and the
// column photos. The defaults file is the user's to edit, so every read is checked: a colour
// is exactly three integers 0...255, a column holds at most 200 rows. Keeps no state.
namespace DodiRerBarColourMemoryLogic {

using RGB = std::vector<int>;

inline constexpr int kTolerance = 12;           // colours match up to this largest channel difference
inline constexpr std::size_t kConnectKept = 8;  // colours a bar came up in at its last connects
inline constexpr std::size_t kDemotedKept = 6;  // colours it came up in after it stopped being main
inline constexpr std::size_t kColumnsKept = 3;  // column photos per screen
inline constexpr int kColumnMinRows = 8;
inline constexpr int kColumnMaxRows = 200;

// A stored colour: exactly three integers 0...255; anything else is none.
[[nodiscard]] std::optional<RGB> colour(const platform::Value& value);
// A stored list of colours in stored order, the entries that are no colour left out; none when
// the value is not a list.
[[nodiscard]] std::optional<std::vector<RGB>> colours(const platform::Value& value);
// Whether two colours match: no channel apart by more than 12, or nothing to compare.
[[nodiscard]] bool matches(const RGB& a, const RGB& b);
// "[30, 30, 30]" and "[[30, 30, 30], [44, 30, 30]]".
[[nodiscard]] std::string text(const RGB& colour);
[[nodiscard]] std::string text(const std::vector<RGB>& colours);
[[nodiscard]] platform::Value stored(const RGB& colour);
[[nodiscard]] platform::Value stored(const std::vector<RGB>& colours);

// What becomes of the remembered flat colour: kept, set to the new one, or removed.
enum class FlatChange { keep, set, remove };
// `storedEntry` is the value under the screen's name (none when absent).
[[nodiscard]] FlatChange flatChange(const std::optional<platform::Value>& storedEntry, const std::optional<RGB>& seen);

// The connect history after a bar came up in `colour`; none when nothing is to be written.
// `sameAppearance`: a colour was noted already for this appearance of the display.
[[nodiscard]] std::optional<std::vector<RGB>> connectHistoryAfter(std::vector<RGB> history, const RGB& colour,
                                                                  bool sameAppearance);
// The history with `colour` appended, the oldest dropped beyond `kept`.
[[nodiscard]] std::vector<RGB> appended(std::vector<RGB> history, const RGB& colour, std::size_t kept);

// The colour a bar mostly comes up in: a strict majority of at least three, or exactly half
// for the newest; none otherwise.
[[nodiscard]] std::optional<RGB> likelyDemoted(const std::vector<RGB>& history);

// A column photo: the bar colour and the rows (three values a pixel row, top first).
struct Column {
  RGB colour;
  std::vector<int> rows;
  friend bool operator==(const Column&, const Column&) = default;
};
// A stored column entry (colour then rows); none when malformed, over 200 rows, or a value is
// no integer. Values beyond an int saturate; the rows are drawn clamped to 0...255.
[[nodiscard]] std::optional<Column> column(const platform::Value& value);
// The stored list of column entries, malformed ones left out; empty when the value is no list.
[[nodiscard]] std::vector<Column> columns(const std::optional<platform::Value>& value);
[[nodiscard]] platform::Value stored(const std::vector<Column>& columns);
// The list after a new column for `colour`: a column of a matching colour is replaced, the new
// one goes last, at most three stay.
[[nodiscard]] std::vector<Column> withColumn(std::vector<Column> columns, const RGB& colour, std::vector<int> rows);
// The rows of the newest column matching `colour`; none when it has fewer than 8 rows (no
// older column is tried) or none matches.
[[nodiscard]] std::optional<std::vector<int>> rowsFor(const std::vector<Column>& columns, const RGB& colour);
// Whether a picture `height` pixels high can give column rows.
[[nodiscard]] bool columnHeightFits(int height);

}  // namespace DodiRerBarColourMemoryLogic
