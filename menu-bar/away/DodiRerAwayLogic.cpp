/*
 * Works out patch heights and fades, compares ink counts, hashes bytes and shifts icon layouts,
 * using only the values passed in. No state is kept between calls, so a caller comparing
 * photographs holds the previous count itself. shiftLeftOf edits its caller's data in place, while
 * movedRight leaves its input alone and returns a copy.
 */
#include "menu-bar/away/DodiRerAwayLogic.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace DodiRerAwayLogic {

namespace {
constexpr long long kLeastInk = 40;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
}  // namespace

double drawnHeightPt(double barHeightPt) {
  if (std::abs(barHeightPt - 33) <= 0.5) return 25;
  if (std::abs(barHeightPt - 39) <= 0.5) return 29;
  return barHeightPt;
}

std::optional<int> wholePixels(double value) {
  // Checked before the cast, since infinities, NaN and values beyond int have no valid result
  // there.
  if (!std::isfinite(value) || std::abs(value) >= static_cast<double>(INT_MAX)) return std::nullopt;
  return static_cast<int>(std::lround(value));
}

std::optional<DodiRerGlyphBoxes::FootFade> patchFootFade(double patchHeightPt, std::optional<double> barHeightPt,
                                                        double scale) {
  // Written as a negated comparison so that a NaN height also yields no fade.
  if (!barHeightPt || !(patchHeightPt >= *barHeightPt)) return std::nullopt;
  const auto barRows = wholePixels(scale * *barHeightPt);
  const auto startRow = wholePixels((*barHeightPt * 0.5 + 11) * scale);
  if (!barRows || !startRow) return std::nullopt;
  const int start = std::max(*startRow, 0);
  // At least two rows must remain: 33 pt at scale 2 fades from row 55 to 66, while 22 pt at scale
  // 1 would start at row 22 of 22 and gets none.
  if (*barRows - 2 < start) return std::nullopt;
  return DodiRerGlyphBoxes::FootFade{start, *barRows, scale};
}

bool inksStable(std::optional<long long> previousInk, long long ink) {
  if (!previousInk || *previousInk < kLeastInk || ink < kLeastInk) return false;
  const long long larger = std::max(*previousInk, ink);
  const long long apart = *previousInk > ink ? *previousInk - ink : ink - *previousInk;
  // As a division, so that huge counts cannot overflow the product.
  return apart == 0 || larger / apart >= 100;
}

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  // Passing an earlier result as `hash` continues it over further bytes.
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= kFnvPrime;
  }
  return hash;
}

void shiftLeftOf(TightCoverInputs& inputs, std::vector<DodiRerGlyphBoxes::Box>& unlisted, const std::string& id,
                 double leftOf, double shiftPt) {
  const auto leftOfIt = [leftOf](const platform::Rect& frame) { return frame.maxX() <= leftOf + 0.5; };
  for (auto& item : inputs.items) {
    item.key.reset();
    if (item.id != id && leftOfIt(item.frame)) item.frame = item.frame.offsetBy(shiftPt, 0);
  }
  if (inputs.appleArrow && leftOfIt(*inputs.appleArrow)) *inputs.appleArrow = inputs.appleArrow->offsetBy(shiftPt, 0);
  for (auto& box : unlisted) {
    if (leftOfIt(box.rect)) box.rect = box.rect.offsetBy(shiftPt, 0);
  }
}

std::vector<DodiRerTightPlan::Placement> movedRight(const std::vector<DodiRerTightPlan::Placement>& placements,
                                                   double dx) {
  auto moved = placements;
  for (auto& each : moved) {
    each.source = each.source.offsetBy(dx, 0);
    each.dest = each.dest.offsetBy(dx, 0);
  }
  return moved;
}

}  // namespace DodiRerAwayLogic
