// The copies of the cover on other displays between two syncs: hidden together, checked against
// where the menus end on their bars, swapped bright or dimmed as the active bar moves, shown or
// hidden under screen-filling windows, and a picture shown on one by the display changes.

#include "menu-bar/copies/CopyWindows.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/copies/CopyPhotos.h"
#include "menu-bar/copies/MenusEnds.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/CopyFullScreen.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

// In points, and exceeded only by a larger gap: with a copy starting at 900, menus ending at 899
// leave it alone, while 898 has it drawn again.
constexpr double kEdgeMovedPt = 1;

}  // namespace

CopyWindows::CopyWindows(Needs needs) : needs_(std::move(needs)) {}

// The queue keeps scheduled work alive; none may outlive us.
CopyWindows::~CopyWindows() {
  if (settleRecheck_) settleRecheck_->cancel();
  for (const auto& work : edgeChecks_) work->cancel();
}

// The windows are only ordered out; their records and placements stay, so the same panels can be
// shown again.
void CopyWindows::hide() {
  for (auto& [display, mirror] : windows_) {
    if (mirror.panel) mirror.panel->orderOut();
  }
  needs_.fullScreen().stopAllMirrorReveals();
}

// Empties only the window map; placements, plans, variants and glyph spans stay as they were.
void CopyWindows::retireAll() {
  for (auto& [display, mirror] : windows_) {
    if (!mirror.panel) continue;
    // Closed now and let go on a later turn: a take-down reached from the copy's own click must
    // not free the window under its feet.
    mirror.panel->close();
    // The block is empty on purpose: it just holds the panel until the queue lets go of it. The
    // shared pointer keeps the lambda copyable, which a captured unique pointer would not. Moving
    // the panel out first also means clearing the map below doesn't destroy it.
    platform::MainQueue::async([gone = std::shared_ptr<DodiRerCoverPanel>(std::move(mirror.panel))] {});
  }
  windows_.clear();
}

// Erasing the record frees the panel at once, unlike retireAll, which holds it for a later turn.
void CopyWindows::dropWindow(DisplayID id) {
  windows_.erase(id);
  placed_.erase(id);
  planned_.erase(id);
}

void CopyWindows::adoptWindowForTesting(DisplayID id, Mirror window) {
  windows_.insert_or_assign(id, std::move(window));
}

void CopyWindows::dropAllWindowsForTesting() { windows_.clear(); }

std::vector<std::uint32_t> CopyWindows::windowNumbers(bool visibleOnly) const {
  std::vector<std::uint32_t> out;
  for (const auto& [display, mirror] : windows_) {
    if (mirror.panel && (!visibleOnly || mirror.panel->isVisible())) out.push_back(mirror.panel->windowNumber());
  }
  return out;
}

void CopyWindows::refreshVisibility() {
  if (!needs_.coverShown() || needs_.suspendedForSolidBar()) return;
  const auto screens = platform::Screens::all();
  const DodiRerCoverPanel* const panel = needs_.coverPanel();
  for (auto& [display, mirror] : windows_) {
    if (!mirror.panel) continue;
    const bool filled = needs_.fullScreenWindowFills(display);
    // A covered copy goes transparent instead of being ordered out, so it keeps its place;
    // checkEdges takes an alpha of 0 as the sign to skip it. It must also let clicks through, as
    // it would otherwise catch them unseen.
    mirror.panel->setAlphaValue(filled ? 0 : 1);
    mirror.panel->setIgnoresMouseEvents(filled || (panel && panel->ignoresMouseEvents()));
    const auto screen = std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.number == display; });
    if (screen != screens.end()) needs_.fullScreen().applyMirrorFullScreen(display, *screen, filled);
  }
}

// Each call replaces the checks still waiting: delays of 0.5 and 2 leave two checks pending,
// however many there were before. An empty list just cancels them.
void CopyWindows::scheduleEdgeChecks(const std::vector<double>& delays) {
  for (const auto& work : edgeChecks_) {
    if (work) work->cancel();
  }
  edgeChecks_.clear();
  platform::WeakRef<CopyWindows> weak(this);
  for (const double delay : delays) {
    edgeChecks_.push_back(platform::MainQueue::asyncAfter(delay, [weak] {
      if (auto* self = weak.get()) self->checkEdges();
    }));
  }
}

// Compares each copy's left edge with the end of the menus on its bar, and acts on the first copy
// that starts too far right. Needs at least two displays, a visible main cover and a packed
// picture, since the copies are made from these.
void CopyWindows::checkEdges() {
  const auto screens = platform::Screens::all();
  const DodiRerCoverPanel* const panel = needs_.coverPanel();
  if (screens.size() < 2 || windows_.empty() || needs_.suspendedForSolidBar() || !panel || !panel->isVisible() ||
      !needs_.packed()) {
    return;
  }
  const std::vector<double> ends = needs_.menusEndsReading();
  for (const auto& screen : screens) {
    if (screen.notchRightEdge) continue;
    const auto id = needs_.displayID(screen);
    if (!id || needs_.fullScreen().fullScreenBarDown(*id)) continue;
    const auto mirror = windows_.find(*id);
    if (mirror == windows_.end() || !mirror->second.panel || mirror->second.panel->alphaValue() == 0) continue;
    const auto end = needs_.menusEnds().menusEndOnBar(screen, ends);
    if (!end) continue;
    const double copyMinX = mirror->second.panel->frame().minX();
    // Only a gap to the right of the menus counts; a copy that starts left of their end is passed
    // over here. Written as a negation, so a reading that is not a number is skipped too.
    if (!(copyMinX - *end > kEdgeMovedPt)) continue;
    DodiRerDiag::line("MIRROR edge moved on display " + std::to_string(*id) + ": copy at " +
                      needs_.decimalText(copyMinX) + ", menus end " + needs_.decimalText(*end) + " - re-drawn");
    sync();
    // The packed state is asked for again because the sync has run since the check at the top. The
    // new generation ends older runs of shots, so they don't compete with this one.
    if (const cover::TightState* tight = needs_.packed()) {
      if (const auto main = needs_.coverPanelScreen()) {
        CopyPhotos& photos = needs_.photos();
        const int generation = photos.startNewGeneration();
        photos.shootOwnMirror(screen, *main, *tight, generation, 0, nullptr);
      }
    }
    // One moved edge is enough: the sync has gone over all the copies, and the menu readings in
    // `ends` were taken before it.
    return;
  }
}

void CopyWindows::swapBrightness() {
  if (!needs_.activeBarScreen()) return;
  for (auto& [id, mirror] : windows_) {
    const auto variants = variants_.find(id);
    if (variants == variants_.end() || !mirror.panel || !mirror.panel->isVisible() || !mirror.view) continue;
    const auto screen = needs_.screenWithID(id);
    if (!screen) continue;
    const platform::ImageRef current = mirror.view->layer().contents;
    if (!current) continue;
    const bool dimmed = needs_.barIsDimmed(*screen);
    const platform::ImageRef& wanted = dimmed ? variants->second.dim : variants->second.bright;
    const platform::ImageRef& other = dimmed ? variants->second.bright : variants->second.dim;
    // Swaps only a copy that shows exactly the opposite variant. On a dimmed bar, a copy showing
    // the bright picture gets the dim one; one already dim, or showing some third picture, is left
    // alone.
    if (current == wanted || current != other) continue;
    mirror.view->layer().contents = wanted;
    DodiRerDiag::line("MIRROR copy on display " + std::to_string(id) + " switched to " +
                      (dimmed ? "dimmed" : "bright") + " - no photo");
  }
}

void CopyWindows::refresh() {
  needs_.showPacked();
  const auto holder = needs_.barHolderID();
  CopyPhotos& photos = needs_.photos();
  for (const auto& screen : platform::Screens::all()) {
    const auto id = needs_.displayID(screen);
    if (!id) continue;
    const auto own = photos.pictures().find(*id);
    if (own == photos.pictures().end()) continue;
    // Brightness makes an own picture stale only when it has no counterpart for the other state. A
    // picture taken dimmed with no `other` is stale once its bar is bright; with one, no new photo
    // is needed for that.
    const bool brightnessOff = !own->second.other && own->second.tookDimmed != needs_.barIsDimmed(screen);
    if (brightnessOff || own->second.main != holder) {
      // The first stale picture ends the loop, as this call goes through all the displays that
      // want a picture of their own.
      photos.refreshOwnMirrorPictures();
      return;
    }
  }
}

void CopyWindows::bridgeBeforeCoverLeaves(DodiRerCoverPanel& coverPanel, DodiRerCoverView* coverView,
                                          const platform::Screen& screen) {
  // A hidden or fully transparent cover has no picture on screen to keep, so no bridge is made.
  if (!coverPanel.isVisible() || coverPanel.alphaValue() <= 0) return;
  if (!coverView || !coverView->wantsLayer() || !coverView->layer().contents) return;
  const platform::Rect frame = coverPanel.frame();
  const auto screens = platform::Screens::all();
  const auto left =
      std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.frame.intersects(frame); });
  if (left == screens.end()) return;
  const auto id = needs_.displayID(*left);
  // The same display on both sides means the cover isn't leaving it. A copy already visible there
  // is kept too, rather than being painted over with the cover's picture.
  if (!id || needs_.displayID(screen) == id) return;
  if (const auto copy = windows_.find(*id);
      copy != windows_.end() && copy->second.panel && copy->second.panel->isVisible())
    return;
  showPicture(*id, *left, frame, coverView->layer().contents, coverView->layer().contentsScale);
  DodiRerDiag::line("MIRROR bridge copy on display " + std::to_string(*id) +
                    " - the cover's picture there until that bar's own copy lands");
}

const CopyWindows::Mirror& CopyWindows::showPicture(DisplayID id, const platform::Screen& screen,
                                                    const platform::Rect& frame, const platform::ImageRef& image,
                                                    double contentsScale) {
  auto found = windows_.find(id);
  // A record whose panel is gone is replaced as a whole, so the panel and its view come from the
  // same makeWindow call.
  if (found == windows_.end() || !found->second.panel) found = windows_.insert_or_assign(id, makeWindow()).first;
  Mirror& copy = found->second;
  copy.panel->setFrame(frame, false);
  // The screen's frame is stored with the copy's, so a later move or resize of the display can be
  // told from the record.
  placed_[id] = Placement{frame, screen.frame};
  if (copy.view) {
    copy.view->setFrame(platform::Rect::make(0, 0, frame.width(), frame.height()));
    copy.view->setWantsLayer(true);
    copy.view->layer().contentsScale = contentsScale;
    copy.view->layer().contents = image;
  }
  // refreshVisibility may have left this copy at alpha 0, so it is made opaque again. Ordering
  // front comes last, once the frame and picture are set, so the copy doesn't appear with its old
  // content.
  copy.panel->setAlphaValue(1);
  copy.panel->setIgnoresMouseEvents(true);
  copy.panel->orderFrontRegardless();
  // The reference points into the window map and holds only until this display's entry is erased
  // or the map is cleared.
  return copy;
}
