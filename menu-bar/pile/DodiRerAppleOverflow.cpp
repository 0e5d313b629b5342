/*
 * Walks the menu-bar agent's accessibility tree to find its overflow control and the frames of its
 * bar items. One search serves both control and lookup: the first folds every failure into an
 * empty result, while the second keeps "could not read" apart from "not there". Each call starts
 * from a process id and reads the tree afresh.
 */
#include "menu-bar/pile/DodiRerAppleOverflow.h"

#include "menu-bar/shield/AppleOverflowControl.h"
#include "platform/Workspace.h"

#include <cmath>
#include <expected>
#include <string>

namespace DodiRerAppleOverflow {
namespace {

using platform::AXElement;
using platform::Rect;

// The attribute's value when it can be read and is text.
std::optional<std::string> string(const AXElement& element, const char* attribute) {
  const auto value = element.attribute(attribute);
  if (!value) return std::nullopt;
  if (const std::string* text = value->text()) return *text;
  return std::nullopt;
}

// Origin from "AXPosition", size from "AXSize"; a part that cannot be read stays zero.
Rect rect(const AXElement& element) {
  Rect out;
  if (const auto position = element.attribute("AXPosition")) {
    if (const auto point = position->point()) out.origin = *point;
  }
  if (const auto size = element.attribute("AXSize")) {
    if (const auto extent = size->size()) out.size = *extent;
  }
  return out;
}

std::optional<std::vector<AXElement>> children(const AXElement& element) {
  const auto value = element.attribute("AXChildren");
  if (!value) return std::nullopt;
  return value->elements();
}

// What one search found, with the frame it was accepted on.
struct Match {
  AXElement element;
  Rect frame;
  bool expanded = false;
};

// Carries no detail; it only separates a failed read from a successful search without a match.
struct Unreadable {};

// The control among the children of the agent's extras bar; an error when the bar or its
// list of children cannot be read.
std::expected<std::optional<Match>, Unreadable> search(pid_t pid, platform::TimeInterval timeout) {
  AXElement application = AXElement::application(pid);
  // Set before the first read, so that an agent that does not answer cannot hold that read longer
  // than the timeout.
  application.setMessagingTimeout(timeout);
  const auto extras = application.attribute("AXExtrasDodiRer");
  if (!extras || !extras->element()) return std::unexpected(Unreadable{});
  const auto items = children(*extras->element());
  if (!items) return std::unexpected(Unreadable{});
  for (const AXElement& child : *items) {
    std::vector<std::string> inner;
    // The control may be recognised by what it contains, so the identifiers one level down are
    // gathered too. Unreadable grandchildren count as none.
    for (const AXElement& grandchild : children(child).value_or(std::vector<AXElement>{})) {
      if (auto identifier = string(grandchild, "AXIdentifier")) inner.push_back(std::move(*identifier));
    }
    const auto identifier = string(child, "AXIdentifier");
    const auto role = string(child, "AXRole");
    if (!AppleOverflowControl::matches(role, identifier, inner)) continue;
    const Rect frame = rect(child);
    if (!(frame.width() >= 1)) continue;  // a sliver (or a NaN width) is not the control
    // The first match in child order wins. A control without a readable identifier is reported as
    // not expanded.
    return Match{child, frame, identifier == AppleOverflowControl::kExpandedIdentifier};
  }
  return std::optional<Match>{};
}

}  // namespace

std::optional<pid_t> agentPID() {
  for (const auto& app : platform::Workspace::runningApplications()) {
    if (app.bundleIdentifier == kAgentBundleIdentifier) return app.processIdentifier;
  }
  return std::nullopt;
}

std::optional<Control> control(pid_t pid) {
  const auto found = search(pid, kControlTimeout);
  // The outer test is a failed read, the inner one a search that found nothing.
  if (!found || !*found) return std::nullopt;
  const Match& match = **found;
  return Control{match.element, match.frame, match.expanded};
}

Lookup lookup(pid_t pid) {
  const auto found = search(pid, kLookupTimeout);
  if (!found) return Lookup::unreadable();
  if (!*found) return Lookup::absent();
  return Lookup::found((*found)->frame);
}

std::vector<Rect> barItemFrames(pid_t pid, const Rect& screenFrame) {
  AXElement application = AXElement::application(pid);
  application.setMessagingTimeout(kBarItemsTimeout);
  std::vector<Rect> frames;
  for (const AXElement& window : children(application).value_or(std::vector<AXElement>{})) {
    // A window whose role cannot be read compares unequal and is skipped as well.
    if (string(window, "AXRole") != "AXWindow") continue;
    const Rect bounds = rect(window);
    // Less than one point of difference is allowed in both position and width: on a screen from 0,
    // 1440 wide, a window at 0.5 and 1440 wide still counts.
    const bool spansScreen = std::fabs(bounds.minX() - screenFrame.minX()) < 1 &&
                             std::fabs(bounds.width() - screenFrame.width()) < 1;
    if (!spansScreen) continue;
    // Each child adds a frame, with zeros for the parts that could not be read.
    for (const AXElement& item : children(window).value_or(std::vector<AXElement>{})) frames.push_back(rect(item));
  }
  return frames;
}

}  // namespace DodiRerAppleOverflow
