#pragma once

#include "platform/Accessibility.h"
#include "platform/Geometry.h"

#include <optional>
#include <sys/types.h>
#include <vector>

// Reads the system's own overflow through Accessibility: whether the menu-bar agent shows its
// overflow control, where, whether the overflow is open, and where the items of the agent's
// bar windows sit. Keeps no state; any thread. Rectangles are global points (top-left, y down).
namespace DodiRerAppleOverflow {

inline constexpr const char* kAgentBundleIdentifier = "com.apple.DodiRerAgent";
inline constexpr platform::TimeInterval kControlTimeout = 0.5;
inline constexpr platform::TimeInterval kLookupTimeout = 0.25;
inline constexpr platform::TimeInterval kBarItemsTimeout = 0.25;

// The three answers of a lookup.
struct Lookup {
  enum class Kind { found, absent, unreadable };
  Kind kind = Kind::unreadable;
  platform::Rect frame;  // found: the control's frame

  static Lookup found(platform::Rect frame) { return {Kind::found, frame}; }
  static Lookup absent() { return {Kind::absent, {}}; }
  static Lookup unreadable() { return {Kind::unreadable, {}}; }
  friend bool operator==(const Lookup&, const Lookup&) = default;
};

struct Control {
  platform::AXElement element;
  platform::Rect frame;
  bool expanded = false;
};

// The first running application with the agent's bundle identifier.
std::optional<pid_t> agentPID();
// The control of process `pid`; none when it cannot be found or read.
std::optional<Control> control(pid_t pid);
// The same search, telling an unreadable extras bar from one without the control.
Lookup lookup(pid_t pid);
// The frames of the items in the agent's bar windows that span the screen `screenFrame`.
std::vector<platform::Rect> barItemFrames(pid_t pid, const platform::Rect& screenFrame);

}  // namespace DodiRerAppleOverflow
