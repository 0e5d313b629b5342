#pragma once

#include "platform/Geometry.h"
#include "platform/Time.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace platform {

// Why an Accessibility message got no answer, as the system's client reports it.
enum class AXError {
  failure,               // the host answered with an error
  illegalArgument,
  invalidUIElement,      // the element is gone
  cannotComplete,        // the host did not answer within the messaging time-out, or is not running
  attributeUnsupported,
  actionUnsupported,
  noValue,               // the element has no such attribute value
  apiDisabled,           // the process is not trusted for Accessibility
};

// The error's name, for logs and the console.
std::string_view axErrorName(AXError error);

class AXValue;

// A handle on one Accessibility element of another process. Every message to it blocks the
// calling thread for at most its messaging time-out; elements read through it take the same
// time-out. Safe to use from any thread.
class AXElement {
 public:
  // The system's default time-out for a message.
  static constexpr TimeInterval kDefaultMessagingTimeout = 6.0;

  AXElement() = default;
  // The application element of a process (it need not be running).
  static AXElement application(pid_t pid);

  pid_t pid() const { return pid_; }
  std::uint64_t node() const { return node_; }
  // A time-out of 0 or less puts the default back.
  void setMessagingTimeout(TimeInterval seconds);
  TimeInterval messagingTimeout() const { return timeout_; }

  [[nodiscard]] std::expected<AXValue, AXError> attribute(const std::string& name) const;
  // Several attributes in one message: an error for the whole request (cannotComplete when the
  // host did not answer in time), else one slot per name, each a value or that attribute's
  // error. The answer comes from another process, so callers check its length.
  [[nodiscard]] std::expected<std::vector<std::expected<AXValue, AXError>>, AXError> attributes(
      const std::vector<std::string>& names) const;
  [[nodiscard]] std::expected<std::vector<std::string>, AXError> actionNames() const;
  [[nodiscard]] std::expected<void, AXError> perform(const std::string& action) const;

  // The same element, whatever time-out each handle carries.
  friend bool operator==(const AXElement& a, const AXElement& b) { return a.pid_ == b.pid_ && a.node_ == b.node_; }

  // Made by the implementation for the elements it hands out.
  static AXElement makeForBackend(pid_t pid, std::uint64_t node, TimeInterval timeout);

 private:
  pid_t pid_ = 0;
  std::uint64_t node_ = 0;
  TimeInterval timeout_ = kDefaultMessagingTimeout;
};

using AXValueArray = std::vector<AXValue>;

// An attribute's value with its type, as the system hands it out: an element, an array,
// text, a point or size value, a number or a Boolean. Readers check the type they expect.
class AXValue {
 public:
  using Storage = std::variant<AXElement, AXValueArray, std::string, Point, Size, double, bool>;

  AXValue() : storage_(false) {}
  AXValue(AXElement v) : storage_(v) {}
  AXValue(AXValueArray v) : storage_(std::move(v)) {}
  AXValue(std::string v) : storage_(std::move(v)) {}
  AXValue(const char* v) : storage_(std::string(v)) {}
  AXValue(Point v) : storage_(v) {}
  AXValue(Size v) : storage_(v) {}
  AXValue(double v) : storage_(v) {}
  AXValue(bool v) : storage_(v) {}

  const Storage& storage() const { return storage_; }
  const AXElement* element() const { return std::get_if<AXElement>(&storage_); }
  const AXValueArray* array() const { return std::get_if<AXValueArray>(&storage_); }
  const std::string* text() const { return std::get_if<std::string>(&storage_); }
  std::optional<Point> point() const;
  std::optional<Size> size() const;
  // An array whose every entry is an element; none for anything else.
  std::optional<std::vector<AXElement>> elements() const;

 private:
  Storage storage_;
};

// The Accessibility permission and the system's ask for it.
namespace Accessibility {
// Posted on the distributed centre whenever the user grants or withdraws the permission.
inline constexpr const char* kTrustChangedNotification = "com.apple.accessibility.api";

// Whether the process is trusted for Accessibility (the system's trust check, no prompt).
bool isProcessTrusted();
// The same check with the prompt option: when not trusted, the system shows its ask box.
// Main thread.
bool isProcessTrustedWithPrompt();
}  // namespace Accessibility

}  // namespace platform
