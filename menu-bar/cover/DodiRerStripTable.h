#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The bar's appearance; the key of the measured tables.
enum class BarMode { light, dark };
[[nodiscard]] std::optional<BarMode> barModeFromRaw(std::string_view raw);
[[nodiscard]] std::string_view barModeRaw(BarMode mode);

// The measured colour of the empty bar over a wallpaper colour: 33 rows (one per point of bar
// height, two pixel rows each at scale 2) of a 9 x 9 x 9 lattice of 3-byte cells.
class DodiRerStripTable {
 public:
  static constexpr std::size_t kRows = 33;
  static constexpr std::size_t kRowBytes = 9 * 9 * 9 * 3;
  static constexpr std::size_t kPackedBytes = 2 * kRows * kRowBytes;

  using Set = std::map<BarMode, DodiRerStripTable>;

  // The built-in bytes: the light table's rows, then the dark table's; none unless exactly kPackedBytes.
  [[nodiscard]] static std::optional<Set> decode(std::span<const std::uint8_t> bytes);
  // None unless exactly kRows rows of kRowBytes each.
  [[nodiscard]] static std::optional<DodiRerStripTable> make(std::vector<std::vector<std::uint8_t>> rows);

  // The bar colour (0-255 scale, unrounded) over the Display P3 colour p3 at pixel row rowPx;
  // none outside pixel rows 0-64.
  [[nodiscard]] std::optional<std::array<float, 3>> lookup(int rowPx, std::array<float, 3> p3) const;

  const std::vector<std::vector<std::uint8_t>>& rows() const { return rows_; }

 private:
  explicit DodiRerStripTable(std::vector<std::vector<std::uint8_t>> rows) : rows_(std::move(rows)) {}
  std::vector<std::vector<std::uint8_t>> rows_;
};
