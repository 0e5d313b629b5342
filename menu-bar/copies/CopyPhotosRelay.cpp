// A copy's icons moved onto the row its own display draws them in, from the rows remembered per
// display, so that the copy's icons sit where that bar's real icons would.

#include "menu-bar/copies/CopyPhotos.h"

#include "menu-bar/copies/DodiRerRelayLogic.h"
#include "menu-bar/copies/GlyphRowMemory.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kPackedRowByScreenKey = "Tarnfold.packedRowByScreen";
constexpr const char* kPackedRowOwnScreensKey = "Tarnfold.packedRowOwnScreens";
constexpr const char* kShownRowKey = "Tarnfold.shownRowByScreenAndCount";
constexpr const char* kExcessKey = "Tarnfold.packedRowExcess";

// Hands back a copy of the entry, so the result doesn't depend on the local dictionary. A missing
// dictionary, a missing entry and an entry that isn't an array all give nothing.
std::optional<platform::ValueArray> storedRow(const platform::Defaults& defaults, const char* key,
                                              const std::string& entry) {
  const auto rows = defaults.dictionary(key);
  if (!rows) return std::nullopt;
  const auto found = rows->find(entry);
  if (found == rows->end()) return std::nullopt;
  const auto* row = found->second.as<platform::ValueArray>();
  return row ? std::optional(*row) : std::nullopt;
}

}  // namespace

// Picks a remembered row, has DodiRerRelayLogic plan the moves, then builds a new picture from
// them; the one passed in stays unchanged. Nothing comes back without a picture, icons or a usable
// row, or when the plan is not a move.
std::optional<CopyPhotos::Relaid> CopyPhotos::relaidOntoOwnRow(
    const platform::ImageRef& picture, const platform::Rect& placed, double layoutMaxX,
    const std::vector<DodiRerTightPlan::Placement>& drawn, const platform::Screen& onto, bool quiet,
    double widenUpToPt) {
  if (!picture || picture->isEmpty()) return std::nullopt;
  platform::Defaults& defaults = platform::Defaults::standard();
  const std::string& name = onto.name;
  const std::size_t n = drawn.size();

  const auto own = defaults.array(kPackedRowOwnScreensKey).value_or(platform::ValueArray{});
  const bool ownRow =
      std::ranges::any_of(own, [&](const platform::Value& each) { return each.stringValue() == name; });
  std::optional<platform::ValueArray> remembered;
  // The row kept for this exact icon count is tried first: five icons on a display named A look up
  // "A#5", then plain "A". A display in the own-rows list goes straight to "A".
  if (!ownRow) remembered = storedRow(defaults, kShownRowKey, name + "#" + std::to_string(n));
  if (!remembered) remembered = storedRow(defaults, kPackedRowByScreenKey, name);
  if (!remembered) return std::nullopt;
  const auto row = DodiRerRelayLogic::row(*remembered);
  if (n == 0 || !row || row->empty()) return std::nullopt;

  std::vector<DodiRerTightPlan::Placement> sorted = drawn;
  // Orders the icons left to right in a copy; icons with equal left edges keep the order they were
  // drawn in.
  std::ranges::stable_sort(sorted, {}, [](const DodiRerTightPlan::Placement& each) { return each.dest.minX(); });
  // The excess belongs to a pair of displays, this one and the one the packed picture was laid out
  // for, with "?" standing in when nothing is packed.
  const std::string excessKey = name + "|" + (needs_.packed ? needs_.packed->inputs.screen.name : std::string("?"));
  platform::ValueDictionary excesses = defaults.dictionary(kExcessKey).value_or(platform::ValueDictionary{});
  std::optional<double> stored;
  if (const auto found = excesses.find(excessKey); found != excesses.end()) stored = found->second.doubleValue();

  DodiRerRelayLogic::Inputs inputs;
  for (const auto& each : sorted) inputs.icons.push_back({each.id, each.dest.minX(), each.dest.maxX()});
  inputs.row = *row;
  inputs.storedExcess = stored;
  inputs.displayMaxX = onto.frame.maxX();
  inputs.placed = placed;
  inputs.layoutMaxX = layoutMaxX;
  inputs.pictureWidth = picture->width();
  inputs.widenUpToPt = widenUpToPt;
  const auto plan = DodiRerRelayLogic::plan(inputs);
  // Stored before the plan's kind is looked at, so a refused plan still leaves its excess for the
  // next call. The whole dictionary is written back, which keeps the other pairs' values.
  if (plan.excessToStore) {
    excesses[excessKey] = *plan.excessToStore;
    defaults.set(kExcessKey, excesses);
  }
  if (plan.kind == DodiRerRelayLogic::Plan::Kind::refused) needs_.glyphRows.relayNote(onto, plan.note, quiet);
  if (plan.kind != DodiRerRelayLogic::Plan::Kind::moved) return std::nullopt;

  const std::size_t bytes = picture->bytesPerRow() * static_cast<std::size_t>(picture->height());
  const std::vector<std::uint8_t> pixels(picture->data(), picture->data() + bytes);
  const auto moved = DodiRerRelayLogic::relaid(pixels, picture->width(), picture->height(), plan);
  if (!moved) return std::nullopt;
  // The new picture keeps the old one's colour space, so its bytes mean the same colours; sRGB
  // fills in when there is none.
  const platform::ColorSpace space =
      picture->colorSpace() == platform::ColorSpace::none ? platform::ColorSpace::sRGB : picture->colorSpace();
  auto image = platform::Image::make(plan.newWidth, picture->height(), picture->scale(), space);
  std::copy(moved->begin(), moved->end(), image->mutableData());
  needs_.glyphRows.relayNote(onto, plan.note, quiet);
  Relaid result{std::move(image), plan.widenedPt, {}};
  // The spans come from the moves, not from `drawn`, so they match where the icons now sit.
  for (const auto& move : plan.moves) result.glyphs.push_back({move.id, move.minX, move.maxX});
  return result;
}
