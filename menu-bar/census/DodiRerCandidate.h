#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One of another application's menu-bar items as read through Accessibility.
struct DodiRerCandidate {
  std::optional<std::string> identifier;  // "AXIdentifier"
  std::optional<std::string> detail;      // "AXDescription", or "AXTitle" when that is empty
  double minX = 0;                        // left edge, global points
  std::vector<std::string> actions;

  // Pressing or showing its menu opens it.
  bool isOpenable() const;
  friend bool operator==(const DodiRerCandidate&, const DodiRerCandidate&) = default;
};

// Which candidate was meant, and the rule that said so: "identifier", "detail", "position",
// "only openable item" or "first pressable".
struct DodiRerPick {
  std::size_t index = 0;
  std::string how;
  friend bool operator==(const DodiRerPick&, const DodiRerPick&) = default;
};

// Finds a remembered item among an application's current items (in its extras bar's order).
// The rules run in a fixed order and the first that yields a candidate decides; none when no
// rule applies.
[[nodiscard]] std::optional<DodiRerPick> pickDodiRerCandidate(const std::optional<std::string>& identifier,
                                                              const std::optional<std::string>& detail,
                                                              std::optional<double> recordedMinX,
                                                              const std::vector<DodiRerCandidate>& candidates,
                                                              bool mac27, bool ownerHasOtherIcons);
