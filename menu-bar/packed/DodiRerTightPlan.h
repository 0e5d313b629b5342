#pragma once

#include "platform/Geometry.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The packed cover's geometry: where each icon of the bar is drawn when the icons are packed
// closer together. Pure functions; rectangles are global points, x to the right, y down.
namespace DodiRerTightPlan {

// One icon to be packed; the faint margins are the blank edges inside `box` before its ink.
struct Item {
  std::string id;
  platform::Rect box;
  double faintLeft = 0;
  double faintRight = 0;
  std::optional<std::string> key;
  friend bool operator==(const Item&, const Item&) = default;
};

// Where one icon is copied from (its rectangle on the real bar) and drawn to on the cover,
// both in global points.
struct Placement {
  std::string id;
  platform::Rect source;
  platform::Rect dest;
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct Plan {
  std::vector<Placement> placements;  // left to right by source.minX
  double spanBeforePt = 0;
  double spanAfterPt = 0;
  double worstOffsetPt = 0;
  friend bool operator==(const Plan&, const Plan&) = default;
};

// What a plan looked like, by stable key, so the next plan can repeat it.
struct Spacing {
  struct Neighbour {
    std::string key;
    double gapPt = 0;
    friend bool operator==(const Neighbour&, const Neighbour&) = default;
  };
  std::map<std::string, double> widths;
  std::map<std::string, Neighbour> rightOf;
  friend bool operator==(const Spacing&, const Spacing&) = default;
};

// An inclusive range of pixel columns.
struct Columns {
  int first = 0;
  int last = 0;
  friend bool operator==(const Columns&, const Columns&) = default;
};

struct Realigned {
  std::vector<Placement> placements;
  std::vector<std::string> moved;
  std::vector<std::string> resized;
  friend bool operator==(const Realigned&, const Realigned&) = default;
};

double inkWidth(const Item& item);

// Closes the gaps towards the rightmost icon; none for no items.
std::optional<Plan> plan(const std::vector<Item>& items, double capPt, double quantumPt,
                         const std::optional<Spacing>& reference);
Spacing spacing(const Plan& plan, const std::vector<Item>& items);
// The id of the drawn icon nearest to x, placements ordered by dest.
std::optional<std::string> hit(double x, const std::vector<Placement>& placements);
std::vector<Placement> barTall(const std::vector<Placement>& placements, double barMinY, double barHeight);
// Per placement, the whole-pixel shift that fits its ink on a fresh photograph.
std::vector<std::optional<int>> fitShifts(const std::vector<Placement>& placements, const std::vector<bool>& inkColumns,
                                          double originX, double scale, double maxShiftPt);
std::optional<std::vector<Columns>> splitAtWidestGaps(const std::vector<bool>& inkColumns, Columns range, int into,
                                                      int minGapPx);
// Accounts for every icon on a fresh photograph, or none.
std::optional<Realigned> realigned(const std::vector<Placement>& placements, const std::vector<bool>& inkColumns,
                                   double originX, double scale, double maxShiftPt,
                                   const std::optional<std::set<std::string>>& changed);

}  // namespace DodiRerTightPlan
