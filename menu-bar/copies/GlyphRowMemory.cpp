// The rows of glyphs remembered per screen name: the packed row a screen's own cover drew,
// the row shown on a copy where a screen has none of its own, and the relaying's notes.

#include "menu-bar/copies/GlyphRowMemory.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/packed/DodiRerGlyphRowLogic.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace {

// Three entries in the user defaults hold all the rows. A screen's name in the own-screens list
// decides which path applies: from then on rememberShownRowIfNone stores nothing for it. Packed
// rows are keyed by name alone and replaced when they change; shown rows are keyed by name and
// count and stay as first written.
constexpr const char* kPackedRowByScreenKey = "Tarnfold.packedRowByScreen";
constexpr const char* kPackedRowOwnScreensKey = "Tarnfold.packedRowOwnScreens";
constexpr const char* kShownRowKey = "Tarnfold.shownRowByScreenAndCount";

bool ownScreen(const platform::Screen& screen) {
  const auto own = platform::Defaults::standard().array(kPackedRowOwnScreensKey);
  return own &&
         std::ranges::any_of(*own, [&](const platform::Value& name) { return name.stringValue() == screen.name; });
}

}  // namespace

void GlyphRowMemory::rememberPackedRow(const std::vector<DodiRerTightPlan::Placement>& drawn,
                                       const platform::Screen& screen, bool ownPlan) {
  // An empty drawing leaves the stored row as it was instead of replacing it with an empty one.
  if (drawn.empty()) return;
  platform::Defaults& defaults = platform::Defaults::standard();
  // The name is added only when missing, so repeated drawings do not lengthen the list.
  if (ownPlan && !ownScreen(screen)) {
    // A list of another kind reads as empty and is written anew.
    platform::ValueArray own = defaults.array(kPackedRowOwnScreensKey).value_or(platform::ValueArray{});
    own.emplace_back(screen.name);
    defaults.set(kPackedRowOwnScreensKey, own);
  }
  std::vector<platform::Rect> dests;
  for (const auto& placement : drawn) dests.push_back(placement.dest);
  const auto row = DodiRerGlyphRowLogic::row(dests, screen.frame.maxX());
  platform::ValueDictionary rows = defaults.dictionary(kPackedRowByScreenKey).value_or(platform::ValueDictionary{});
  const platform::Value value = DodiRerGlyphRowLogic::stored(row);
  // An unchanged row ends here, which spares a write to the defaults on each redraw.
  if (const auto stored = rows.find(screen.name); stored != rows.end() && stored->second == value) return;
  rows[screen.name] = value;
  defaults.set(kPackedRowByScreenKey, rows);
}

void GlyphRowMemory::rememberShownRowIfNone(const DodiRerTightCoverPlan::Layout& layout, const platform::Rect& placed,
                                            const platform::Screen& screen) {
  const std::size_t count = layout.drawn.size();
  if (count == 0 || ownScreen(screen)) return;
  // The count is part of the key, so a screen "A" showing 7 glyphs uses "A#7" and keeps it when 8
  // glyphs later write "A#8".
  const std::string key = screen.name + "#" + std::to_string(count);
  platform::Defaults& defaults = platform::Defaults::standard();
  platform::ValueDictionary rows = defaults.dictionary(kShownRowKey).value_or(platform::ValueDictionary{});
  if (rows.contains(key)) return;
  // The layout's glyphs are placed for a cover ending at coverMaxX, while the panel may stand
  // elsewhere. With coverMaxX 1500, a width of 400 and a panel at 1110, the planned left edge is
  // 1100 and every glyph moves by 10.
  const double shift = placed.minX() - (layout.coverMaxX - placed.width());
  std::vector<platform::Rect> dests;
  for (const auto& placement : layout.drawn) dests.push_back(placement.dest.offsetBy(shift, 0));
  rows[key] = DodiRerGlyphRowLogic::stored(DodiRerGlyphRowLogic::row(dests, screen.frame.maxX()));
  defaults.set(kShownRowKey, rows);
  DodiRerDiag::line("RELAY " + screen.name + ": no row of its own for " + std::to_string(count) +
                    " glyphs - keeps the one shown now");
}

void GlyphRowMemory::relayNote(const platform::Screen& screen, const std::string& note, bool quiet) {
  // A quiet note is not recorded either, so the same note is still written when it next comes
  // without quiet.
  if (quiet) return;
  const auto last = lastRelayNote_.find(screen.name);
  if (last != lastRelayNote_.end() && last->second == note) return;
  lastRelayNote_[screen.name] = note;
  DodiRerDiag::line("RELAY " + screen.name + ": " + note);
}
