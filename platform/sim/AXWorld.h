#pragma once

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/sim/BarWorld.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <vector>

namespace sim {

class Desktop;

// What a test does to one attribute: it cannot be read, or it answers a value of the wrong
// type (a number; for "AXChildren" an array holding text).
enum class AXFault { unreadable, wrongType };

// One element of a tree a test builds by hand; the application element is the root.
struct AXNode {
  std::string role;
  std::optional<std::string> identifier = std::nullopt;
  std::optional<std::string> title = std::nullopt;
  std::optional<std::string> description = std::nullopt;
  std::optional<platform::Rect> frame = std::nullopt;  // "AXPosition" and "AXSize", global space
  std::vector<std::string> actions = {};
  std::vector<AXNode> children = {};
  std::vector<AXNode> extrasBar = {};  // "AXExtrasDodiRer": at most one element
  std::vector<AXNode> menuBar = {};    // "AXDodiRer": at most one element
  std::map<std::string, AXFault> faults = {};
};

// The Accessibility side of the simulated desktop: one element tree per process. The trees
// follow the bar unless a test sets a tree of its own: each application -> its extras bar ->
// its items (each inside a container without actions when the process asks for that), and
// its menu bar ("AXDodiRer") -> its menu titles, framed where the active bar draws them. From
// macOS 27 the menu-bar agent's extras bar holds the overflow control and the clock, Control
// Center and battery items, and the agent owns one window per display bar listing what that
// bar shows, plus the open overflow bar. Messages may come from any thread; the trees are
// swapped under a lock and a slow host blocks only the asking thread.
class AXWorld {
 public:
  // Element numbers of the trees that follow the bar.
  static constexpr std::uint64_t kApplicationNode = 0;
  static constexpr std::uint64_t kExtrasBarNode = 1;
  static constexpr std::uint64_t kMenuBarNode = 2;
  static std::uint64_t itemNode(std::uint64_t item) { return (1ULL << 40) | item; }
  static std::uint64_t barWindowNode(std::size_t displayIndex) { return (2ULL << 40) | displayIndex; }
  static std::uint64_t pileEntryNode(std::uint64_t item) { return (3ULL << 40) | item; }
  static std::uint64_t containerNode(std::uint64_t item) { return (4ULL << 40) | item; }
  static std::uint64_t innerNode(std::uint64_t item) { return (5ULL << 40) | item; }
  static std::uint64_t displayBarNode(std::size_t displayIndex) { return (6ULL << 40) | displayIndex; }
  static std::uint64_t displayBarEntryNode(std::size_t displayIndex, std::uint64_t item) {
    return (7ULL << 40) | (static_cast<std::uint64_t>(displayIndex) << 32) | item;
  }
  static std::uint64_t menuTitleNode(std::size_t index) { return (8ULL << 40) | index; }
  static std::uint64_t listedWindowNode(std::size_t index) { return (9ULL << 40) | index; }

  // The name under which a test puts a fault on the several-attributes message itself:
  // unreadable fails the whole request, the wrong type answers one slot too few.
  static constexpr const char* kSeveralAttributes = "AXSeveralAttributes";

  // The process that shows the system's ask box (its window is the shell world's).
  static constexpr pid_t kAskBoxPid = 445;

  // The permission as the user sets it in System Settings; a change is announced on the
  // distributed centre (main thread).
  static void setTrusted(Desktop& desktop, bool trusted);

  void reset();

  // Rebuilds the trees that follow the bar from its layouts (main thread).
  void follow(Desktop& desktop, const std::vector<BarLayout>& layouts);
  // Brings the trees up to date before a message from the main thread.
  void refreshIfNeeded(Desktop& desktop);

  // A tree of the test's own for a process; it replaces the bar's tree until removed.
  void setTree(pid_t pid, const AXNode& application);
  void removeTree(pid_t pid);
  // Every message to the process takes `seconds` to be answered (infinity: never); none: at once.
  void setHostDelay(pid_t pid, std::optional<double> seconds);
  // A fault on `attribute` of every element of the process, or of the elements that stand for
  // one status item (`item` non-zero); none removes it.
  void setFault(pid_t pid, const std::string& attribute, std::optional<AXFault> fault, std::uint64_t item = 0);
  // How many windows the application element of a process lists under "AXWindows" (0: an
  // empty list).
  void setWindowCount(pid_t pid, int count);
  [[nodiscard]] int windowCount(pid_t pid) const;
  // Messages answered per process (a timed-out one counts too).
  std::size_t messages(pid_t pid) const;
  // Each of the process's items sits inside a container element without actions (main thread;
  // the trees follow at the next bar sync).
  void setItemContainers(pid_t pid, bool on);
  bool hasItemContainers(pid_t pid) const;

  [[nodiscard]] std::expected<platform::AXValue, platform::AXError> attribute(const platform::AXElement& element,
                                                                             const std::string& name);
  // One message for several attributes: the host's delay once, then a value or an error per slot.
  [[nodiscard]] std::expected<std::vector<std::expected<platform::AXValue, platform::AXError>>, platform::AXError>
  attributes(const platform::AXElement& element, const std::vector<std::string>& names);
  [[nodiscard]] std::expected<std::vector<std::string>, platform::AXError> actionNames(
      const platform::AXElement& element);
  [[nodiscard]] std::expected<void, platform::AXError> perform(const platform::AXElement& element,
                                                              const std::string& action);

 private:
  enum class Effect { none, barItem, overflowControl };
  struct Node {
    std::string role;
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<platform::Rect> frame;
    std::vector<std::string> actions;
    std::vector<std::uint64_t> children;
    std::optional<std::uint64_t> extrasBar;
    std::optional<std::uint64_t> menuBar;
    std::map<std::string, AXFault> faults;
    std::uint64_t item = 0;
    Effect effect = Effect::none;
  };
  struct Tree {
    std::map<std::uint64_t, Node> nodes;
  };
  struct Arrival {
    std::optional<Node> node;  // none: the element is gone
    double delay = 0;
    std::map<std::string, AXFault> faults;  // of the attributes asked for
  };

  static void flatten(const AXNode& from, std::uint64_t id, std::uint64_t& next, Tree& into);
  // Counts the message and copies what answering it needs; an error when the host cannot be reached.
  std::expected<Arrival, platform::AXError> arrive(const platform::AXElement& element,
                                                   const std::vector<std::string>& attributes);
  // The answer for one attribute of an element that arrived.
  static std::expected<platform::AXValue, platform::AXError> answer(const platform::AXElement& element,
                                                                   const Node& node, const std::string& name,
                                                                   std::optional<AXFault> fault);
  // The left and right edges of each menu title as the bar draws them, from the bar's left end.
  const std::vector<std::pair<double, double>>& menuTitleEdges(const std::vector<std::string>& titles);
  // A test's fault for an element of the process (mutex held).
  std::optional<AXFault> ruleFor(pid_t pid, const std::string& attribute, std::uint64_t item) const;
  // Blocks for the host's delay within the element's time-out; false when it timed out.
  static bool wait(double delay, double timeout);

  mutable std::mutex mutex_;
  std::map<pid_t, Tree> barTrees_;
  std::map<pid_t, Tree> ownTrees_;
  std::map<pid_t, double> delays_;
  std::map<std::tuple<pid_t, std::string, std::uint64_t>, AXFault> faults_;
  std::map<pid_t, std::size_t> messages_;
  std::map<pid_t, int> windowCounts_;
  std::vector<pid_t> followedProcesses_;  // main thread only
  std::set<pid_t> containerProcesses_;    // main thread only
  std::map<std::string, std::vector<std::pair<double, double>>> titleEdges_;  // main thread only
};

}  // namespace sim
