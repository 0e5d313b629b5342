#pragma once

#include <array>
#include <cstdint>

namespace sim {

// The menu bar's translucent material: for each appearance and each point row from the bar's
// top, a veil of a tint laid over whatever lies below. The veil is densest at the top and thins
// towards the foot. Rows past the last take the last row's veil.
//
// Each row is held as cairo puts it down, in 8-bit premultiplied form, so that the blend is one
// per-channel linear map of the colour below: under * (255 - alpha) / 255 + tint, rounded. The
// cover's colour tables are made from the same rows (tools/cover-tables).
namespace BarMaterial {

inline constexpr int kRows = 33;

enum class Tone { light, dark };

struct Row {
  std::uint8_t alpha = 0;
  std::array<std::uint8_t, 3> tint{};  // red, green, blue, premultiplied by alpha
};

[[nodiscard]] Row row(Tone tone, int pointRow);

// The exact linear blend of one channel (0-255 scale, unrounded): what the tables sample.
[[nodiscard]] double veiled(double under, std::uint8_t tint, std::uint8_t alpha);
// The same as the renderer stores it: rounded as cairo's 8-bit source-over rounds.
[[nodiscard]] std::uint8_t veiledByte(std::uint8_t under, std::uint8_t tint, std::uint8_t alpha);

}  // namespace BarMaterial
}  // namespace sim
