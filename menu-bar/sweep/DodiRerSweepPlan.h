#pragma once

#include <optional>
#include <string>
#include <vector>

// The pure steps of seating the sweep spacer against the program's own icons. A placement is
// a distance from the screen's right edge: larger moves the spacer left.
namespace DodiRerSweepPlan {

struct Step {
  enum class Kind { tryAt, fits, refused, againstArrow, rename };
  Kind kind = Kind::refused;
  double placement = 0;  // tryAt, fits, againstArrow
  std::string reason;    // refused

  static Step tryAt(double placement) { return Step{Kind::tryAt, placement, {}}; }
  static Step fits(double placement) { return Step{Kind::fits, placement, {}}; }
  static Step refused(std::string reason) { return Step{Kind::refused, 0, std::move(reason)}; }
  static Step againstArrow(double placement) { return Step{Kind::againstArrow, placement, {}}; }
  static Step rename() { return Step{Kind::rename, 0, {}}; }
  friend bool operator==(const Step&, const Step&) = default;
};

// The first placement of a seating series; `stored` is [target then, placement then].
double start(std::optional<double> lastGood, const std::optional<std::vector<double>>& stored, double ownMinX);

// The step after one landing. `history` holds the landings of this run before this one;
// `leftOf`/`rightOf` are the bounds found before it.
Step next(double placement, std::optional<double> landedMaxX, double targetX, const std::vector<double>& history,
          int attempts, bool canRename, const std::vector<double>& ownSlots, std::optional<double> leftOf,
          std::optional<double> rightOf);

// The far spacers' lengths, far spacer 0 first; with a cap, zeroed from the first on until
// the total fits under it.
std::vector<double> farLengths(std::optional<double> cap);
// Eleven placements just left of the sweep spacer, far spacer 0 nearest to it.
std::vector<double> farPlacements(double sweepPlacement);
// Two bar readings that agree to half a point in every number.
bool settled(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace DodiRerSweepPlan
