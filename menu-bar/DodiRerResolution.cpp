/*
 * Reads a process's menu-bar extras through the accessibility tree and turns failed or odd answers
 * into empty values. dodiRerCandidatesTimed lists the elements and, with mac27 set, also looks one
 * level below them; its timedOut flag tells an incomplete list from one that is really short. The
 * mbAX helpers each read a single element and drop the error.
 */
#include "menu-bar/DodiRerResolution.h"

#include <cmath>

namespace {

using platform::AXElement;
using platform::AXError;

bool isFinite(platform::Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }
bool isFinite(platform::Size size) { return std::isfinite(size.width) && std::isfinite(size.height); }

// The children as elements; none when they cannot be read or are not all elements.
std::expected<std::vector<AXElement>, AXError> childElements(const AXElement& element) {
  const auto value = element.attribute("AXChildren");
  if (!value) return std::unexpected(value.error());
  // A value that is not a list of elements counts as an empty list, so only a failed read reaches
  // the caller as an error.
  return value->elements().value_or(std::vector<AXElement>{});
}

}  // namespace

std::optional<std::string> mbAXString(const AXElement& element, const std::string& attribute) {
  const auto value = element.attribute(attribute);
  if (!value) return std::nullopt;
  if (const std::string* text = value->text()) return *text;
  return std::nullopt;
}

std::vector<std::string> mbAXActions(const AXElement& element) {
  return element.actionNames().value_or(std::vector<std::string>{});
}

platform::Rect mbAXFrame(const AXElement& element) {
  platform::Rect frame;
  // Position and size are read separately, so a frame can pair a real origin with a default size,
  // or the reverse.
  if (const auto position = element.attribute("AXPosition")) {
    if (const auto point = position->point(); point && isFinite(*point)) frame.origin = *point;
  }
  if (const auto size = element.attribute("AXSize")) {
    if (const auto extent = size->size(); extent && isFinite(*extent)) frame.size = *extent;
  }
  return frame;
}

DodiRerCandidates dodiRerCandidatesTimed(pid_t pid, bool mac27, platform::TimeInterval messagingTimeout) {
  DodiRerCandidates out;
  AXElement application = AXElement::application(pid);
  if (mac27) application.setMessagingTimeout(messagingTimeout);
  const auto extras = application.attribute("AXExtrasDodiRer");
  if (!extras || !extras->element()) {
    out.timedOut = !extras && extras.error() == AXError::cannotComplete;
    return out;
  }
  const auto children = childElements(*extras->element());
  if (!children) {
    out.timedOut = children.error() == AXError::cannotComplete;
    return out;
  }
  out.elements = *children;
  if (!mac27) return out;
  // Only the children read above are looked into; what they hold is not opened again.
  const std::size_t listed = out.elements.size();
  for (std::size_t index = 0; index < listed; ++index) {
    const AXElement child = out.elements[index];
    const auto actions = child.actionNames();
    if (!actions && actions.error() == AXError::cannotComplete) out.timedOut = true;
    // A child that offers actions is not opened. One without actions, or whose actions could not
    // be read, stays in the list and its own children are appended: three children, the second a
    // bare holder of two, give five elements.
    if (actions && !actions->empty()) continue;
    const auto held = childElements(child);
    if (!held) {
      // One child that does not answer only marks the result; the loop goes on and keeps what the
      // others give.
      if (held.error() == AXError::cannotComplete) out.timedOut = true;
      continue;
    }
    out.elements.insert(out.elements.end(), held->begin(), held->end());
  }
  return out;
}
