#pragma once

#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "menu-bar/packed/TightCoverInputs.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Pure rules of the cover's work while our icons sit on another display's bar: the patch's
// height and foot fade, and whether two photographs of a full-screen bar agree.
namespace DodiRerAwayLogic {

// The height a patch or full-screen picture draws on a bar of `barHeightPt`: the notched bars of
// 33 and 39 pt show 25 and 29 pt; any other height is kept.
[[nodiscard]] double drawnHeightPt(double barHeightPt);

// The fade at the foot of a patch `patchHeightPt` tall on a bar `barHeightPt` tall at `scale`
// pixels per point; none when the patch is shorter than the bar, or the fade would not fit.
[[nodiscard]] std::optional<DodiRerGlyphBoxes::FootFade> patchFootFade(double patchHeightPt,
                                                                      std::optional<double> barHeightPt, double scale);

// Two ink counts of consecutive photos agree: both at least 40 and apart by at most 1 % of the
// larger. A first photo (no earlier count) never agrees.
[[nodiscard]] bool inksStable(std::optional<long long> previousInk, long long ink);

// A whole number of pixels from points, halves away from zero; none when not a sane integer.
[[nodiscard]] std::optional<int> wholePixels(double value);

// 64-bit FNV-1a over the bytes.
[[nodiscard]] std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 0xcbf29ce484222325ULL);

// After a redrawn icon changed width: every item but `id` whose right edge lies at most 0.5 pt
// right of `leftOf` moves by `shiftPt`, and so do the system chevron and the unlisted boxes under
// the same test. Every item's remembered key is dropped, since the frames no longer are the bar's.
void shiftLeftOf(TightCoverInputs& inputs, std::vector<DodiRerGlyphBoxes::Box>& unlisted, const std::string& id,
                 double leftOf, double shiftPt);

// The placements with their source and destination moved `dx` points right.
[[nodiscard]] std::vector<DodiRerTightPlan::Placement> movedRight(const std::vector<DodiRerTightPlan::Placement>& placements,
                                                                 double dx);

}  // namespace DodiRerAwayLogic
