// The packed cover's first phase: reading where each icon's ink lies and proving the
// photograph fit to be packed (no solid bar, no lost, fainter or overlapping ink, a bar at all),
// and the removal of the highlight behind an open item.

#include "menu-bar/packed/PackedInkReading.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/DodiRerInkScan.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "menu-bar/packed/TightRepaintLogic.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using DodiRerGlyphBoxes::Box;
using DodiRerGlyphBoxes::Frame;
using DodiRerGlyphBoxes::Photo;
using DodiRerInkScan::alphaAt;
using DodiRerInkScan::ceilPx;
using DodiRerInkScan::floorPx;
using DodiRerInkScan::roundedPx;
using platform::Rect;

constexpr double kInkLimitPt = 24;  // how far spill trimming and growing may reach

// Highlight removal.
constexpr double kMinimumFramePt = 14;
// Slack in points for comparing ink edges with frame edges. It serves right edges too, in the
// touching test and when deciding whether a box is worth learning.
constexpr double kLeftTolerancePt = 0.5;
// Ink must reach at least this far past the frame's right edge before it can count as a highlight
// or a pill.
constexpr double kSpillPt = 4;
constexpr int kPillPeak = 65;  // ink past the frame at least this strong is the icon's own pill
// A neighbour's ink counts as touching only while the gap between the two frames is smaller than
// this.
constexpr double kTouchingPt = 14;
constexpr double kFallbackInsetPt = 6;
constexpr double kFirstRereadDelay = 2.0;
constexpr double kLaterRereadDelay = 3.0;
constexpr int kMostRereads = 41;  // the first re-read and forty more
// A highlight re-read is put off until at least this many seconds have passed since the last
// screen change.
constexpr double kSettleAfterScreenChange = 8.0;

constexpr double kRestingEdgeDelay = 4.5;

// After this many refusals in a row the next black photograph is let through.
constexpr int kBlackPhotoLooks = 3;

using PrintedPayload::joined;

// Takes the texts by value, so the caller's order survives the sort. Sorting makes the same set of
// names give the same log line whatever order they were found in.
std::string sortedJoined(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return joined(texts, ", ");
}

void refusalLine(const std::string& reason, const std::string& text) {
  DodiRerDiag::line("REFUSED " + reason + ": " + text);
}

// A photograph too short for its size is outside input gone wrong: nothing is read from it.
bool readable(const Photo& photo) {
  // Written as a negated comparison so that a NaN scale is turned away along with zero and
  // negative ones.
  if (photo.widthPx < 1 || photo.heightPx < 1 || !(photo.scale > 0)) return false;
  // Four bytes a pixel. The factors are widened before multiplying, so a large photograph does not
  // overflow int.
  return photo.pixels.size() >= static_cast<std::size_t>(photo.widthPx) * static_cast<std::size_t>(photo.heightPx) * 4;
}

// The highest alpha over every row of columns [c0, c1); stops at full ink.
int columnsPeak(const Photo& photo, long long c0, long long c1) {
  // An empty range, c0 at or past c1, reads as 0. The columns are not checked here, so the caller
  // must keep them within the photograph, as spillPeak does by clamping.
  int peak = 0;
  for (long long y = 0; y < photo.heightPx; ++y) {
    for (long long x = c0; x < c1; ++x) {
      peak = std::max(peak, static_cast<int>(alphaAt(photo, x, y)));
      if (peak == 255) return peak;
    }
  }
  return peak;
}

// The strongest ink of a box that lies outside its item's frame.
int spillPeak(const Photo& photo, const Rect& box, const Rect& frame) {
  // With no readable pixels the spill counts as 0, which is below kPillPeak, so a box of the right
  // shape is then taken for a highlight and not for a pill.
  if (!readable(photo)) return 0;
  const auto column = [&](double x) {
    // Points to pixel columns, held within 0..widthPx because the results are range ends. With the
    // origin at 100 and scale 2, x = 112.5 gives column 25.
    return std::clamp(roundedPx((x - photo.originPt.x) * photo.scale), 0LL, 0LL + photo.widthPx);
  };
  const long long boxLeft = column(box.minX());
  const long long frameLeft = column(frame.minX());
  const long long frameRight = column(frame.maxX());
  const long long boxRight = column(box.maxX());
  // The inner max keeps a range from running backwards where the box does not spill on that side.
  // In columns, a box 10..40 on a frame 14..30 is read over 10..14 and 30..40; a box 16..40 gives
  // an empty left range and only 30..40 counts.
  return std::max(columnsPeak(photo, boxLeft, std::max(boxLeft, frameLeft)),
                  columnsPeak(photo, frameRight, std::max(frameRight, boxRight)));
}

std::string edgeText(double x) { return TightPlanLogic::number(x); }

// Where an item sits counted from the screen's right edge, and how wide it is: "312/24".
std::string placeKey(const platform::Screen& screen, const Rect& frame) {
  // With the screen's right edge at 1512, a frame starting at 1200 and 24 wide gives "312/24". The
  // key holds no item id, so whatever item stands at that place with that width shares what was
  // learnt there.
  return std::to_string(roundedPx(screen.frame.maxX() - frame.minX())) + "/" + std::to_string(roundedPx(frame.width()));
}

}  // namespace

PackedInkReading::PackedInkReading(Needs needs) : needs_(std::move(needs)) {}

// The queue keeps scheduled work alive; none may outlive us.
PackedInkReading::~PackedInkReading() {
  for (const auto& work : {restingEdgeWork_, highlightRereadWork_}) {
    if (work) work->cancel();
  }
}

// The checks leave at the first refusal, and what was stored by then stays. A lost-ink or dimmed
// refusal comes after unhighlighted has learnt boxes and perhaps ordered a re-read, but before
// sawWidthChange_ and ownInkOffFrame_ are renewed, so those two still describe an earlier reading.
// An overlap refusal comes after them, but before the resting edge is renewed.
std::expected<TightInkReading, TightCoverGap> PackedInkReading::readTightInk(const DodiRerCaptureSet& set,
                                                                             const cover::TightState& state,
                                                                             bool refuseDimmed) {
  TightInkReading ink;
  ink.glyphBytes = DodiRerCapture::rgba(set.glyphs);
  if (set.glyphs) {
    ink.widthPx = set.glyphs->width();
    ink.heightPx = set.glyphs->height();
  }

  if (DodiRerGlyphBoxes::barShotIsSolid(ink.glyphBytes)) {
    refusalLine(needs_.packed.reason(), "solid bar (full-screen app's bar)");
    // learnBar finds its screen through the packed record, so it runs before the callback that
    // suspends the cover.
    learnBar(true);
    needs_.suspendForSolidBar("solid bar");
    return std::unexpected(TightCoverGap::solidBar());
  }
  // Asked before resuming, while the pause can still be seen. An ordinary bar is noted only when a
  // pause is ending, not on every photograph.
  if (needs_.suspendedForSolidBar()) learnBar(false);
  needs_.resumeAfterSolidBar();

  for (const auto& item : state.inputs.items) ink.itemFrames.push_back({item.id, item.frame});
  const Photo photo = ink.photo(state.region.origin, set.scale);

  const auto seeds = DodiRerGlyphBoxes::seedFrames(ink.itemFrames);
  // Each pass works on the boxes the one before returned, so the order counts: overlaps are split
  // last, on the boxes as trimming and growing left them.
  auto split = DodiRerGlyphBoxes::boxes(photo, seeds);
  split = DodiRerGlyphBoxes::spillTrimmed(split, seeds, photo, kInkLimitPt);
  split = DodiRerGlyphBoxes::grown(split, photo, kInkLimitPt);
  split = DodiRerGlyphBoxes::splitOverlaps(split, photo);

  for (const auto& item : state.inputs.items) {
    if (item.isOwn) ink.ownIDs.insert(item.id);
  }

  // The callback holds the local photo by reference. That works because unhighlighted calls it
  // only while running and does not keep it for the delayed re-read.
  ink.inkBoxes = unhighlighted(split, ink.itemFrames, ink.ownIDs, state.inputs.screen,
                               [&photo](const Rect& box, const Rect& frame) { return spillPeak(photo, box, frame); });
  // A box whose rectangle changed was drawn highlighted or touched a highlight. Its rectangle from
  // before is kept under a prefixed id, so it cannot be confused with the icon's own box.
  for (const auto& box : split) {
    const auto now =
        std::find_if(ink.inkBoxes.begin(), ink.inkBoxes.end(), [&](const Box& each) { return each.id == box.id; });
    if (now != ink.inkBoxes.end() && now->rect != box.rect)
      ink.highlightBoxes.push_back({"highlight-" + box.id, box.rect});
  }
  // Measured on the boxes after highlight removal, so the brightness compared between photographs
  // is that of the icon's normal box.
  ink.inkPeaks = TightRepaintLogic::inkPeaks(photo.pixels, photo.widthPx, photo.heightPx, photo.originPt.x,
                                            photo.scale, ink.inkBoxes);

  // An overlay does not stop this reading: the photograph is still used if it passes the checks,
  // and another one is ordered.
  if (set.foreignOverlayWasUp) {
    DodiRerDiag::line("WHY settle shot ordered - overlay from " + set.foreignOverlayOwner.value_or("?"));
    needs_.scheduleSettleRefresh();
  }

  std::map<std::string, double> previousWidths;
  // Lost ink, dimming and width changes are all judged against the record now shown. With none,
  // previousWidths stays empty and none of the three can be reported.
  if (const auto& tight = needs_.packed.state()) {
    std::vector<Frame> previousFrames;
    for (const auto& item : tight->inputs.items) previousFrames.push_back({item.id, item.frame});
    std::set<std::string> previouslyDrawn;
    for (const auto& placement : tight->layout.drawn) previouslyDrawn.insert(placement.id);
    const auto lost = DodiRerGlyphBoxes::lostInk(previousFrames, previouslyDrawn, ink.itemFrames, ink.inkBoxes);
    if (!lost.empty()) {
      refusalLine(needs_.packed.reason(), "lost ink " + joined(lost, ", "));
      return std::unexpected(TightCoverGap::lostInk(lost));
    }
    if (refuseDimmed) {
      // Passed as not being a settle shot, so a fainter reading gets through only on a bright bar
      // and only when the same icons were refused before.
      if (auto gap = dimmedRefusal(ink.inkPeaks, previouslyDrawn, state.inputs.screen, false, set)) {
        return std::unexpected(std::move(*gap));
      }
    }
    for (const auto& placement : tight->layout.drawn)
      previousWidths.try_emplace(placement.id, placement.source.width());
  }

  // Only a difference of more than 1 pt counts: 22 to 23 does not, 22 to 23.5 does. An icon that
  // was not drawn before has no old width and is passed over.
  sawWidthChange_ = std::any_of(ink.inkBoxes.begin(), ink.inkBoxes.end(), [&](const Box& box) {
    const auto was = previousWidths.find(box.id);
    return was != previousWidths.end() && std::abs(box.rect.width() - was->second) > 1;
  });

  std::set<std::string> offFrame;
  for (const auto& id : DodiRerGlyphBoxes::ownInkOffFrame(ink.inkBoxes, ink.itemFrames, ink.ownIDs)) {
    const auto box =
        std::find_if(ink.inkBoxes.begin(), ink.inkBoxes.end(), [&](const Box& each) { return each.id == id; });
    if (box == ink.inkBoxes.end()) continue;
    // The edges are part of the entry, so the same icon off its frame at another position counts
    // as something new.
    offFrame.insert(id + " " + edgeText(box->rect.minX()) + ".." + edgeText(box->rect.maxX()));
  }
  // std::includes needs both ranges sorted, which the sets provide. It asks whether every entry
  // now was already there last time, so an entry that merely goes away causes no line and no
  // further read.
  if (!std::includes(ownInkOffFrame_.begin(), ownInkOffFrame_.end(), offFrame.begin(), offFrame.end())) {
    DodiRerDiag::line("WHY own ink off its frame: " + sortedJoined({offFrame.begin(), offFrame.end()}) +
                      " - one more read once the bar settles");
    sawWidthChange_ = true;
  }
  // Stored even when empty, so ink that returns to its frame and later leaves it again is reported
  // again.
  ownInkOffFrame_ = offFrame;

  const auto pairs = DodiRerGlyphBoxes::overlaps(ink.inkBoxes);
  // Overlap alone is not a refusal. When the disposition is anything but refuse, the reading goes
  // on with the overlapping boxes.
  if (!pairs.empty() && DodiRerGlyphBoxes::unresolvedOverlapDisposition(ink.inkBoxes, ink.ownIDs).kind ==
                            DodiRerGlyphBoxes::UnresolvedOverlapDisposition::Kind::refuse) {
    std::vector<std::string> logged, returned;
    for (const auto& [first, second] : pairs) {
      logged.push_back(first + "/" + second);
      returned.push_back(first + " / " + second);
    }
    refusalLine(needs_.packed.reason(), "overlapping boxes " + joined(logged, ", "));
    return std::unexpected(TightCoverGap::overlappingBoxes(returned));
  }

  const double screenMaxX = state.inputs.screen.frame.maxX();
  // Copied before the member is overwritten below, because the follow-up test needs the earlier
  // edge.
  const auto before = restingRightEdge_;
  auto resting = DodiRerGlyphBoxes::restoringRestingRightEdge(ink.inkBoxes, ink.itemFrames, screenMaxX, before);
  // The adjusted boxes go into a field of their own. inkBoxes stays as read, and the faint edges
  // below are measured on it.
  ink.keptBoxes = std::move(resting.boxes);
  restingRightEdge_ = resting.resting;
  // A follow-up photograph is ordered on the first reading and when the screen's right edge has
  // moved. Later readings on the same screen order none, so this cannot repeat endlessly.
  if (!before || before->screenMaxX != screenMaxX) scheduleRestingEdgeRefresh();

  ink.faintEdges = DodiRerGlyphBoxes::faintEdges(ink.inkBoxes, photo);
  return ink;
}

// Works in four steps: tell highlights from pills by shape and strength, find neighbours whose ink
// runs towards a highlight, give both groups their normal box while learning from the unaffected
// ones, then order a re-read. Boxes keep their order and number.
std::vector<DodiRerGlyphBoxes::Box> PackedInkReading::unhighlighted(
    const std::vector<DodiRerGlyphBoxes::Box>& boxes, const std::vector<DodiRerGlyphBoxes::Frame>& frames,
    const std::set<std::string>& own, const platform::Screen& screen,
    const std::function<int(const platform::Rect&, const platform::Rect&)>& spillPeakOf) {
  std::map<std::string, Rect> frameOf;
  for (const auto& frame : frames) frameOf.try_emplace(frame.id, frame.rect);
  const auto frameFor = [&](const std::string& id) -> const Rect* {
    const auto found = frameOf.find(id);
    return found == frameOf.end() ? nullptr : &found->second;
  };

  std::set<std::string> highlighted;
  std::vector<std::string> highlightOrder;
  std::vector<std::string> pillEntries;
  std::set<std::string> pillIDs;
  for (const auto& box : boxes) {
    const Rect* f = frameFor(box.id);
    if (own.contains(box.id) || !f) continue;
    const Rect& b = box.rect;
    const int peak = spillPeakOf(b, *f);
    // With a frame 100..124, a box 100..130 has the shape: it starts by 100.5 and reaches 128 or
    // beyond. A box 103..130 does not, because a highlight also covers the frame's left edge.
    const bool spillShape =
        f->width() >= kMinimumFramePt && b.minX() <= f->minX() + kLeftTolerancePt && b.maxX() >= f->maxX() + kSpillPt;
    if (!spillShape) continue;
    // The shape alone cannot tell the two apart, so strength decides: a peak of 64 outside the
    // frame is a highlight, 65 is a pill.
    if (peak < kPillPeak) {
      if (highlighted.insert(box.id).second) highlightOrder.push_back(box.id);
    } else {
      pillEntries.push_back(box.id + " " + std::to_string(peak));
      pillIDs.insert(box.id);
    }
  }

  // Logged only when the set of pills changes, not when a peak does. An empty set is remembered
  // too, so a pill that returns is logged again.
  if (pillIDs != lastPillIDs_) {
    lastPillIDs_ = pillIDs;
    if (!pillEntries.empty()) {
      DodiRerDiag::line("PILL " + sortedJoined(pillEntries) +
                        " (alpha past the frame) - its own filled pill, packed whole, not a highlight");
    }
  }

  std::vector<Rect> highlightFrames;
  // The pointer cannot be null here, since only boxes with a frame were put in highlightOrder.
  for (const auto& id : highlightOrder) highlightFrames.push_back(*frameFor(id));
  std::vector<std::string> touching;
  if (!highlightFrames.empty()) {
    for (const auto& box : boxes) {
      const Rect* f = frameFor(box.id);
      if (highlighted.contains(box.id) || own.contains(box.id) || !f) continue;
      const Rect& b = box.rect;
      // The neighbour's ink must leave its own frame on the side where the highlight stands. With
      // frame 100..124, ink to 125 and a highlighted frame starting at 130, the ink passes 124.5
      // and the gap of 6 is under 14, so it touches.
      const bool spillsRight = b.maxX() > f->maxX() + kLeftTolerancePt;
      const bool spillsLeft = b.minX() < f->minX() - kLeftTolerancePt;
      const bool touches = std::any_of(highlightFrames.begin(), highlightFrames.end(), [&](const Rect& h) {
        const bool towardsRight =
            spillsRight && h.minX() >= f->maxX() - kLeftTolerancePt && h.minX() - f->maxX() < kTouchingPt;
        const bool towardsLeft =
            spillsLeft && h.maxX() <= f->minX() + kLeftTolerancePt && f->minX() - h.maxX() < kTouchingPt;
        return towardsRight || towardsLeft;
      });
      if (touches && std::find(touching.begin(), touching.end(), box.id) == touching.end()) touching.push_back(box.id);
    }
  }
  std::set<std::string> affected(highlightOrder.begin(), highlightOrder.end());
  affected.insert(touching.begin(), touching.end());

  std::vector<Box> out;
  out.reserve(boxes.size());
  for (const auto& box : boxes) {
    const Rect* f = frameFor(box.id);
    // Own items and items without a frame pass through as they are: they are neither replaced nor
    // learnt from.
    if (!f || own.contains(box.id)) {
      out.push_back(box);
      continue;
    }
    const std::string key = placeKey(screen, *f);
    if (affected.contains(box.id)) {
      const auto learnt = normalGlyphBoxes_.find(key);
      const Rect& b = box.rect;
      // Only the horizontal extent is replaced. The learnt offset counts from the frame's left
      // edge; with nothing learnt, 6 pt comes off each side, so a frame at 100 that is 24 wide
      // gives a box at 106, 12 wide.
      const Rect normal =
          learnt != normalGlyphBoxes_.end()
              ? Rect::make(f->minX() + learnt->second.dx, b.minY(), learnt->second.width, b.height())
              : Rect::make(f->minX() + kFallbackInsetPt, b.minY(), f->width() - 2 * kFallbackInsetPt, b.height());
      out.push_back({box.id, normal});
      continue;
    }
    // Only a box that stays within its frame is learnt, so spilled ink is not taken for the icon's
    // normal width. Frame 100..124 with ink 104..120 stores an offset of 4 and a width of 16,
    // replacing what that place held.
    const bool withinFrame =
        box.rect.minX() >= f->minX() - kLeftTolerancePt && box.rect.maxX() <= f->maxX() + kLeftTolerancePt;
    if (f->width() >= kMinimumFramePt && withinFrame) {
      normalGlyphBoxes_[key] = NormalGlyphBox{box.rect.minX() - f->minX(), box.rect.width()};
    }
    out.push_back(box);
  }

  // At most one re-read waits at a time: every reading cancels the pending one and decides afresh.
  if (highlightRereadWork_) highlightRereadWork_->cancel();
  highlightRereadWork_.reset();
  if (affected.empty()) {
    // A reading without highlights ends the series, so the next open menu starts again with the
    // short first delay and the full number of re-reads.
    highlightRereads_ = 0;
    return out;
  }
  // Past the limit the boxes are still replaced; only the ordering of further photographs stops,
  // until a reading without highlights resets the count.
  if (highlightRereads_ >= kMostRereads || DodiRerDiag::testSkips("nohl")) return out;
  double delay = highlightRereads_ == 0 ? kFirstRereadDelay : kLaterRereadDelay;
  // If the screen changed 3 s ago, 5 s of the settling time remain, and the first re-read waits 5
  // s instead of 2.
  const double sinceScreenChange = platform::Clock::now() - DodiRerCapture::lastScreenChange();
  if (sinceScreenChange < kSettleAfterScreenChange)
    delay = std::max(delay, kSettleAfterScreenChange - sinceScreenChange);
  ++highlightRereads_;
  DodiRerDiag::line("HIGHLIGHT " + sortedJoined({affected.begin(), affected.end()}) +
                    " drawn highlighted or touching a highlight (menu or panel open) - packed at the normal glyph "
                    "box, bar read again in " +
                    std::to_string(std::lround(delay)) + " s");
  platform::WeakRef<PackedInkReading> weak(this);
  highlightRereadWork_ = platform::MainQueue::asyncAfter(delay, [weak] {
    auto* self = weak.get();
    if (!self || !self->needs_.coverShown()) return;
    // Cleared before the refresh, because a refresh may lead to a new reading that stores its own
    // work here, and clearing afterwards would drop that handle.
    self->highlightRereadWork_.reset();
    self->needs_.refreshPixels();
  });
  return out;
}

void PackedInkReading::scheduleRestingEdgeRefresh() {
  // A new request restarts the wait, so several in quick succession end in one photograph.
  if (restingEdgeWork_) restingEdgeWork_->cancel();
  platform::WeakRef<PackedInkReading> weak(this);
  restingEdgeWork_ = platform::MainQueue::asyncAfter(kRestingEdgeDelay, [weak] {
    auto* self = weak.get();
    // Checked when the work runs, not when it is ordered: by then the cover may be gone or no
    // longer packed.
    if (!self || !self->needs_.coverShown() || !self->needs_.packed.state()) return;
    self->restingEdgeWork_.reset();
    DodiRerDiag::line("WHY resting-edge follow-up photo");
    self->needs_.refreshPixels();
  });
}

// --- Fainter icons, no bar at all, and full-screen bars ---

std::optional<TightCoverGap> PackedInkReading::dimmedRefusal(const std::vector<DodiRerGlyphBoxes::Peak>& peaks,
                                                             const std::set<std::string>& drawn,
                                                             const platform::Screen& screen, bool settleShot,
                                                             const DodiRerCaptureSet& set) {
  std::vector<DodiRerGlyphBoxes::Peak> drawnPeaks;
  for (const auto& peak : peaks) {
    // Only icons in the shown picture are compared; one that is merely present in the photograph
    // cannot cause a refusal.
    if (drawn.contains(peak.id)) drawnPeaks.push_back(peak);
  }
  const auto fainter = DodiRerGlyphBoxes::dimmedSinceAccepted(drawnPeaks, acceptedPeaks_);
  if (fainter.empty()) return std::nullopt;
  std::string text;
  std::vector<std::string> ids;
  for (const auto& each : fainter) {
    text += (ids.empty() ? "" : ", ") + each.id + " " + std::to_string(each.was) + "->" + std::to_string(each.now);
    ids.push_back(each.id);
  }
  const std::set<std::string> fainterIDs(ids.begin(), ids.end());
  const bool dimmed = needs_.barIsDimmed(screen);
  // A second look that reads the same icons fainter on a bright bar means they really are.
  if (!dimmed && (settleShot || fainterIDs == dimRefusedIDs_)) {
    // Nothing is stored here: the accepted peaks change only when accept is called for the picture
    // actually shown.
    DodiRerDiag::line("REPAINT uses fainter icons - a second look read them the same: " + text);
    return std::nullopt;
  }
  // Remembered for the next look. On a bright bar, a first look with a and b fainter is refused
  // and a second with the same two is let through, but one with only a fainter is refused as a new
  // case.
  dimRefusedIDs_ = fainterIDs;
  DodiRerDiag::line("REFUSED " + needs_.packed.reason() + ": bar dimmed " + text +
                    (dimmed ? " (active bar on another screen)" : "") + " - picture kept");
  if (DodiRerDiag::isOn()) DodiRerDiag::save(set.glyphs, set.background, "dimmed");
  // A settle shot does not order another one, so refused settle shots do not follow each other
  // without end.
  if (!settleShot) needs_.scheduleSettleRefresh();
  return TightCoverGap::barDimmed(ids);
}

std::optional<TightCoverGap> PackedInkReading::noBarRefusal(const platform::ImageRef& background,
                                                            const platform::ImageRef& shownBackground) {
  const auto midRow = DodiRerBarMeasure::midRowMedianRGB(background);
  // Refuses only while there is a real bar in the shown picture to keep. Three black photographs
  // in a row are refused; the fourth passes and sets the count back to 0.
  const bool black = TightRepaintLogic::showsNoBar(midRow) && shownBackground &&
                     TightRepaintLogic::showsABar(DodiRerBarMeasure::midRowMedianRGB(shownBackground)) &&
                     blackPhotoLooks_ < kBlackPhotoLooks;
  if (black) {
    ++blackPhotoLooks_;
    DodiRerDiag::line("COVER a photo with no bar in it (black, the bar was " + TightRepaintLogic::rgbText(*midRow) +
                      ") - picture kept, look " + std::to_string(blackPhotoLooks_) + " of " +
                      std::to_string(kBlackPhotoLooks));
    needs_.scheduleSettleRefresh();
    // Uses the dimmed-bar gap with no ids, since no particular icon is at fault.
    return TightCoverGap::barDimmed({});
  }
  blackPhotoLooks_ = 0;
  return std::nullopt;
}

void PackedInkReading::accept(const std::vector<DodiRerGlyphBoxes::Peak>& peaks,
                              const std::vector<DodiRerTightPlan::Placement>& drawn) {
  std::set<std::string> ids;
  for (const auto& placement : drawn) ids.insert(placement.id);
  std::map<std::string, int> kept;
  for (const auto& peak : peaks) {
    if (ids.contains(peak.id)) kept.emplace(peak.id, peak.peak);  // the first pair wins
  }
  // Replaces the whole map, so an icon no longer drawn loses its accepted brightness and has none
  // to be held to when it returns.
  acceptedPeaks_ = std::move(kept);
  // Forgetting the refused set means that icons fainter than this new picture must be refused once
  // before a second look can confirm them.
  dimRefusedIDs_.clear();
}

void PackedInkReading::learnBar(bool fullScreen) {
  std::optional<platform::Screen> screen;
  // The packed record's screen comes first, then the first screen listed. With no screen, or no
  // bar window on it, nothing is noted.
  if (needs_.packed.state()) {
    screen = needs_.packed.state()->inputs.screen;
  } else if (const auto screens = platform::Screens::all(); !screens.empty()) {
    screen = screens.front();
  }
  if (!screen) return;
  const auto window = needs_.barWindow(screen->frame.minX(), *screen);
  if (!window) return;
  needs_.markBar(*window, fullScreen);
}
