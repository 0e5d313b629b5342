#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace platform {

// Result codes of the HID system's calls.
inline constexpr std::int32_t kIOReturnSuccess = 0;
inline constexpr std::int32_t kIOReturnBadArgument = static_cast<std::int32_t>(0xE00002C2u);
inline constexpr std::int32_t kIOReturnNotPermitted = static_cast<std::int32_t>(0xE00002E2u);

// What a native pointer post does with the cursor.
namespace HIDEventOption {
inline constexpr std::uint32_t setCursorPosition = 2;          // move it to the event's location
inline constexpr std::uint32_t setRelativeCursorPosition = 4;  // move it by the event's distance
}  // namespace HIDEventOption

struct HIDLocation {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// The event data of a native pointer post: the button fields for button events, the
// distance for moves.
struct HIDPointerEventData {
  std::int32_t subX = 0;
  std::int32_t subY = 0;
  std::int16_t eventNumber = 0;
  std::int8_t click = 0;
  std::uint8_t pressure = 0;
  std::uint8_t buttonNumber = 0;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// An open connection to the HID system; closed when dropped.
class HIDConnection {
 public:
  HIDConnection() = default;
  explicit HIDConnection(std::uint32_t handle) : handle_(handle) {}
  HIDConnection(HIDConnection&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  HIDConnection& operator=(HIDConnection&& other) noexcept;
  HIDConnection(const HIDConnection&) = delete;
  HIDConnection& operator=(const HIDConnection&) = delete;
  ~HIDConnection() { close(); }

  // Submits a native pointer event; 0 when the system took it.
  [[nodiscard]] std::int32_t postEvent(std::uint32_t eventType, HIDLocation location, const HIDPointerEventData& data,
                                       std::uint32_t dataVersion, std::uint32_t eventFlags, std::uint32_t options);
  void close();
  bool isOpen() const { return handle_ != 0; }

 private:
  std::uint32_t handle_ = 0;
};

namespace HIDSystem {
inline constexpr const char* kServiceClass = "IOHIDSystem";
struct Service {
  std::uint32_t handle = 0;
};
// The service of a class; none when the system has none.
[[nodiscard]] std::optional<Service> matchingService(const std::string& className);
// A connection of `type` to the service; the error is the system's result code.
[[nodiscard]] std::expected<HIDConnection, std::int32_t> open(const Service& service, std::uint32_t type);
}  // namespace HIDSystem

}  // namespace platform
