// Where the front application's menus end on each bar: the candidates that fall on a bar are
// merged into one answer, and once per situation a photo of the bar proves which is drawn.

#include "menu-bar/copies/MenusEnds.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/copies/DodiRerCopyMath.h"
#include "menu-bar/copies/DodiRerDisplayChangeMath.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/Workspace.h"

#include <chrono>
#include <cmath>
#include <string>

namespace {

// How long after a display appeared its copy counts as settling.
constexpr double kSettlingSeconds = 6;

std::string flag(bool value) { return value ? "true" : "false"; }

std::string endsText(const std::vector<double>& ends) {
  std::string out = "[";
  for (std::size_t i = 0; i < ends.size(); ++i) out += (i ? ", " : "") + DodiRerCoverLooksLogic::shortestDecimal(ends[i]);
  return out + "]";
}

}  // namespace

MenusEnds::MenusEnds(Needs needs) : needs_(std::move(needs)) {}

// The reading itself is stored whatever its value, but the offset changes only for a positive x, a
// known owner and a screen containing x. Otherwise the earlier offset stays, still tied to its own
// pid. On a screen starting at 1512, a reading of 1912 is kept as offset 400.
void MenusEnds::setFrontMenusEndSeen(double x) {
  frontMenusEndSeen_ = x;
  if (!(x > 0)) return;
  const auto owner = needs_.menusOwnerPID();
  if (!owner) return;
  for (const auto& screen : platform::Screens::all()) {
    if (screen.frame.minX() < x && x < screen.frame.maxX()) {
      frontMenusOffsetSeen_ = cover::FrontMenusOffset{*owner, x - screen.frame.minX()};
      return;
    }
  }
}

std::optional<double> MenusEnds::sameOwnerOffset() const {
  // With no owner at present the comparison also fails, so an offset is given only for a known,
  // unchanged pid.
  if (!frontMenusOffsetSeen_ || needs_.menusOwnerPID() != frontMenusOffsetSeen_->pid) return std::nullopt;
  return frontMenusOffsetSeen_->offset;
}

// The owner comes straight from the workspace, not from needs_.menusOwnerPID, and 0 stands for no
// owner. Photos are requested, stored and checked under this key, so anything added to it makes
// earlier answers stop matching.
cover::DrawnEndKey MenusEnds::drawnEndKey(const platform::Screen& screen, const std::vector<double>& ends) const {
  const auto owner = platform::Workspace::menuBarOwningApplication();
  const std::int32_t pid = owner ? static_cast<std::int32_t>(owner->processIdentifier) : 0;
  return cover::DrawnEndKey{DodiRerCoverLooksLogic::keyEnds(ends), pid, needs_.barIsDimmed(screen)};
}

std::optional<double> MenusEnds::rawMenusEndOnBar(const platform::Screen& screen, const std::vector<double>& ends) {
  const auto onBar = DodiRerCoverLooksLogic::endsOnBar(ends, screen.frame.minX(), screen.frame.maxX());
  if (!onBar) return std::nullopt;
  const auto id = needs_.displayID(screen);
  // With one distinct end there is nothing to prove, and without a display number an answer could
  // not be stored, so neither case asks for a photo.
  if (onBar->distinct.size() < 2 || !id) return onBar->fallback;
  const cover::DrawnEndKey key = drawnEndKey(screen, onBar->distinct);
  if (const auto stored = drawnEnds_.find(*id); stored != drawnEnds_.end()) {
    const DodiRerCoverLooksLogic::EndKey before{stored->second.key.ends, stored->second.key.owner,
                                                stored->second.key.dimmed};
    if (DodiRerCoverLooksLogic::keysMatch(before, {key.ends, key.owner, key.dimmed})) {
      // The stored key follows the current ends, so the next comparison starts from these and not
      // from those at the time of the photo.
      stored->second.key = key;
      const auto index = stored->second.index;
      // The photo's answer is kept as a position in the list, not as an x, so the current value of
      // that end is returned. A missing index means the photo settled nothing; the bounds test
      // covers a list shorter than the index needs.
      if (index && *index >= 0 && static_cast<std::size_t>(*index) < key.ends.size()) return key.ends[*index];
      return onBar->fallback;
    }
  }
  // The photo answers later, so this call still gets the fallback; a proven end is picked up when
  // the copies are synced again.
  checkDrawnEnd(*id, screen, onBar->distinct, key);
  return onBar->fallback;
}

void MenusEnds::checkDrawnEnd(DisplayID id, const platform::Screen& screen, const std::vector<double>& ends,
                              const cover::DrawnEndKey& key) {
  // One check per display runs at a time. Without capture access nothing is stored, so a later
  // call can try again once access is there.
  if (drawnEndChecks_.contains(id) || !platform::ScreenCapture::preflightAccess() || ends.empty()) return;
  drawnEndChecks_.insert(id);
  const platform::WeakRef<MenusEnds> weak(this);
  // The mark stays set during the 1.5 seconds, which keeps further calls from piling up timers. It
  // is erased before the sync, since a check asked for during that sync would otherwise be turned
  // away.
  if (!needs_.canPhotographNow()) {
    platform::MainQueue::asyncAfter(1.5, [weak, id] {
      auto* self = weak.get();
      if (!self) return;
      self->drawnEndChecks_.erase(id);
      self->needs_.syncCopies();
    });
    return;
  }
  const auto screens = platform::Screens::all();
  // Screen frames count y upwards, whereas the capture rectangle counts down from the top of the
  // first screen. With that top at 982 and this screen's at 900, the bar starts at 82.
  const double top = (screens.empty() ? screen.frame.maxY() : screens.front().frame.maxY()) - screen.frame.maxY();
  const double height = needs_.barHeightPt(screen.frame.minX(), screen.frame.width()).value_or(24);
  const auto rect = DodiRerCoverLooksLogic::drawnEndRect(ends, screen.frame.minX(), screen.frame.maxX(), top, height);
  if (!rect) {
    // A rectangle the capture cannot take is treated as no photo.
    drawnEnds_[id] = cover::DrawnEnd{key, std::nullopt};
    drawnEndChecks_.erase(id);
    return;
  }
  const std::vector<std::uint32_t> excluding = needs_.shownPanelWindows();
  // The frame is kept from before the shot so that drawnEndShot can tell whether the screen moved
  // or changed size meanwhile.
  const platform::Rect frameAtStart = screen.frame;
  // The shot starts on a later turn; a cover gone by then takes none.
  platform::MainQueue::async([weak, id, key, rect = *rect, screen, excluding, frameAtStart] {
    auto* self = weak.get();
    if (!self) return;
    self->needs_.capture.set(rect, screen, excluding, false,
                             [weak, id, key, rect, frameAtStart](DodiRerCapture::SetResult result) {
                               // The cover can also go away between the start of the shot and its
                               // result, hence a second look at the weak reference.
                               if (auto* later = weak.get()) later->drawnEndShot(id, key, rect, frameAtStart, result);
                             });
  });
}

void MenusEnds::drawnEndShot(DisplayID id, const cover::DrawnEndKey& key, const platform::Rect& rect,
                             const platform::Rect& frameAtStart, const DodiRerCapture::SetResult& result) {
  const std::string head = "MIRROR drawn bar on display " + std::to_string(id) + ": ";
  // Every way out of this method must run this, or the display would stay marked and never be
  // checked again.
  const auto done = [&] { drawnEndChecks_.erase(id); };
  if (!result) {
    DodiRerDiag::line(head + "no photo - the first end stays");
    // Storing an entry without an index stops further photos for as long as the key matches;
    // dropping a result, further down, stores nothing.
    drawnEnds_[id] = cover::DrawnEnd{key, std::nullopt};
    return done();
  }
  const auto screen = needs_.screenWithID(id);
  // The ends are taken from the key and not read anew; the owner and the brightness are those of
  // this moment. A display that is gone gives no key and counts as changed.
  const auto keyNow = screen ? std::optional(drawnEndKey(*screen, key.ends)) : std::nullopt;
  if (!screen || screen->frame != frameAtStart || keyNow != key) {
    const int count = ++drawnEndDrops_[id];
    DodiRerDiag::line(head + "dropped - the bar changed during the shot (" + std::to_string(count) + ")  menus of pid " +
                      std::to_string(key.owner) + " -> " + (keyNow ? std::to_string(keyNow->owner) : "?") +
                      "  dimmed " + flag(key.dimmed) + " -> " + (keyNow ? flag(keyNow->dimmed) : "?") +
                      "  screen moved " + flag(!screen || screen->frame != frameAtStart));
    // The first three drops in a row each ask for a sync a second later, which can start a new
    // photo. From the fourth on no sync is scheduled here, so a bar that keeps changing does not
    // cause an endless series. A photo that holds resets the count.
    if (count <= 3) {
      platform::MainQueue::asyncAfter(1.0, [weak = platform::WeakRef<MenusEnds>(this)] {
        if (auto* self = weak.get()) self->needs_.syncCopies();
      });
    }
    return done();
  }
  drawnEndDrops_[id] = 0;
  const platform::ImageRef& glyphs = result->glyphs;
  const int width = glyphs ? glyphs->width() : 0;
  const int height = glyphs ? glyphs->height() : 0;
  // Pixels per point: an image 800 pixels wide for a rectangle of 400 points gives 2. Without an
  // image the width is 0 and the ink list stays empty.
  const double scale = rect.width() > 0 ? width / rect.width() : 0;
  const auto ink = glyphs ? DodiRerCoverLooksLogic::inkColumns(DodiRerCapture::rgba(glyphs), width, height, scale,
                                                               rect.minX())
                          : std::vector<double>{};
  const auto drawn = DodiRerGlyphBoxes::drawnMenusEnd(key.ends, ink);
  std::optional<int> index;
  std::optional<double> covered;
  if (drawn) {
    // The end finally used is the covered one, which is worked out from the drawn one and the ink
    // and need not be the same.
    covered = DodiRerGlyphBoxes::coveredMenusEnd(key.ends, *drawn, ink);
    for (std::size_t i = 0; i < key.ends.size(); ++i) {
      // Exact equality works only if the covered end is one of the key's own values; any other
      // leaves the index empty, and the first end is used.
      if (key.ends[i] == *covered) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  // The answer has to be stored before the sync below, because rawMenusEndOnBar reads it from
  // here.
  drawnEnds_[id] = cover::DrawnEnd{key, index};
  DodiRerDiag::line(head + "ends " + endsText(key.ends) + "  ink " +
                    DodiRerCoverLooksLogic::inkRunsText(ink, width, scale, rect.minX()) + "  -> " +
                    (drawn ? "drawn end " + DodiRerCoverLooksLogic::shortestDecimal(*covered)
                           : std::string("none certain, the first end stays")));
  // The left edge is read on both sides of the sync to see what the new answer did. A move from
  // 1200 to 1200.6 is within one point and is not reported; one to 1240 is.
  if (drawn && needs_.hasCopy(id)) {
    const auto before = needs_.copyMinX(id);
    needs_.syncCopies();
    const auto after = needs_.copyMinX(id);
    if (before && after && std::abs(*after - *before) > 1) {
      DodiRerDiag::line(head + "copy moved from " + DodiRerCoverLooksLogic::shortestDecimal(*before) + " to " +
                        DodiRerCoverLooksLogic::shortestDecimal(*after));
      needs_.copyMoved(id, *before, *after);
    }
  }
  // The mark is lifted only after the sync, so the sync cannot start another check of this display
  // from within.
  done();
}

// Gathers the raw end, the last seen reading with the left edge of the screen it fell on, and the
// place of a settling copy; DodiRerCopyMath::menusEnd weighs them. Without a raw end the other two
// are not consulted.
std::optional<double> MenusEnds::menusEndOnBar(const platform::Screen& screen, const std::vector<double>& ends) {
  const auto raw = rawMenusEndOnBar(screen, ends);
  if (!raw) return std::nullopt;
  DodiRerCopyMath::MenusEndInputs inputs;
  inputs.raw = *raw;
  inputs.seen = frontMenusEndSeen_;
  inputs.screenMinX = screen.frame.minX();
  if (frontMenusEndSeen_ > 0) {
    for (const auto& each : platform::Screens::all()) {
      if (each.frame.minX() < frontMenusEndSeen_ && frontMenusEndSeen_ < each.frame.maxX()) {
        inputs.seenScreenMinX = each.frame.minX();
        break;
      }
    }
  }
  if (const auto id = needs_.displayID(screen)) {
    const bool settling = needs_.barsSettling() || DodiRerCapture::appeared(*id, kSettlingSeconds);
    const auto placed = needs_.copyPlacement(*id);
    // A placement made for a different frame of this screen is ignored, as its x would belong to
    // the old arrangement.
    if (settling && placed && placed->screen == screen.frame) inputs.settlingCopyMinX = placed->frame.minX();
  }
  return DodiRerCopyMath::menusEnd(inputs);
}

MenusEnds::MenusEndReading MenusEnds::menusEndFor(const platform::Screen& screen, double leftPt) const {
  DodiRerDisplayChangeMath::MenusEndInputs in;
  in.notched = screen.notchRightEdge.has_value();
  in.displayMinX = screen.frame.minX();
  in.leftPt = leftPt;
  in.sameOwnerOffset = sameOwnerOffset();
  long long readMs = 0;
  // The provider is asked only when the display has no notch and no offset is kept for the present
  // owner. In the other cases readMs stays 0 and the display spans stay empty.
  if (!in.notched && !in.sameOwnerOffset && needs_.frontMenusEndProvider) {
    const auto started = std::chrono::steady_clock::now();
    in.providerEnd = needs_.frontMenusEndProvider();
    readMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    for (const auto& each : platform::Screens::all()) in.displaySpans.emplace_back(each.frame.minX(), each.frame.maxX());
  }
  const auto found = DodiRerDisplayChangeMath::menusEnd(in);
  return MenusEndReading{found.end, found.fromBefore, readMs};
}
