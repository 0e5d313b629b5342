#pragma once

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Time.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A remembered bar item found again as a live Accessibility element, and the reads of other
// applications' bar elements it is built on. Keeps no state; any thread. Every read blocks for
// at most the element's messaging time-out, and every failure reads as nothing.
struct DodiRerResolution {
  platform::AXElement element;
  std::string how;                  // the rule that found it
  std::string action = "AXPress";   // always a press
  platform::Rect frame;             // read at the end; global points, zero parts unreadable
};

// The system processes that host other applications' items from macOS 27 on.
inline constexpr std::array<std::string_view, 3> dodiRerSystemHosts = {
    "com.apple.controlcenter", "com.apple.DodiRerAgent", "com.apple.systemuiserver"};

// The attribute when it can be read and is text.
[[nodiscard]] std::optional<std::string> mbAXString(const platform::AXElement& element, const std::string& attribute);
// The element's action names; empty when they cannot be read.
[[nodiscard]] std::vector<std::string> mbAXActions(const platform::AXElement& element);
// Origin from "AXPosition", size from "AXSize"; a half that cannot be read, is of the wrong
// type or is not finite stays zero.
[[nodiscard]] platform::Rect mbAXFrame(const platform::AXElement& element);

// The bar-item elements of one process, and whether a message timed out.
struct DodiRerCandidates {
  std::vector<platform::AXElement> elements;
  bool timedOut = false;
};

// The children of the process's extras bar. With `mac27` the application element gets the
// time-out, and the items of every child without actions (a container) are appended once,
// after the containers themselves.
[[nodiscard]] DodiRerCandidates dodiRerCandidatesTimed(pid_t pid, bool mac27,
                                                       platform::TimeInterval messagingTimeout);

// Finds a remembered item among the live elements of its owners: the applications with the
// bundle identifier, or with the executable name after "exe:"; then, with `mac27` and an
// identifier (even an empty one), the system hosts. Process ids below 1, the program's own
// and repeats are skipped; the first process that yields a pick answers, its frame read last.
[[nodiscard]] std::optional<DodiRerResolution> resolveDodiRerItem(const std::string& bundleID,
                                                                  const std::optional<std::string>& detail,
                                                                  const std::optional<std::string>& identifier,
                                                                  std::optional<double> recordedMinX, bool mac27,
                                                                  platform::TimeInterval messagingTimeout,
                                                                  bool ownerHasOtherIcons, pid_t ownPID);
