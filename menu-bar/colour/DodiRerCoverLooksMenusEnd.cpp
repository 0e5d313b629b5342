// Where the front application's menus end on each bar: the candidates that fall on a bar are
// merged into one answer, and once per situation a photo of the bar proves which is drawn.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/colour/DodiRerCoverLooksLogic.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/shield/OverflowShield.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

namespace {

std::string flag(bool value) { return value ? "true" : "false"; }

std::string endsText(const std::vector<double>& ends) {
  std::string out = "[";
  for (std::size_t i = 0; i < ends.size(); ++i) out += (i ? ", " : "") + DodiRerCoverLooksLogic::shortestDecimal(ends[i]);
  return out + "]";
}

}  // namespace

// A position of zero or less is stored but leaves the remembered offset alone. Otherwise the
// offset is measured from the left edge of the screen that holds x: 1940 on a screen starting at
// 1440 gives 500. Both bounds are strict, so an x exactly on a screen edge matches no screen and
// the previous offset stays.
void DodiRerCoverController::setFrontMenusEndSeen(double x) {
  frontMenusEndSeen = x;
  if (!(x > 0)) return;
  const auto owner = menusOwnerPID();
  if (!owner) return;
  for (const auto& screen : platform::Screens::all()) {
    if (screen.frame.minX() < x && x < screen.frame.maxX()) {
      frontMenusOffsetSeen = FrontMenusOffset{*owner, x - screen.frame.minX()};
      return;
    }
  }
}

// The situation that a photo's answer holds for: the candidate ends, the process owning the menu
// bar (0 when there is none) and whether the bar is dimmed. An answer stored under another
// situation is not used.
DodiRerCoverController::DrawnEndKey DodiRerCoverController::drawnEndKey(const platform::Screen& screen,
                                                                         const std::vector<double>& ends) const {
  const auto owner = platform::Workspace::menuBarOwningApplication();
  return DrawnEndKey{DodiRerCoverLooksLogic::keyEnds(ends), owner ? static_cast<std::int32_t>(owner->processIdentifier) : 0,
                     barIsDimmed(screen)};
}

// Answers at once and does not wait for a photo. While no matching answer is stored, the caller
// gets the fallback and checkDrawnEnd is asked to find the drawn end for a later call.
std::optional<double> DodiRerCoverController::rawMenusEndOnBar(const platform::Screen& screen,
                                                               const std::vector<double>& ends) {
  const auto onBar = DodiRerCoverLooksLogic::endsOnBar(ends, screen.frame.minX(), screen.frame.maxX());
  if (!onBar) return std::nullopt;
  const auto id = displayID(screen);
  // A single distinct end leaves nothing for a photo to decide, and without a display ID there is
  // no key to store its answer under.
  if (onBar->distinct.size() < 2 || !id) return onBar->fallback;
  const DrawnEndKey key = drawnEndKey(screen, onBar->distinct);
  if (const auto stored = drawnEnds.find(*id); stored != drawnEnds.end()) {
    const DodiRerCoverLooksLogic::EndKey before{stored->second.key.ends, stored->second.key.owner,
                                                stored->second.key.dimmed};
    if (DodiRerCoverLooksLogic::keysMatch(before, {key.ends, key.owner, key.dimmed})) {
      // The stored index is a position in the list, not a coordinate, so the answer is read from
      // the present ends and the key is brought up to date with them. The range check covers a
      // list too short for that index.
      stored->second.key = key;
      const auto index = stored->second.index;
      if (index && *index >= 0 && static_cast<std::size_t>(*index) < key.ends.size()) return key.ends[*index];
      // An entry without an index also settles this situation: the fallback is returned and no new
      // photo is started.
      return onBar->fallback;
    }
  }
  checkDrawnEnd(*id, screen, onBar->distinct, key);
  return onBar->fallback;
}

// One check per display at a time: the ID stays in drawnEndChecks from here until the answer is
// stored or the attempt is given up. An exit that forgot to erase it would block further checks of
// that display.
void DodiRerCoverController::checkDrawnEnd(DisplayID id, const platform::Screen& screen, const std::vector<double>& ends,
                                           const DrawnEndKey& key) {
  if (drawnEndChecks.contains(id) || !platform::ScreenCapture::preflightAccess() || ends.empty()) return;
  drawnEndChecks.insert(id);
  const platform::WeakRef<DodiRerCoverController> weak(this);
  // The ID is kept during the 1.5 s wait, so calls made meanwhile return early instead of piling
  // up timers. It is erased before syncMirrors, which may then lead to a new check.
  if (!canPhotographNow()) {
    platform::MainQueue::asyncAfter(1.5, [weak, id] {
      auto* self = weak.get();
      if (!self) return;
      self->drawnEndChecks.erase(id);
      self->syncMirrors();
    });
    return;
  }
  const auto screens = platform::Screens::all();
  // Screen frames count upwards, the capture counts down from the top of the first screen. With
  // that top at 900, a screen whose top is at 700 gets 200.
  const double top = (screens.empty() ? screen.frame.maxY() : screens.front().frame.maxY()) - screen.frame.maxY();
  const double height = barHeightPt(screen.frame.minX(), screen.frame.width()).value_or(24);
  const auto rect = DodiRerCoverLooksLogic::drawnEndRect(ends, screen.frame.minX(), screen.frame.maxX(), top, height);
  if (!rect) {
    // A rectangle the capture cannot take is treated as no photo.
    drawnEnds[id] = DrawnEnd{key, std::nullopt};
    drawnEndChecks.erase(id);
    return;
  }
  std::vector<std::uint32_t> excluding;
  std::vector<const DodiRerCoverPanel*> ours{panel.get(), shield_->panel(), away_->panel()};
  for (const auto& [each, mirror] : mirrors) ours.push_back(mirror.panel.get());
  // Our own visible windows are left out of the photo, since their drawing would otherwise be read
  // as ink of the bar.
  for (const auto* each : ours) {
    if (each && each->isVisible()) excluding.push_back(each->windowNumber());
  }
  const platform::Rect frameAtStart = screen.frame;
  capture.set(*rect, screen, excluding, false, [weak, id, key, rect = *rect, frameAtStart](DodiRerCapture::SetResult result) {
    if (auto* self = weak.get()) self->drawnEndShot(id, key, rect, frameAtStart, result);
  });
}

// A missing photo is stored as an answer without an index, so the same situation is not shot
// again. A bar that changed during the shot stores nothing, and a usable photo stores the index it
// proves, or none.
void DodiRerCoverController::drawnEndShot(DisplayID id, const DrawnEndKey& key, const platform::Rect& rect,
                                          const platform::Rect& frameAtStart, const DodiRerCapture::SetResult& result) {
  const std::string head = "MIRROR drawn bar on display " + std::to_string(id) + ": ";
  const auto done = [&] { drawnEndChecks.erase(id); };
  if (!result) {
    DodiRerDiag::line(head + "no photo - the first end stays");
    drawnEnds[id] = DrawnEnd{key, std::nullopt};
    return done();
  }
  const auto screen = screenWithID(id);
  // The key is rebuilt from the ends of the shot, so this looks for a new menu owner or dimming.
  // Changed candidates are noticed by the next rawMenusEndOnBar.
  const auto keyNow = screen ? std::optional(drawnEndKey(*screen, key.ends)) : std::nullopt;
  if (!screen || screen->frame != frameAtStart || keyNow != key) {
    const int count = ++drawnEndDrops[id];
    DodiRerDiag::line(head + "dropped - the bar changed during the shot (" + std::to_string(count) + ")  menus of pid " +
                      std::to_string(key.owner) + " -> " + (keyNow ? std::to_string(keyNow->owner) : "?") +
                      "  dimmed " + flag(key.dimmed) + " -> " + (keyNow ? flag(keyNow->dimmed) : "?") +
                      "  screen moved " + flag(!screen || screen->frame != frameAtStart));
    // The first three drops in a row ask for another sync after 1 s; from the fourth on this code
    // stops asking, so a restless bar is not shot in a loop. A shot that gets through resets the
    // count.
    if (count <= 3) {
      platform::MainQueue::asyncAfter(1.0, [weak = platform::WeakRef<DodiRerCoverController>(this)] {
        if (auto* self = weak.get()) self->syncMirrors();
      });
    }
    return done();
  }
  drawnEndDrops[id] = 0;
  const platform::ImageRef& glyphs = result->glyphs;
  const int width = glyphs ? glyphs->width() : 0;
  const int height = glyphs ? glyphs->height() : 0;
  // Pixels per point: 600 pixels for a 300 pt rectangle give 2. An empty rectangle gives 0 instead
  // of a division by zero.
  const double scale = rect.width() > 0 ? width / rect.width() : 0;
  const auto ink = glyphs ? DodiRerCoverLooksLogic::inkColumns(DodiRerCapture::rgba(glyphs), width, height, scale,
                                                               rect.minX())
                          : std::vector<double>{};
  const auto drawn = DodiRerGlyphBoxes::drawnMenusEnd(key.ends, ink);
  std::optional<int> index;
  std::optional<double> covered;
  if (drawn) {
    covered = DodiRerGlyphBoxes::coveredMenusEnd(key.ends, *drawn, ink);
    for (std::size_t i = 0; i < key.ends.size(); ++i) {
      // The comparison is exact, so a covered end that is not itself one of the candidates leaves
      // the index empty and the fallback in use.
      if (key.ends[i] == *covered) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  // Stored before syncMirrors below, so that a sync asking for this bar's end finds the new
  // answer. The ID is still in drawnEndChecks then, which keeps that sync from starting a second
  // shot here.
  drawnEnds[id] = DrawnEnd{key, index};
  DodiRerDiag::line(head + "ends " + endsText(key.ends) + "  ink " +
                    DodiRerCoverLooksLogic::inkRunsText(ink, width, scale, rect.minX()) + "  -> " +
                    (drawn ? "drawn end " + DodiRerCoverLooksLogic::shortestDecimal(*covered)
                           : std::string("none certain, the first end stays")));
  if (drawn && mirrors.contains(id)) {
    const auto& copy = mirrors.at(id).panel;
    const bool hadPanel = static_cast<bool>(copy);
    const double before = hadPanel ? copy->frame().minX() : 0;
    syncMirrors();
    // The sync may have changed the mirrors, so the entry is looked up again and the old position
    // was saved as a plain number.
    const auto after = mirrors.find(id);
    if (hadPanel && after != mirrors.end() && after->second.panel) {
      const double moved = after->second.panel->frame().minX();
      // A move from 900 to 900.5 is ignored, 900 to 860 refreshes the own pictures if this display
      // has one, and 900 to 940 also schedules the edge checks.
      if (std::abs(moved - before) > 1) {
        DodiRerDiag::line(head + "copy moved from " + DodiRerCoverLooksLogic::shortestDecimal(before) + " to " +
                          DodiRerCoverLooksLogic::shortestDecimal(moved));
        if (ownMirrorPictures.contains(id)) refreshOwnMirrorPictures();
        if (moved > before) scheduleMirrorEdgeChecks({0.4, 0.8, 1.2, 1.6, 2.0, 2.5, 3.0, 4.0, 6.0});
      }
    }
  }
  done();
}
