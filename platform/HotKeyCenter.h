#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace platform {

// The system-wide hot-key service. A registered combination fires for the program whichever
// application is in front; the press reaches the one installed handler of the program on the
// main thread, as an event whose direct object is the hot key's identifier.
namespace HotKeyCenter {

using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;

// A four-character code as the service packs it: the first character in the high byte.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// The identifier the program gives a registration and gets back with each press.
struct HotKeyID {
  std::uint32_t signature = 0;
  std::uint32_t id = 0;
  friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

// Opaque reference of a live registration.
using HotKeyRef = std::uint64_t;

struct Registration {
  OSStatus status = noErr;
  std::optional<HotKeyRef> ref;  // set only when the service took the combination
};

// A hot-key-pressed event as the handler receives it.
struct PressEvent {
  std::optional<HotKeyID> directObject;  // none: the parameter cannot be read
  OSStatus readFailure = eventParameterNotFoundErr;
};

// Reads the identifier from the event's direct-object parameter.
[[nodiscard]] std::expected<HotKeyID, OSStatus> hotKeyID(const PressEvent& event);

// Answers the status the event is handled with (noErr: handled).
using Handler = std::function<OSStatus(const PressEvent&)>;

// Installs a handler for hot-key presses on the application's event target; it stays for
// the life of the process.
[[nodiscard]] OSStatus installHandler(Handler handler);
// Registers `keyCode` with the Carbon modifier mask under `id`.
[[nodiscard]] Registration registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyID id);
[[nodiscard]] OSStatus unregisterHotKey(HotKeyRef ref);

}  // namespace HotKeyCenter

}  // namespace platform
