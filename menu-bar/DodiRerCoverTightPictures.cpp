// The packed cover's pictures: the packed row remembered per screen, and the variant a screen's
// bar wants (the bright one where no variant was made).

#include "menu-bar/DodiRerCoverController.h"

#include "menu-bar/DodiRerActiveBar.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kPackedRowByScreenKey = "Tarnfold.packedRowByScreen";
constexpr const char* kPackedRowOwnScreensKey = "Tarnfold.packedRowOwnScreens";

// To the nearest half point; the row is compared as stored, so it must not jitter.
double halfPoint(double value) { return std::round(value * 2) / 2; }

// The system draws a bar dimmed when the active bar is on another display.
bool barDimmed(const platform::Screen& screen) {
  if (platform::Screens::all().size() < 2 || !screen.number) return false;
  const auto active = DodiRerActiveBar::displayID();
  return active && *active != *screen.number;
}

const platform::ImageRef& firstOf(const platform::ImageRef& preferred, const platform::ImageRef& next,
                                  const platform::ImageRef& base) {
  if (preferred) return preferred;
  if (next) return next;
  return base;
}

}  // namespace

void DodiRerCoverController::rememberPackedRow(const std::vector<DodiRerTightPlan::Placement>& drawn,
                                               const platform::Screen& screen, bool ownPlan) {
  if (drawn.empty()) return;
  platform::Defaults& defaults = platform::Defaults::standard();
  if (ownPlan) {
    platform::ValueArray own = defaults.array(kPackedRowOwnScreensKey).value_or(platform::ValueArray{});
    const bool listed = std::ranges::any_of(
        own, [&](const platform::Value& name) { return name.stringValue() == screen.name; });
    if (!listed) {
      own.emplace_back(screen.name);
      defaults.set(kPackedRowOwnScreensKey, own);
    }
  }
  std::vector<DodiRerTightPlan::Placement> sorted = drawn;
  std::ranges::stable_sort(sorted, {}, [](const DodiRerTightPlan::Placement& each) { return each.dest.minX(); });
  platform::ValueArray row;
  for (const auto& placement : sorted) {
    row.emplace_back(platform::ValueArray{halfPoint(screen.frame.maxX() - placement.dest.midX()),
                                          halfPoint(placement.dest.width())});
  }
  platform::ValueDictionary rows = defaults.dictionary(kPackedRowByScreenKey).value_or(platform::ValueDictionary{});
  const auto stored = rows.find(screen.name);
  if (stored != rows.end() && stored->second == platform::Value(row)) return;
  rows[screen.name] = row;
  defaults.set(kPackedRowByScreenKey, rows);
}

platform::ImageRef DodiRerCoverController::barPicture(const platform::ImageRef& bright,
                                                      const platform::Screen& on) const {
  const platform::ImageRef& base = tightShownBright ? tightShownBright : bright;
  const bool revealed = desktopRevealed;
  if (barDimmed(on)) {
    return revealed ? firstOf(tightShownDimRevealed, tightDimRevealed, base) : firstOf(tightShownDim, tightDim, base);
  }
  return revealed ? firstOf(tightShownRevealed, tightRevealed, base) : base;
}
