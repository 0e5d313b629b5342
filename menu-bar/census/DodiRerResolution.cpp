/*
 * Finds a remembered bar item again by asking live processes for the elements of their extras bar
 * and letting pickDodiRerCandidate choose among them. resolveDodiRerItem decides which processes
 * to ask and in what order, dodiRerCandidatesTimed collects the elements of one process, and the
 * mbAX readers supply the attributes, with a failed read becoming an empty value. Time-outs are
 * told apart from other failures only while elements are collected. The choice comes back as an
 * index, so candidates and elements must stay in the same order.
 */
#include "menu-bar/census/DodiRerResolution.h"

#include "menu-bar/census/DodiRerCandidate.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using platform::AXElement;
using platform::AXError;

bool isFinite(platform::Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }
bool isFinite(platform::Size size) { return std::isfinite(size.width) && std::isfinite(size.height); }

// The children as elements; none when they cannot be read or are not all elements.
std::expected<std::vector<AXElement>, AXError> childElements(const AXElement& element) {
  const auto value = element.attribute("AXChildren");
  if (!value) return std::unexpected(value.error());
  // A failed read is passed on as an error so that the caller can recognise a time-out; a value of
  // another shape is just an empty list.
  return value->elements().value_or(std::vector<AXElement>{});
}

constexpr std::string_view kExecutablePrefix = "exe:";

// The last path component of the application's executable; none without one.
std::optional<std::string> executableName(const platform::RunningApplication& app) {
  // "/a/b/Tool" gives "Tool", and a path without a slash is returned whole.
  if (!app.executablePath || app.executablePath->empty()) return std::nullopt;
  const auto slash = app.executablePath->find_last_of('/');
  return slash == std::string::npos ? *app.executablePath : app.executablePath->substr(slash + 1);
}

bool isSystemHost(const std::optional<std::string>& bundleIdentifier) {
  return bundleIdentifier && std::ranges::find(dodiRerSystemHosts, *bundleIdentifier) != dodiRerSystemHosts.end();
}

DodiRerCandidate candidateOf(const AXElement& element) {
  DodiRerCandidate candidate;
  candidate.identifier = mbAXString(element, "AXIdentifier");
  // The description is asked before the title and the first non-empty text wins. If both are empty
  // or unreadable, detail stays unset.
  for (const char* attribute : {"AXDescription", "AXTitle"}) {
    auto text = mbAXString(element, attribute);
    if (text && !text->empty()) {
      candidate.detail = std::move(text);
      break;
    }
  }
  candidate.minX = mbAXFrame(element).minX();
  candidate.actions = mbAXActions(element);
  return candidate;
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
  // The time-out is applied only here, so without mac27 the messagingTimeout argument has no
  // effect.
  if (mac27) application.setMessagingTimeout(messagingTimeout);
  const auto extras = application.attribute("AXExtrasDodiRer");
  if (!extras || !extras->element()) {
    // A value that was read but is not an element counts as an empty answer, not as a time-out.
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
    // This is a copy on purpose: the insert below may reallocate the vector and would leave a
    // reference dangling.
    const AXElement child = out.elements[index];
    const auto actions = child.actionNames();
    // A child whose actions cannot be read is still opened like a container; only one known to
    // have actions is passed over.
    if (!actions && actions.error() == AXError::cannotComplete) out.timedOut = true;
    if (actions && !actions->empty()) continue;
    const auto held = childElements(child);
    if (!held) {
      // A time-out in one child sets the flag but does not stop the walk, so timedOut can be true
      // alongside elements that were found.
      if (held.error() == AXError::cannotComplete) out.timedOut = true;
      continue;
    }
    out.elements.insert(out.elements.end(), held->begin(), held->end());
  }
  return out;
}

std::optional<DodiRerResolution> resolveDodiRerItem(const std::string& bundleID, const std::optional<std::string>& detail,
                                                    const std::optional<std::string>& identifier,
                                                    std::optional<double> recordedMinX, bool mac27,
                                                    platform::TimeInterval messagingTimeout, bool ownerHasOtherIcons,
                                                    pid_t ownPID) {
  const auto running = platform::Workspace::runningApplications();
  std::vector<pid_t> order;
  // For "exe:Tool" the name compared is "Tool"; an application without an executable path gives
  // nullopt and does not match.
  if (bundleID.starts_with(kExecutablePrefix)) {
    const std::string executable = bundleID.substr(kExecutablePrefix.size());
    for (const auto& app : running) {
      if (executableName(app) == executable) order.push_back(app.processIdentifier);
    }
  } else {
    for (const auto& app : running) {
      if (app.bundleIdentifier == bundleID) order.push_back(app.processIdentifier);
    }
  }
  // From 27 the system hosts show other applications' items; only an identifier tells them apart.
  if (mac27 && identifier) {
    for (const auto& app : running) {
      if (isSystemHost(app.bundleIdentifier)) order.push_back(app.processIdentifier);
    }
  }
  std::set<pid_t> tried;
  for (const pid_t pid : order) {
    if (pid < 1 || pid == ownPID || !tried.insert(pid).second) continue;
    const DodiRerCandidates found = dodiRerCandidatesTimed(pid, mac27, messagingTimeout);
    std::vector<DodiRerCandidate> candidates;
    candidates.reserve(found.elements.size());
    // One candidate for each element, in the same order, because pick->index is used on
    // found.elements.
    for (const AXElement& element : found.elements) candidates.push_back(candidateOf(element));
    const auto pick = pickDodiRerCandidate(identifier, detail, recordedMinX, candidates, mac27, ownerHasOtherIcons);
    // No pick, or an index out of range, moves on to the next process instead of ending the
    // search.
    if (!pick || pick->index >= found.elements.size()) continue;
    const AXElement& element = found.elements[pick->index];
    return DodiRerResolution{element, pick->how, "AXPress", mbAXFrame(element)};
  }
  return std::nullopt;
}
