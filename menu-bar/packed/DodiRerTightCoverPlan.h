#pragma once

#include "menu-bar/packed/DodiRerTightPlan.h"
#include "platform/Geometry.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

// The packed cover's layout on one bar: which icons are covered, which are drawn packed and
// where, which stay live beside the cover, and the stretch the cover occupies.
namespace DodiRerTightCoverPlan {

struct Item {
  std::string id;
  platform::Rect box;
  bool isOwn = false;
  double faintLeft = 0;
  double faintRight = 0;
  std::optional<std::string> key;
  friend bool operator==(const Item&, const Item&) = default;
};

struct Layout {
  std::vector<std::string> hidden;
  DodiRerTightPlan::Plan plan;
  std::vector<DodiRerTightPlan::Placement> drawn;
  std::vector<std::string> live;
  double coverMinX = 0;
  double coverMaxX = 0;
  friend bool operator==(const Layout&, const Layout&) = default;
};

// Why no layout is made.
struct Gap {
  enum class Kind { tooNarrow, noOwnIcons, nothingToDo };
  Kind kind = Kind::nothingToDo;
  double width = 0;  // tooNarrow only

  static Gap tooNarrow(double width) { return Gap{Kind::tooNarrow, width}; }
  static Gap noOwnIcons() { return Gap{Kind::noOwnIcons, 0}; }
  static Gap nothingToDo() { return Gap{Kind::nothingToDo, 0}; }
  friend bool operator==(const Gap&, const Gap&) = default;
};

[[nodiscard]] std::expected<Layout, Gap> layout(const std::vector<Item>& items, double regionMinX, double capPt,
                                                double quantumPt, double minimumWidth,
                                                const std::optional<DodiRerTightPlan::Spacing>& references);

}  // namespace DodiRerTightCoverPlan
