/*
 * Declares the value types and decisions used to judge where the program's icons stand and where
 * they should go. Positions come in as plain numbers and answers go out as ids, an x or a Step, so
 * nothing here moves an icon. A caller keeps one Search for an icon, reports after each try where
 * it landed, and acts on the Step it gets back until that is landed or refused.
 */
#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Decisions for keeping the program's own status items together and in the learned order.
// x values are screen points; a placement is a distance from the bar's right end.
namespace OwnIconRehomePlan {

struct Icon {
  std::string id;
  double minX = 0;
  double maxX = 0;
  friend bool operator==(const Icon&, const Icon&) = default;
};

// The span of the system's overflow arrow.
struct Span {
  // Compared with icon spans, so it has to use the same screen points.
  double minX = 0;
  double maxX = 0;
};

// Only the field that belongs to the kind carries a value, which the three makers see to. A Step
// built without them is a refusal without a reason.
struct Step {
  enum class Kind { tryAt, landed, refused };
  Kind kind = Kind::refused;
  double placement = 0;  // tryAt
  std::string reason;    // refused

  static Step tryAt(double placement) { return Step{Kind::tryAt, placement, {}}; }
  static Step landed() { return Step{Kind::landed, 0, {}}; }
  static Step refused(std::string reason) { return Step{Kind::refused, 0, std::move(reason)}; }
  friend bool operator==(const Step&, const Step&) = default;
};

// The placement search for one icon.
struct Search {
  // The smallest placement known to land too far left.
  std::optional<double> leftOf;
  // The largest placement known to land too far right.
  std::optional<double> rightOf;
  int attempts = 0;
  // Counts misses while only one bound is known, and sets how far the next step goes.
  int sameSideMisses = 0;

  Step next(double placement, std::optional<double> landedMaxX, bool inPile, double targetX);
};

// The anchor is the rightmost shared icon and stays; the others are listed from right to left.
struct Misordered {
  std::string anchor;
  std::vector<std::string> moving;
  friend bool operator==(const Misordered&, const Misordered&) = default;
};

struct Anchor {
  std::string id;
  double minX = 0;
};

struct BarItem {
  double minX = 0;
  double maxX = 0;
  // Applets never count as another application's item, yet they can supply the target x.
  bool isApplet = false;
};

std::set<std::string> stacked(const std::vector<Icon>& icons, std::optional<Span> chevron);
std::set<std::string> onArrow(const std::vector<Icon>& icons, std::optional<Span> chevron);
std::set<std::string> split(const std::vector<Icon>& icons, const std::set<std::string>& stacked);
std::set<std::string> split(const std::vector<Icon>& icons, const std::set<std::string>& stacked,
                            const std::vector<std::string>& layout);
bool hasForeignBetween(const std::string& first, const std::string& second, const std::vector<std::string>& layout);
std::optional<Misordered> misordered(const std::vector<std::string>& showing, const std::vector<std::string>& remembered);
std::vector<std::string> queue(const std::vector<std::string>& ids, const std::vector<std::string>& remembered,
                               const std::unordered_map<std::string, double>& onScreenMinX, const std::string& control);
// Gives the leftmost usable anchor's left edge.
std::optional<double> unknownIconTarget(const std::string& id, const std::vector<Anchor>& anchors,
                                        const std::string& control);
std::optional<double> firstArrangeTarget(double ownMinX, const std::vector<BarItem>& items);
bool iconsWantArrange(double ownMinX, const std::vector<BarItem>& items, const std::vector<std::string>& layout,
                      const std::vector<std::string>& listed);
std::vector<std::string> learned(const std::vector<std::string>& read, const std::vector<std::string>& remembered,
                                 const std::set<std::string>& onBar);

}  // namespace OwnIconRehomePlan
