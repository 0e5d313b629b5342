// The packed cover's second phase: the packed row, unclaimed ink, the composed picture and
// the band the cover shows.

#include "menu-bar/packed/PackedCover.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/DodiRerTightCompose.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "menu-bar/packed/TightRepaintLogic.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Box = DodiRerGlyphBoxes::Box;
using TightPlanLogic::number;

constexpr double kMinimumCoverWidthPt = 24;
constexpr double kUnlistedMergeGapPt = 3;
constexpr double kUnlistedMinWidthPt = 4;
// Fewer stray columns than this are anti-aliasing crumbs, not an icon we would wipe out.
constexpr int kRefusedUnclaimedColumns = 4;
// Ink this far left of our own icons still counts: a glyph's soft edge reaches that far.
constexpr double kOwnInkSlackPt = 2;
// Caps only the positions listed in the refusal line; the full column count is still logged beside
// them.
constexpr std::size_t kLoggedColumnPositions = 8;

using PrintedPayload::joined;

// "(x, y, width, height)", as the log has always written rectangles.
std::string rectText(const platform::Rect& rect) {
  return "(" + number(rect.minX()) + ", " + number(rect.minY()) + ", " + number(rect.width()) + ", " +
         number(rect.height()) + ")";
}

// "id left..right", joined with ", ".
std::string boxesText(const std::vector<Box>& boxes) {
  std::vector<std::string> parts;
  for (const auto& box : boxes)
    parts.push_back(box.id + " " + number(box.rect.minX()) + ".." + number(box.rect.maxX()));
  return joined(parts, ", ");
}

std::string sizeText(const platform::ImageRef& image) {
  return image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) : "0x0";
}

// A screen without a display ID counts as not built in, so it is planned without a spacing
// reference, and noteTightSpacing lets it write the reference.
bool isBuiltInDisplay(std::optional<cover::DisplayID> id) { return id && platform::Screens::isBuiltin(*id); }

// The first item of a repeated id names its key.
std::map<std::string, std::optional<std::string>> keysByID(const TightCoverInputs& inputs) {
  std::map<std::string, std::optional<std::string>> keys;
  for (const auto& item : inputs.items) keys.emplace(item.id, item.key);
  return keys;
}

// An icon without a faint-edge reading gets the default value, so callers need no separate case
// for it.
DodiRerGlyphBoxes::FaintEdge faintEdgeOf(const TightInkReading& ink, const std::string& id) {
  const auto found = ink.faintEdges.find(id);
  return found == ink.faintEdges.end() ? DodiRerGlyphBoxes::FaintEdge{} : found->second;
}

// An unknown id and a listed item without a key both answer nullopt. Boxes adopted from the photo
// can therefore go through the same planning code as listed items.
std::optional<std::string> keyOf(const std::map<std::string, std::optional<std::string>>& keys, const std::string& id) {
  const auto found = keys.find(id);
  return found == keys.end() ? std::nullopt : found->second;
}

// Left edges, in points, of the glyph picture's columns inside the cover that hold ink
// (alpha above 1) no claimed box accounts for. Claimed columns reach one pixel past each
// box on both sides, so a box's own anti-aliased fringe is never counted.
std::vector<double> unclaimedColumns(const TightInkReading& ink, const platform::Rect& region, double scale,
                                     const DodiRerTightCoverPlan::Layout& layout, double ownInkMinX,
                                     const std::vector<Box>& claimed, const std::vector<Box>& extra) {
  // An empty answer means "nothing unclaimed" to packTight, and an unusable reading gives that
  // same answer: no size, a scale that is zero, negative or NaN, or fewer bytes than width *
  // height * 4. The pixel loop below relies on that length check, because it walks the buffer
  // without further bounds tests.
  std::vector<double> columns;
  const int width = ink.widthPx;
  const int height = ink.heightPx;
  if (width <= 0 || height <= 0 || !(scale > 0)) return columns;
  if (ink.glyphBytes.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return columns;

  const double originX = region.minX();
  // Rectangles come from measurements of the bar: clamp before turning them into columns.
  const auto column = [&](double value) {
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0
    // and huge values stop at a billion either way before the cast.
    if (std::isnan(value)) return 0LL;
    return static_cast<long long>(std::clamp(value, -1e9, 1e9));
  };
  // Columns count from the region's left edge. With the region at 1000, scale 2, the cover from
  // 1100 and our own ink from 1110, the scan begins at the larger of 1100 and 1108, which is
  // column 216. A cover ending at 1200 stops it before column 400, or earlier if the picture is
  // narrower. Clamping to 0 and to the width keeps every index inside a row.
  const long long start =
      std::max(0LL, column(std::floor((std::max(layout.coverMinX, ownInkMinX - kOwnInkSlackPt) - originX) * scale)));
  const long long end = std::min<long long>(width, column(std::ceil((layout.coverMaxX - originX) * scale)));
  if (start >= end) return columns;

  // One flag per scanned column, indexed from `start` rather than from the picture's edge; marking
  // and reading must both subtract `start`.
  std::vector<bool> marked(static_cast<std::size_t>(end - start), false);
  const auto mark = [&](const Box& box) {
    // With the region at 1000 and scale 2, a box from 1120 to 1130 covers columns 240 to 259, and
    // the extra pixel on each side marks 239 to 260. Limiting to the scanned range keeps the index
    // valid, and a box wholly outside it leaves `from` at or past `to`, so nothing is marked.
    const long long from = std::max(start, column(std::floor((box.rect.minX() - originX) * scale)) - 1);
    const long long to = std::min(end, column(std::ceil((box.rect.maxX() - originX) * scale)) + 1);
    for (long long c = from; c < to; ++c) marked[static_cast<std::size_t>(c - start)] = true;
  };
  for (const auto& box : claimed) mark(box);
  for (const auto& box : extra) mark(box);

  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (long long c = start; c < end; ++c) {
    if (marked[static_cast<std::size_t>(c - start)]) continue;
    // Alpha is the fourth byte of each pixel, and adding the stride moves one row down, so this
    // pointer walks a single column from top to bottom.
    const std::uint8_t* alpha = ink.glyphBytes.data() + static_cast<std::size_t>(c) * 4 + 3;
    for (int row = 0; row < height; ++row, alpha += stride) {
      if (*alpha > 1) {
        // Converts back to points: column 216 at scale 2 in a region starting at 1000 is reported
        // as 1108. Stopping at the first inked pixel reports a column once, so the size of the
        // result is a column count that can be held against the threshold.
        columns.push_back(static_cast<double>(c) / scale + originX);
        break;
      }
    }
  }
  return columns;
}

}  // namespace

// Plans a row from the kept boxes, proves that no icon or stray ink would be lost, then composes
// the picture and cuts the visible band from it. Each check returns a gap instead of a partial
// result. The region and bar height in `state` must be set beforehand; the only field written here
// is `unlisted`, and the layout and pictures go back to the caller in the TightPacking.
std::expected<TightPacking, TightCoverGap> PackedCover::packTight(const DodiRerCaptureSet& set, TightState& state,
                                                                  const TightInkReading& ink, bool adoptUnlisted) {
  const auto refuse = [this](const std::string& text) { DodiRerDiag::line("REFUSED " + diagReason_ + ": " + text); };
  const TightCoverInputs& inputs = state.inputs;
  const double scale = set.scale;

  // 1-2. Keys and whether this bar may follow another display's spacing.
  const auto keys = keysByID(inputs);
  const bool builtIn = isBuiltInDisplay(needs_.displayID(inputs.screen));

  // 3-4. The packed row for a list of boxes.
  const auto plan = [&](const std::vector<Box>& boxes) {
    std::vector<DodiRerTightCoverPlan::Item> items;
    items.reserve(boxes.size());
    for (const auto& box : boxes) {
      const auto faint = faintEdgeOf(ink, box.id);
      items.push_back({box.id, box.rect, ink.ownIDs.contains(box.id), faint.left, faint.right, keyOf(keys, box.id)});
    }
    const std::optional<DodiRerTightPlan::Spacing> none;
    // `1 / scale` is one pixel in points, 0.5 at scale 2. Only the built-in display is handed the
    // remembered spacing, and until another display has been noted that reference is empty, so the
    // built-in row is then planned like any other.
    return DodiRerTightCoverPlan::layout(items, inputs.regionMinX, inputs.capPt, 1 / scale, kMinimumCoverWidthPt,
                                         builtIn ? spacingReference() : none);
  };

  auto first = plan(ink.keptBoxes);
  if (!first) {
    refuse("plan " + printedPlanGap(first.error()));
    return std::unexpected(TightCoverGap::plan(first.error()));
  }

  // 5. Every one of our own icons must have been found, or the row would pack without it.
  std::set<std::string> keptIDs;
  for (const auto& box : ink.keptBoxes) keptIDs.insert(box.id);
  std::vector<std::string> ownWithoutInk;
  // One missing icon is enough to refuse: with our own frames A and B but a kept box for A alone,
  // the log names B. The gap is reported as noOwnIcons, the plan gap that PackedHide treats as
  // transient and tries again.
  for (const auto& frame : ink.itemFrames) {
    if (ink.ownIDs.contains(frame.id) && !keptIDs.contains(frame.id)) ownWithoutInk.push_back(frame.id);
  }
  if (!ownWithoutInk.empty()) {
    refuse("plan noOwnIcons - no ink at our own icons' frames: " + joined(ownWithoutInk, ", "));
    return std::unexpected(TightCoverGap::plan(DodiRerTightCoverPlan::Gap::noOwnIcons()));
  }

  // 6-7. Where our own ink begins, and every box whose ink is accounted for.
  std::optional<double> ownInkMinX;
  for (const auto& box : ink.keptBoxes) {
    if (ink.ownIDs.contains(box.id) && (!ownInkMinX || box.rect.minX() < *ownInkMinX)) ownInkMinX = box.rect.minX();
  }
  // Claims start from `inkBoxes`, not from the `keptBoxes` the row is planned with, so a box that
  // was read but not kept still accounts for its ink. Highlights and the system's arrow are added
  // because they too leave ink that belongs to no icon in the row.
  std::vector<Box> claimed = ink.inkBoxes;
  claimed.insert(claimed.end(), ink.highlightBoxes.begin(), ink.highlightBoxes.end());
  if (inputs.appleArrow) claimed.push_back(Box{"arrow", *inputs.appleArrow});

  // 8. Ink nobody claims would vanish under the packed row: refuse, or adopt it as icons.
  DodiRerTightCoverPlan::Layout layout = std::move(*first);
  // If no kept box is ours, the cover's own left edge takes the place of our ink's edge, and the
  // scan starts at the cover.
  const double ownEdge = ownInkMinX.value_or(layout.coverMinX);
  std::vector<double> columns = unclaimedColumns(ink, state.region, scale, layout, ownEdge, claimed, {});
  std::vector<Box> unlisted;
  // Three stray columns pass and four do not. Adoption has to succeed at each stage: boxes found
  // in the photo, a plan that accepts them beside the kept ones, and a fresh scan below the limit.
  // If one stage fails, the first layout and its columns stay in place and the refusal further
  // down reports those.
  if (static_cast<int>(columns.size()) >= kRefusedUnclaimedColumns && adoptUnlisted) {
    auto found = DodiRerGlyphBoxes::unlistedInkBoxes(ink.photo(state.region.origin, scale), columns,
                                                     kUnlistedMergeGapPt, kUnlistedMinWidthPt);
    if (!found.empty()) {
      std::vector<Box> boxes = ink.keptBoxes;
      boxes.insert(boxes.end(), found.begin(), found.end());
      if (auto second = plan(boxes)) {
        // The scan is repeated because the second plan may cover a different stretch of the bar
        // and so expose other ink; the adopted boxes now count as claimed.
        auto again = unclaimedColumns(ink, state.region, scale, *second, ownEdge, claimed, found);
        if (static_cast<int>(again.size()) < kRefusedUnclaimedColumns) {
          DodiRerDiag::line("UNLISTED icons packed from the photo: " + boxesText(found));
          // Layout, columns and adopted boxes are replaced together, so that what follows
          // describes one and the same plan.
          layout = std::move(*second);
          columns = std::move(again);
          unlisted = std::move(found);
        }
      }
    }
  }
  // Set before the refusal below, so a refused attempt also replaces what an earlier one left
  // here; it is empty unless adoption was accepted.
  state.unlisted = unlisted;
  if (static_cast<int>(columns.size()) >= kRefusedUnclaimedColumns) {
    std::vector<std::string> positions;
    for (std::size_t i = 0; i < columns.size() && i < kLoggedColumnPositions; ++i)
      positions.push_back(number(columns[i]));
    refuse("unclaimed ink, " + std::to_string(columns.size()) + " columns at " + joined(positions, " ") + " (cover " +
           number(layout.coverMinX) + ".." + number(layout.coverMaxX) + ") boxes " + boxesText(ink.inkBoxes));
    return std::unexpected(TightCoverGap::unclaimedInk(static_cast<int>(columns.size())));
  }

  // 9. The packed picture.
  auto composed = DodiRerTightCompose::image(set.background, set.glyphs, state.region, scale, layout.drawn);
  // A failed composition logs the region, picture sizes, placements and boxes, because the gap
  // text alone does not show which rectangle was at odds with the capture.
  if (!composed) {
    const std::string gapText = DodiRerTightCompose::text(composed.error());
    refuse("compose " + gapText);
    DodiRerDiag::line("COMPOSE region " + rectText(state.region) + " scale " + number(scale) + " glyphs " +
                      sizeText(set.glyphs) + " background " + sizeText(set.background) + " barH " +
                      number(state.barHeightPt));
    for (const auto& placement : layout.drawn) {
      DodiRerDiag::line("    " + placement.id + "  source " + rectText(placement.source) + "  dest " +
                        rectText(placement.dest));
    }
    std::vector<std::string> inputIDs;
    for (const auto& item : inputs.items) inputIDs.push_back(item.id);
    const std::vector<std::string> ownSorted(ink.ownIDs.begin(), ink.ownIDs.end());
    DodiRerDiag::line("COMPOSE plan regionMinX " + number(inputs.regionMinX) + " cover " + number(layout.coverMinX) +
                      ".." + number(layout.coverMaxX) + " hidden " + TightPlanLogic::quotedIds(layout.hidden) +
                      " inputs " + TightPlanLogic::quotedIds(inputIDs) + " own " +
                      TightPlanLogic::quotedIds(ownSorted));
    for (const auto& box : ink.keptBoxes) DodiRerDiag::line("    box " + box.id + " " + rectText(box.rect));
    return std::unexpected(TightCoverGap::compose(gapText));
  }
  const int drawnCount = static_cast<int>(composed->drawn.size());
  const int placedCount = static_cast<int>(layout.drawn.size());
  // Planning six icons and drawing five would leave one missing from the bar, so a short count
  // refuses the whole picture.
  if (drawnCount != placedCount) {
    refuse("drew " + std::to_string(drawnCount) + " of " + std::to_string(placedCount));
    return std::unexpected(TightCoverGap::drewFewer(drawnCount, placedCount));
  }

  // 10. An icon drawn while it faded in or out would be kept faded: look again once it settles.
  const std::set<std::string> drawnIDs(composed->drawn.begin(), composed->drawn.end());
  auto faded = DodiRerGlyphBoxes::fadedDrawnIDs(ink.inkPeaks, drawnIDs);
  if (!faded.empty()) {
    std::sort(faded.begin(), faded.end());
    DodiRerDiag::line("WHY settle shot ordered - faded " + joined(faded, ", "));
    // Fading does not refuse the packing: this picture is still returned, and the refresh is
    // ordered in addition.
    scheduleSettleRefresh();
  }

  // 11. The report of what was expected, found and drawn.
  DodiRerDiag::CoverReport report;
  report.reason = diagReason_;
  for (const auto& frame : ink.itemFrames) report.frames.push_back({frame.id, frame.rect});
  for (const auto& box : ink.inkBoxes) report.boxes.push_back({box.id, box.rect});
  // Adopted icons are added to the found boxes although no item frame matches them, so in the
  // report they appear as boxes without a frame.
  for (const auto& box : unlisted) report.boxes.push_back({box.id, box.rect});
  for (const auto& placement : layout.drawn) report.drawn.push_back({placement.id, placement.source, placement.dest});
  report.coverMinX = layout.coverMinX;
  report.coverMaxX = layout.coverMaxX;
  report.glyphs = set.glyphs;
  report.background = set.background;
  DodiRerDiag::cover(report);

  // 12-13. The band the panel shows, cut from the composed picture without drawing it again.
  const double band = TightRepaintLogic::bandHeightPt(state.barHeightPt);
  // The band starts at the region's top and spans only the cover's width, while the composed
  // picture stays whole and is returned next to the cut-out.
  const platform::Rect coverRect =
      platform::Rect::make(layout.coverMinX, state.region.minY(), layout.coverMaxX - layout.coverMinX, band);
  const platform::ImageRef& picture = composed->image;
  const auto cutOutPx = picture ? DodiRerTightCompose::pixelRect(coverRect, state.region, scale, picture->width(),
                                                                 picture->height(), true)
                                : std::nullopt;
  platform::ImageRef cutOut;
  // The cut-out stays null when there is no picture or the rectangle has no pixels in it. The
  // check after this block therefore covers those cases as well as an empty crop, and it is what
  // makes dereferencing `cutOutPx` in the return valid.
  if (cutOutPx) {
    cutOut = picture->cropped(static_cast<int>(cutOutPx->minX()), static_cast<int>(cutOutPx->minY()),
                              static_cast<int>(cutOutPx->width()), static_cast<int>(cutOutPx->height()));
  }
  if (!cutOut || cutOut->isEmpty())
    return std::unexpected(TightCoverGap::compose("the cover rect does not fit the capture"));

  return TightPacking{std::move(layout), picture, std::move(cutOut), *cutOutPx, std::move(unlisted)};
}

// Reads the layout stored in `state`, so it must run after a packing has been put there. Spacing
// flows one way: a display that is not built in replaces the reference, and the built-in one only
// compares itself with it.
void PackedCover::noteTightSpacing(const TightState& state, const TightInkReading& ink) {
  const auto keys = keysByID(state.inputs);
  std::vector<DodiRerTightPlan::Item> items;
  for (const auto& placement : state.layout.drawn) {
    const auto faint = faintEdgeOf(ink, placement.id);
    // Uses the source rectangle, where the icon stood in the capture, not the packed destination.
    items.push_back({placement.id, placement.source, faint.left, faint.right, keyOf(keys, placement.id)});
  }
  auto& reference = spacingReference();
  if (!isBuiltInDisplay(needs_.displayID(state.inputs.screen))) {
    reference = DodiRerTightPlan::spacing(state.layout.plan, items);
    return;
  }
  if (!reference) return;
  // The built-in row was planned by the reference: say how many of its gaps kept their neighbour.
  const auto spacing = DodiRerTightPlan::spacing(state.layout.plan, items);
  int kept = 0;
  // Neighbours are compared by key, not by id. If the new row has three gaps and the reference
  // agrees on one, differs on another and lacks the third, the log says 1 of 3.
  for (const auto& [id, neighbour] : spacing.rightOf) {
    const auto held = reference->rightOf.find(id);
    if (held != reference->rightOf.end() && held->second.key == neighbour.key) ++kept;
  }
  DodiRerDiag::line("SPACING built-in screen placed by the other screen's spacing: " + std::to_string(kept) + " of " +
                    std::to_string(spacing.rightOf.size()) + " gaps");
}

std::optional<DodiRerTightPlan::Spacing>& PackedCover::spacingReference() {
  // A function-level static is shared by every PackedCover and lasts as long as the process, which
  // is how spacing noted by a cover on one display reaches a cover on another. It is returned by
  // reference because noteTightSpacing assigns through it.
  static std::optional<DodiRerTightPlan::Spacing> reference;
  return reference;
}
