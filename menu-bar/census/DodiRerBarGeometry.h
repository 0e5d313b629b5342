#pragma once

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Time.h"
#include "platform/Value.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
struct Screen;
}  // namespace platform

// Where things stand on the menu bars, read fresh through Accessibility (and from the screen
// list and the session) at every call: the system's overflow control, the items that must stay
// visible, what the menu-bar agent shows on each bar, and where menus end. Keeps no state. The
// hide-and-reveal manager forwards its geometry members here. Main thread, except
// `axItemAttributes`, which the census calls from its worker threads.
class DodiRerBarGeometry {
 public:
  static constexpr const char* kAgentBundleIdentifier = "com.apple.DodiRerAgent";
  // Set on every application element made here, so a hung host holds a read this long at most.
  static constexpr platform::TimeInterval kMessagingTimeout = 1.0;
  static constexpr double kItemWidthFloor = 1;
  static constexpr double kScreenTolerance = 1;
  static constexpr double kLeftOfMargin = 1;
  static constexpr double kMenusEndInset = 3;
  static constexpr double kFrontmostFallback = 8;
  static constexpr double kSameScreenSlack = 4;
  static constexpr std::size_t kLabelLength = 24;

  // A system item the cover never hides, by the name its refusals use, and its middle.
  struct Essential {
    std::string name;
    double midX = 0;
    friend bool operator==(const Essential&, const Essential&) = default;
  };
  struct AgentGeometry {
    std::optional<platform::Rect> overflowFrame;
    std::vector<Essential> essentials;  // in reading order; one item may be found twice
  };
  struct ItemAttributes {
    platform::Rect frame;
    std::optional<std::string> identifier;
    std::optional<std::string> description;
    std::optional<std::string> title;
    bool timedOut = false;
  };

  // "the Clock", "Control Center" or "the Battery" for the three essential identifiers.
  static std::optional<std::string> essentialName(const std::string& identifier);

  static platform::Rect frameOf(const platform::AXElement& element);
  static std::optional<std::string> axString(const platform::AXElement& element, const std::string& attribute);
  // Frame, identifier, description and title in one request; a time-out gives a zero frame and
  // `timedOut`, any other failure of the request the same reads one at a time. Any thread.
  static ItemAttributes axItemAttributes(const platform::AXElement& element);

  static AgentGeometry dodiRerAgentGeometry();
  // The items of the agent's windows on that screen, in the agent's order.
  static std::vector<platform::Rect> barItemFrames(const platform::Screen& on);
  // How many items of the primary screen's bar lie left of x − 1; none without such a bar.
  static std::optional<int> mainBarItemsLeft(double x);
  // The primary screen's bar items between a and b for the diagnostics log: "[x+w label, ...]"
  // per window; "?" without a screen or the agent, "" when no window is found.
  static std::string mainBarItemsBetween(double a, double b);
  // Where menus end on each bar, the frontmost screen's end first; x is the frontmost
  // application's menus end (0: none).
  static std::vector<double> screenMenusEnds(double frontmostMenusMaxX);
  // The right end of that application's menus; 0 when they cannot be read.
  static double menusMaxX(pid_t pid);
  // Whether the centre of an Accessibility frame lies on the screen (right and bottom edges out).
  static bool screenHolds(const platform::Screen& screen, const platform::Rect& axFrame);
  // Whether the session's screen is locked, from the current session dictionary.
  static bool screenIsLocked();
  // The lock flag of a session dictionary: false without one, without the entry or when the
  // entry is not a Bool.
  static bool sessionSaysLocked(const std::optional<platform::ValueDictionary>& session);
  // Whether the first screen has a notch; true without any screen.
  static bool coverScreenHasNotch();
};
