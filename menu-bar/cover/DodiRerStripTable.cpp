#include "menu-bar/cover/DodiRerStripTable.h"

#include <algorithm>

std::optional<BarMode> barModeFromRaw(std::string_view raw) {
  if (raw == "light") return BarMode::light;
  if (raw == "dark") return BarMode::dark;
  return std::nullopt;
}

std::string_view barModeRaw(BarMode mode) { return mode == BarMode::light ? "light" : "dark"; }

std::optional<DodiRerStripTable> DodiRerStripTable::make(std::vector<std::vector<std::uint8_t>> rows) {
  if (rows.size() != kRows) return std::nullopt;
  for (const auto& row : rows)
    if (row.size() != kRowBytes) return std::nullopt;
  return DodiRerStripTable(std::move(rows));
}

std::optional<DodiRerStripTable::Set> DodiRerStripTable::decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kPackedBytes) return std::nullopt;
  auto tableAt = [&](std::size_t offset) {
    std::vector<std::vector<std::uint8_t>> rows;
    rows.reserve(kRows);
    for (std::size_t k = 0; k < kRows; ++k) {
      const auto row = bytes.subspan(offset + k * kRowBytes, kRowBytes);
      rows.emplace_back(row.begin(), row.end());
    }
    return make(std::move(rows));
  };
  auto light = tableAt(0);
  auto dark = tableAt(kRows * kRowBytes);
  if (!light || !dark) return std::nullopt;
  Set set;
  set.emplace(BarMode::light, std::move(*light));
  set.emplace(BarMode::dark, std::move(*dark));
  return set;
}

std::optional<std::array<float, 3>> DodiRerStripTable::lookup(int rowPx, std::array<float, 3> p3) const {
  if (rowPx < 0 || rowPx > 64) return std::nullopt;
  const std::vector<std::uint8_t>& row = rows_[static_cast<std::size_t>(rowPx / 2)];
  std::array<int, 3> index{};
  std::array<float, 3> fraction{};
  for (std::size_t c = 0; c < 3; ++c) {
    // A non-finite channel would be outside the contract; it reads as 0 rather than overflowing.
    const float v = p3[c] > 0.0f ? 8.0f * std::min(p3[c], 1.0f) : 0.0f;
    index[c] = std::min(static_cast<int>(v), 7);
    fraction[c] = v - static_cast<float>(index[c]);
  }
  // The eight lattice corners, unrolled: this runs once per cover pixel. A corner of weight 0
  // adds exactly 0, so no branch is needed.
  const std::uint8_t* cells = row.data();
  const std::size_t base = static_cast<std::size_t>((index[0] * 9 + index[1]) * 9 + index[2]) * 3;
  constexpr std::size_t kStepB = 3;
  constexpr std::size_t kStepG = 9 * 3;
  constexpr std::size_t kStepR = 9 * 9 * 3;
  const float lo0 = 1.0f - fraction[0], lo1 = 1.0f - fraction[1], lo2 = 1.0f - fraction[2];
  const float hi0 = fraction[0], hi1 = fraction[1], hi2 = fraction[2];
  const float weights[8] = {(lo0 * lo1) * lo2, (lo0 * lo1) * hi2, (lo0 * hi1) * lo2, (lo0 * hi1) * hi2,
                            (hi0 * lo1) * lo2, (hi0 * lo1) * hi2, (hi0 * hi1) * lo2, (hi0 * hi1) * hi2};
  const std::size_t offsets[8] = {base,
                                  base + kStepB,
                                  base + kStepG,
                                  base + kStepG + kStepB,
                                  base + kStepR,
                                  base + kStepR + kStepB,
                                  base + kStepR + kStepG,
                                  base + kStepR + kStepG + kStepB};
  std::array<float, 3> out{0.0f, 0.0f, 0.0f};
  for (int corner = 0; corner < 8; ++corner) {
    const std::uint8_t* cell = cells + offsets[corner];
    out[0] += weights[corner] * static_cast<float>(cell[0]);
    out[1] += weights[corner] * static_cast<float>(cell[1]);
    out[2] += weights[corner] * static_cast<float>(cell[2]);
  }
  return out;
}
