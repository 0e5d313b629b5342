// While the bar our icons stand on is hidden (a full-screen application there), its hidden bar
// windows may still be redrawn by the system. Each is photographed twice; a window is used only
// when its picture changed since an earlier look, which proves the system keeps it current.

#include "menu-bar/away/AwayRedraws.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/DodiRerAwayLogic.h"
#include "menu-bar/away/DodiRerForeignRedraw.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/PrintedPayload.h"

#include <algorithm>
#include <cmath>

namespace {

// Decides whether one of the other display's hidden bar windows can supply the wanted icons. Every
// window's first photo must be see-through at its corner and fit the packed layout, and its second
// photo must hash the same. The windows that pass are compared with the baselines from earlier
// looks. The result carries both the pick and the new baselines; storing those is left to the
// callers, which do it before they act on the pick.
constexpr int kInkDelta = 16;
constexpr double kMaxShiftPt = 8;
constexpr int kSolidAlpha = 4;

// The hash of each placement's strip of columns over every row, where the strip lies wholly
// inside the photo.
std::map<std::string, std::uint64_t> stripHashes(const DodiRerForeignRedraw::Pixels& photo,
                                                 const std::vector<DodiRerTightPlan::Placement>& placements,
                                                 double originX, double scale) {
  std::map<std::string, std::uint64_t> hashes;
  // The product is computed as size_t from the first factor on, so large sizes do not overflow
  // int. A buffer that is too short yields no hashes instead of a read past its end.
  const bool whole = photo.width > 0 && photo.height > 0 &&
                     photo.rgba.size() >= static_cast<std::size_t>(photo.width) * photo.height * 4;
  if (!whole) return hashes;
  for (const auto& placement : placements) {
    // Rounded outwards and at least one column wide. With the origin at 1000 and scale 2, a source
    // from 1010.3 to 1020.2 covers columns 20 up to 41.
    const double left = std::floor((placement.source.minX() - originX) * scale);
    const double right = std::max(left + 1, std::ceil((placement.source.maxX() - originX) * scale));
    // Must stand before the casts, since a negative or NaN double has no defined size_t value. A
    // skipped placement has no entry in the result.
    if (!std::isfinite(left) || !std::isfinite(right) || left < 0 || right > photo.width) continue;
    const auto first = static_cast<std::size_t>(left);
    const auto count = static_cast<std::size_t>(right) - first;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int y = 0; y < photo.height; ++y) {
      const std::size_t at = (static_cast<std::size_t>(y) * photo.width + first) * 4;
      // The hash so far is fed into the next row, so one value covers the whole strip and depends
      // on the order of the rows.
      hash = DodiRerAwayLogic::fnv1a(std::span(photo.rgba).subspan(at, count * 4), hash);
    }
    hashes[placement.id] = hash;
  }
  return hashes;
}

}  // namespace

void AwayRedraws::hiddenBarPick(const platform::Rect& region, const platform::Screen& away, DisplayID awayID,
                                const DodiRerTightCoverPlan::Layout& layout, double dx,
                                const std::set<std::string>& wanted, std::function<void(HiddenBarLook)> done) {
  // Read before the photographs are asked for, so the result is marked with the epoch in which the
  // look began.
  const int epoch = needs_.hiddenLooks.epoch();
  const auto& tight = needs_.packed;
  // Falls back from the other bar's height to the packed bar's, and to the region's height when
  // that is missing or not positive.
  const double barH = needs_.barHeightPt(away.frame.minX(), away.frame.width())
                          .value_or(tight && tight->barHeightPt > 0 ? tight->barHeightPt : region.height());
  const double scale = away.backingScaleFactor;
  // A copy moved onto the other bar, so that it compares with photos taken at region. The callback
  // keeps it by value, as the layout is only a reference here.
  auto moved = layout.drawn;
  for (auto& each : moved) {
    each.source = each.source.offsetBy(dx, 0);
    each.dest = each.dest.offsetBy(dx, 0);
  }
  // The pick compares with the baselines as they were when the look began.
  const auto baselinesAtStart = needs_.hiddenLooks.baselines();
  const platform::WeakRef<AwayRedraws> weak(this);
  DodiRerCapture& capture = needs_.capture;
  capture.hiddenBarGlyphs(region, away, [weak, epoch, barH, scale, moved, region, wanted, awayID, baselinesAtStart,
                                         done = std::move(done)](DodiRerCapture::HiddenBarResult result) {
    auto* self = weak.get();
    if (!self) return;
    std::vector<std::string> entries;
    std::vector<DodiRerForeignRedraw::HiddenWindow> windows;
    std::map<std::uint32_t, platform::ImageRef> photos;
    int photographed = 0;
    for (const auto& shot : result.shots) {
      if (!shot.glyphs) {
        entries.push_back(shot.note);
        continue;
      }
      ++photographed;
      const DodiRerForeignRedraw::Pixels photo{DodiRerCapture::rgba(shot.glyphs), shot.glyphs->width(),
                                               shot.glyphs->height()};
      // The fourth byte is the alpha of the first pixel. Above 4 the window has a painted
      // background, on which icons cannot be told apart by their ink. The size test keeps an empty
      // buffer from being read.
      if (photo.rgba.size() < 4 || photo.rgba[3] > kSolidAlpha) {
        entries.push_back(shot.note + " solid");
        continue;
      }
      const int rows = std::clamp(static_cast<int>(std::lround(std::clamp(barH * scale, 0.0, 1e7))), 0, photo.height);
      const auto columns = DodiRerGlyphBoxes::solidInkColumns(photo.rgba, photo.width, rows, kInkDelta);
      const auto fit = DodiRerTightPlan::realigned(moved, columns, region.minX(), scale, kMaxShiftPt,
                                                   std::optional(wanted));
      if (!fit) {
        entries.push_back(shot.note + " does not match the layout");
        continue;
      }
      // Uses the fitted placements, not the moved ones, so each strip lies where the icon really
      // is in this window.
      const auto hashes = stripHashes(photo, fit->placements, region.minX(), scale);
      const std::uint64_t strip = DodiRerForeignRedraw::stripHash(photo);
      if (!shot.again) {
        entries.push_back(shot.note + " second photo FAILED");
        continue;
      }
      const DodiRerForeignRedraw::Pixels again{DodiRerCapture::rgba(shot.again), shot.again->width(),
                                               shot.again->height()};
      // A window that changes between its two photos was caught in the middle of a change. Its
      // hash would be a poor baseline, so it is neither picked nor remembered.
      if (DodiRerForeignRedraw::stripHash(again) != strip) {
        entries.push_back(shot.note + " unsteady (two photos differ)");
        continue;
      }
      // Only words the log entry; the choice itself is made by hiddenPick further down.
      const auto baseline = baselinesAtStart.find(shot.windowID);
      entries.push_back(shot.note + (baseline == baselinesAtStart.end() ? " first look"
                                     : baseline->second == strip      ? " unchanged"
                                                                      : " CHANGED"));
      // Counted whether or not diagnostics keep them.
      if (self->needs_.hiddenLooks.countSaved()) DodiRerDiag::saveHiddenBar(shot.glyphs, shot.windowID);
      windows.push_back({shot.windowID, strip, hashes});
      photos[shot.windowID] = shot.glyphs;
    }

    HiddenBarLook look;
    look.epoch = epoch;
    // Only windows that passed every check get a baseline. One rejected as solid, unfit or
    // unsteady is absent from this look.
    for (const auto& window : windows) look.baselines[window.id] = window.strip;
    // Compared with the earlier baselines. With those just taken, every window would equal itself
    // and none could ever count as changed.
    const auto pick = DodiRerForeignRedraw::hiddenPick(windows, baselinesAtStart, wanted);
    std::string decision;
    if (pick && photos.contains(pick->window)) {
      look.pick = cover::HiddenBarPick{cover::HiddenBarPick::Kind::picked, photos.at(pick->window), scale,
                                       pick->window, pick->ids};
      decision = "drawing " + PrintedPayload::names({pick->ids.begin(), pick->ids.end()}) + " from window " +
                 std::to_string(pick->window);
    } else if (photographed == 0) {
      look.pick.kind = cover::HiddenBarPick::Kind::noShot;
      decision = wanted.empty() ? "none photographed" : "none photographed - tried again";
    } else {
      look.pick.kind = cover::HiddenBarPick::Kind::unproven;
      decision = wanted.empty() ? "baselines taken"
                                : PrintedPayload::names({wanted.begin(), wanted.end()}) +
                                      " not proven kept current - one more look later";
    }
    std::string line = "AWAYDRAW hidden bars of display " + std::to_string(awayID) + ": " + result.note;
    for (const auto& entry : entries) line += "; " + entry;
    DodiRerDiag::line(line + "; " + decision);
    if (done) done(std::move(look));
  });
}
