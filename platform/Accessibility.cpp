/*
 * Builds element handles and reads attribute values by the type the variant holds, so a value of
 * another type comes back as none instead of being converted.
 */
#include "platform/Accessibility.h"

#include <cmath>

namespace platform {

std::string_view axErrorName(AXError error) {
  switch (error) {
    case AXError::failure: return "failure";
    case AXError::illegalArgument: return "illegalArgument";
    case AXError::invalidUIElement: return "invalidUIElement";
    case AXError::cannotComplete: return "cannotComplete";
    case AXError::attributeUnsupported: return "attributeUnsupported";
    case AXError::actionUnsupported: return "actionUnsupported";
    case AXError::noValue: return "noValue";
    case AXError::apiDisabled: return "apiDisabled";
  }
  // Reached only by a value outside the enumerators.
  return "failure";
}

AXElement AXElement::makeForBackend(pid_t pid, std::uint64_t node, TimeInterval timeout) {
  AXElement element;
  element.pid_ = pid;
  element.node_ = node;
  element.setMessagingTimeout(timeout);
  return element;
}

void AXElement::setMessagingTimeout(TimeInterval seconds) {
  // NaN, infinity, 0 and negative numbers all give 6.0, so the stored time-out is finite and above
  // zero; 0.25 is kept as it is.
  timeout_ = std::isfinite(seconds) && seconds > 0 ? seconds : kDefaultMessagingTimeout;
}

std::optional<Point> AXValue::point() const {
  if (const auto* value = std::get_if<Point>(&storage_)) return *value;
  return std::nullopt;
}

std::optional<Size> AXValue::size() const {
  if (const auto* value = std::get_if<Size>(&storage_)) return *value;
  return std::nullopt;
}

std::optional<std::vector<AXElement>> AXValue::elements() const {
  const auto* entries = array();
  if (!entries) return std::nullopt;
  std::vector<AXElement> out;
  out.reserve(entries->size());
  for (const auto& entry : *entries) {
    const AXElement* element = entry.element();
    // One entry of another type fails the whole array, so the caller does not get a shortened
    // list. An empty array gives an empty list, not none.
    if (!element) return std::nullopt;
    out.push_back(*element);
  }
  return out;
}

}  // namespace platform
