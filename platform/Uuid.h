#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A 128-bit universally unique identifier. Its text form is the canonical 8-4-4-4-12
// hexadecimal groups, written in upper case; either case reads back.
class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The all-zero identifier.
  Uuid() = default;
  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A fresh random (version 4) identifier.
  static Uuid random();
  // None unless `text` is exactly the canonical form.
  static std::optional<Uuid> fromString(std::string_view text);

  std::string uuidString() const;
  const Bytes& bytes() const { return bytes_; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

}  // namespace platform
