/*
 * Turns a packed block of bytes into a light and a dark colour table and reads blended colours out
 * of them. decode slices the block and hands each half to make, which checks the row count and row
 * lengths; lookup indexes the rows without bounds checks and relies on those sizes.
 */
#include "menu-bar/DodiRerStripTable.h"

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
  // subspan does not check its range, so a block of any other length is refused before it is
  // sliced.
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
  // The dark table's rows start right after the light table's last row.
  auto dark = tableAt(kRows * kRowBytes);
  if (!light || !dark) return std::nullopt;
  Set set;
  set.emplace(BarMode::light, std::move(*light));
  set.emplace(BarMode::dark, std::move(*dark));
  return set;
}

std::optional<std::array<float, 3>> DodiRerStripTable::lookup(int rowPx, std::array<float, 3> p3) const {
  if (rowPx < 0 || rowPx > 64) return std::nullopt;
  // Two pixel rows share one table row: 6 and 7 both read row 3, and 64 reads row 32.
  const std::vector<std::uint8_t>& row = rows_[static_cast<std::size_t>(rowPx / 2)];
  std::array<int, 3> index{};
  std::array<float, 3> fraction{};
  for (std::size_t c = 0; c < 3; ++c) {
    // A non-finite channel would be outside the contract; it reads as 0 rather than overflowing.
    const float v = p3[c] > 0.0f ? 8.0f * std::min(p3[c], 1.0f) : 0.0f;
    // Nine grid points make eight cells per channel. A value of 0.3 gives v = 2.4, so cell 2 and
    // fraction 0.4; 1.0 gives 8, held to cell 7 with fraction 1 so that the upper neighbour stays
    // on the grid.
    index[c] = std::min(static_cast<int>(v), 7);
    fraction[c] = v - static_cast<float>(index[c]);
  }
  std::array<float, 3> out{0.0f, 0.0f, 0.0f};
  // Blends the eight corners of the cell. The weights add up to 1, so the result stays on the
  // table's byte scale, 0 to 255, unlike the 0 to 1 input.
  for (int d0 = 0; d0 <= 1; ++d0)
    for (int d1 = 0; d1 <= 1; ++d1)
      for (int d2 = 0; d2 <= 1; ++d2) {
        const float w0 = d0 == 1 ? fraction[0] : 1.0f - fraction[0];
        const float w1 = d1 == 1 ? fraction[1] : 1.0f - fraction[1];
        const float w2 = d2 == 1 ? fraction[2] : 1.0f - fraction[2];
        const float weight = (w0 * w1) * w2;
        if (weight == 0.0f) continue;
        // The first channel varies slowest and each grid point takes three bytes: corner (1, 2, 3)
        // starts at ((1 * 9 + 2) * 9 + 3) * 3 = 306.
        const std::size_t n =
            static_cast<std::size_t>(((index[0] + d0) * 9 + (index[1] + d1)) * 9 + (index[2] + d2)) * 3;
        for (std::size_t c = 0; c < 3; ++c) out[c] += weight * static_cast<float>(row[n + c]);
      }
  return out;
}
