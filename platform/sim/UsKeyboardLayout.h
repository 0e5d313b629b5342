#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The US keyboard layout as the simulated keyboard types it.
namespace UsKeyboardLayout {

struct Stroke {
  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;  // Shift and Option as pressed
  std::string characters;   // what the layout types; empty for a dead key
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// The presses that type one character: one for a key (with Shift or Option where needed), a
// dead key and then the letter for an accented letter. A character the layout has no key for
// comes as one press of key 0 that types it, as a character palette sends it.
std::vector<Stroke> strokesFor(const std::string& character);
// What a key types with Shift and Option as held, and caps lock for letters unless Command or
// Control is held; empty for keys that type nothing printable. Return types "\r", Tab "\t",
// Escape "\x1b".
std::string charactersFor(std::uint16_t keyCode, std::uint64_t flags);
// What the key gives with Shift alone of the flags held (caps lock ignored), for a press that
// typed `typed` with `flags` (caps lock among them when latched). Text the layout did not give
// for the key with no Option, Control or Command held (a palette character on key 0) stands
// for itself; so does a key the layout has no entry for.
std::string charactersIgnoringModifiers(std::uint16_t keyCode, std::uint64_t flags, const std::string& typed);

}  // namespace UsKeyboardLayout

}  // namespace sim
