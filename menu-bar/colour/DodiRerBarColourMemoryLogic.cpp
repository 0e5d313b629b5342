#include "menu-bar/colour/DodiRerBarColourMemoryLogic.h"

#include "menu-bar/capture/DodiRerBarMeasure.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace DodiRerBarColourMemoryLogic {

namespace {

// The longest column entry read: its colour and 200 rows of three values.
constexpr std::size_t kColumnMaxValues = 3 + 3 * static_cast<std::size_t>(kColumnMaxRows);

int saturated(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// The integers of a stored list; none when the value is no list or holds anything else.
std::optional<std::vector<int>> integers(const platform::Value& value, std::size_t maxCount) {
  const auto* list = value.as<platform::ValueArray>();
  if (!list || list->size() > maxCount) return std::nullopt;
  std::vector<int> out;
  out.reserve(list->size());
  for (const platform::Value& each : *list) {
    const auto number = each.integerValue();
    if (!number) return std::nullopt;
    out.push_back(saturated(*number));
  }
  return out;
}

}  // namespace

std::optional<RGB> colour(const platform::Value& value) {
  auto values = integers(value, 3);
  if (!values || values->size() != 3) return std::nullopt;
  if (std::ranges::any_of(*values, [](int channel) { return channel < 0 || channel > 255; })) return std::nullopt;
  return values;
}

std::optional<std::vector<RGB>> colours(const platform::Value& value) {
  const auto* list = value.as<platform::ValueArray>();
  if (!list) return std::nullopt;
  std::vector<RGB> out;
  for (const platform::Value& each : *list) {
    if (auto one = colour(each)) out.push_back(std::move(*one));
  }
  return out;
}

bool matches(const RGB& a, const RGB& b) {
  const auto diff = DodiRerBarMeasure::colourDiff(a, b);
  return !diff || *diff <= kTolerance;
}

std::string text(const RGB& colour) {
  std::string out = "[";
  for (std::size_t k = 0; k < colour.size(); ++k) out += (k ? ", " : "") + std::to_string(colour[k]);
  return out + "]";
}

std::string text(const std::vector<RGB>& colours) {
  std::string out = "[";
  for (std::size_t k = 0; k < colours.size(); ++k) out += (k ? ", " : "") + text(colours[k]);
  return out + "]";
}

platform::Value stored(const RGB& colour) {
  platform::ValueArray out;
  for (int channel : colour) out.emplace_back(channel);
  return out;
}

platform::Value stored(const std::vector<RGB>& colours) {
  platform::ValueArray out;
  for (const RGB& each : colours) out.push_back(stored(each));
  return out;
}

FlatChange flatChange(const std::optional<platform::Value>& storedEntry, const std::optional<RGB>& seen) {
  // An entry that is no colour counts as none: a colour replaces it, a removal leaves it.
  const auto current = storedEntry ? colour(*storedEntry) : std::nullopt;
  if (!current) return seen ? FlatChange::set : FlatChange::keep;
  if (!seen) return FlatChange::remove;
  return matches(*seen, *current) ? FlatChange::keep : FlatChange::set;
}

std::vector<RGB> appended(std::vector<RGB> history, const RGB& colour, std::size_t kept) {
  history.push_back(colour);
  if (history.size() > kept) history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(kept));
  return history;
}

std::optional<std::vector<RGB>> connectHistoryAfter(std::vector<RGB> history, const RGB& colour, bool sameAppearance) {
  if (sameAppearance && !history.empty()) {
    if (matches(colour, history.back())) return std::nullopt;
    history.back() = colour;
    return history;
  }
  return appended(std::move(history), colour, kConnectKept);
}

std::optional<RGB> likelyDemoted(const std::vector<RGB>& history) {
  const std::size_t n = history.size();
  if (n < 3) return std::nullopt;
  const auto matching = [&](const RGB& c) {
    return static_cast<std::size_t>(std::ranges::count_if(history, [&](const RGB& each) { return matches(each, c); }));
  };
  for (auto c = history.rbegin(); c != history.rend(); ++c) {
    if (2 * matching(*c) > n) return *c;
  }
  if (2 * matching(history.back()) == n) return history.back();
  return std::nullopt;
}

std::optional<Column> column(const platform::Value& value) {
  const auto values = integers(value, kColumnMaxValues);
  if (!values || values->size() <= 3 || values->size() % 3 != 0) return std::nullopt;
  return Column{RGB(values->begin(), values->begin() + 3), std::vector<int>(values->begin() + 3, values->end())};
}

std::vector<Column> columns(const std::optional<platform::Value>& value) {
  std::vector<Column> out;
  const auto* list = value ? value->as<platform::ValueArray>() : nullptr;
  if (!list) return out;
  for (const platform::Value& each : *list) {
    if (auto one = column(each)) out.push_back(std::move(*one));
  }
  return out;
}

platform::Value stored(const std::vector<Column>& columns) {
  platform::ValueArray out;
  for (const Column& each : columns) {
    platform::ValueArray entry;
    for (int v : each.colour) entry.emplace_back(v);
    for (int v : each.rows) entry.emplace_back(v);
    out.emplace_back(std::move(entry));
  }
  return out;
}

std::vector<Column> withColumn(std::vector<Column> columns, const RGB& colour, std::vector<int> rows) {
  std::erase_if(columns, [&](const Column& each) { return matches(each.colour, colour); });
  columns.push_back(Column{colour, std::move(rows)});
  if (columns.size() > kColumnsKept) {
    columns.erase(columns.begin(), columns.end() - static_cast<std::ptrdiff_t>(kColumnsKept));
  }
  return columns;
}

std::optional<std::vector<int>> rowsFor(const std::vector<Column>& columns, const RGB& colour) {
  for (auto each = columns.rbegin(); each != columns.rend(); ++each) {
    if (!matches(each->colour, colour)) continue;
    if (each->rows.size() < 3 * static_cast<std::size_t>(kColumnMinRows)) return std::nullopt;
    return each->rows;
  }
  return std::nullopt;
}

bool columnHeightFits(int height) { return height >= kColumnMinRows && height <= kColumnMaxRows; }

}  // namespace DodiRerBarColourMemoryLogic
