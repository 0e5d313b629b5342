/*
 * Keeps a small bar of icon cells below the shielded overflow arrow in step with the manager's
 * state. Requests come in through refresh() or followChevron() and reach apply(), which asks
 * place() for a spot and either fills the controller's window or takes it down. Under the hide the
 * cells are our own icons alone; otherwise they come from the census cache joined with PileMemory.
 * Clicks and census answers return through weak callbacks, and clicks ask place() again before
 * they act.
 */
#include "menu-bar/pile/PileBar.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarItemNameOrder.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/chevron/BarRowIcon.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/pile/ApplePileLogic.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/pile/PileMemory.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// The fraction dropped; what cannot be a whole number reads as 0.
std::string whole(double value) {
  if (!std::isfinite(value)) return "0";
  constexpr double kLimit = 9.0e15;
  // The clamp comes before the cast because casting a double outside the range of long long is
  // undefined.
  return std::to_string(static_cast<long long>(std::clamp(std::trunc(value), -kLimit, kLimit)));
}

// The screen whose frame holds the arrow's middle, among screens with a display number.
std::optional<platform::Screen> screenUnderArrow(const platform::Rect& arrow) {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  // Screen frames count y upwards, the arrow's y counts downwards from the first screen's top, so
  // each frame is turned over first. With a first screen ending at 900, a screen above it spanning
  // 900 to 1980 gets top 900 - 1980 = -1080 and covers -1080 up to 0.
  const double firstMaxY = screens.front().frame.maxY();
  for (const auto& screen : screens) {
    if (!screen.number) continue;
    const platform::Rect& frame = screen.frame;
    const double top = firstMaxY - frame.maxY();
    // The far edge is left out, so a middle exactly on the border of two neighbouring screens
    // belongs to just one of them.
    const bool holdsX = frame.minX() <= arrow.midX() && arrow.midX() < frame.maxX();
    const bool holdsY = top <= arrow.midY() && arrow.midY() < top + frame.height();
    if (holdsX && holdsY) return screen;
  }
  return std::nullopt;
}

double barBottomY(const platform::Screen& screen) {
  return ApplePileLogic::barBottomY(screen, BarLookup::barHeightPt(screen));
}

// A callback that runs `body` on the pile bar while it lives.
template <class Body>
auto weakly(PileBar& bar, Body body) {
  // Cells and pending censuses can outlive the bar. Once it is gone the callback does nothing, so
  // whoever calls it cannot count on `body` having run.
  return [weak = platform::WeakRef<PileBar>(&bar), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

PileBar::PileBar(Needs needs) : needs_(std::move(needs)) {}

PileBar::~PileBar() = default;

// Asked again before each showing and at each click, since the answer can change between turns.
// The full-screen test stands last, so a hold is noted only when nothing else kept the bar away;
// the flag then stays set until endFullScreenHold().
std::optional<pile::PileBarPlace> PileBar::place() {
  if (!needs_.mac27() || needs_.tornDown()) return std::nullopt;
  const auto shield = needs_.shieldFrame();
  if (!shield) return std::nullopt;
  const platform::Rect arrow = *shield;

  std::optional<platform::Screen> screen = screenUnderArrow(arrow);
  if (!screen) screen = needs_.shieldScreen();
  if (!screen) return std::nullopt;

  // With our chevron in the pile the bar has to stand in for it, so an armed or finished hide no
  // longer rules the bar out.
  if (!needs_.chevronInPile() && (needs_.hideArmed() || needs_.collapsed())) return std::nullopt;
  if (DodiRerBarGeometry::screenIsLocked()) return std::nullopt;
  if (screen->number && BarLookup::fullScreenWindowFills(*screen->number)) {
    heldForFullScreen_ = true;
    return std::nullopt;
  }
  return pile::PileBarPlace{arrow, *screen};
}

// The place is checked before a census is spent on it, and apply() checks it again because the bar
// may have changed while the census walked. When a census is already walking, the `why` of the
// later request is dropped and the first one is logged.
void PileBar::refresh(const std::string& why, bool walk) {
  if (!place()) {
    hide(why);
    return;
  }
  if (!walk) {
    apply(why);
    return;
  }
  // The census already walking applies the bar when it ends.
  if (walkInFlight_) return;
  // Set before the call, so that a census answering at once still leaves the flag false.
  walkInFlight_ = true;
  needs_.census(weakly(*this, [why](PileBar& self) {
    self.walkInFlight_ = false;
    self.walkedAt_ = platform::Clock::now();
    self.apply(why);
  }));
}

// Repeated applies with the same outcome write one line. hide() clears lastLine_ when it takes the
// bar down, so the next showing is logged even if nothing else differs.
void PileBar::noteLine(const std::string& line) {
  if (line == lastLine_) return;
  lastLine_ = line;
  DodiRerDiag::line(line);
}

void PileBar::apply(const std::string& why) {
  const auto where = place();
  if (!where) {
    hide(why);
    return;
  }
  const platform::Rect& arrow = where->rect;
  const platform::Screen& screen = where->screen;

  if (needs_.collapsed()) {
    // Only while our chevron sits in the pile: our own icons, under the hide.
    auto own = needs_.ownCells();
    if (own.empty()) {
      hide(why);
      return;
    }
    // Keys and cells are filled in step, so that the same index names the same icon in both.
    // cellItems_ is left alone here, as cells() does not run on this path.
    std::vector<std::string> keys;
    std::vector<HiddenIconStripView::Cell> shown;
    for (auto& [key, cell] : own) {
      keys.push_back(key);
      shown.push_back(std::move(cell));
    }
    if (!controller_) controller_ = std::make_unique<ApplePileBarController>();
    noteLine("PILEBAR (" + why + ") under the hide: " + joined(keys));
    controller_->show(std::move(shown), std::move(keys), arrow.midX(), barBottomY(screen), screen);
    return;
  }

  const PileMemory& memory = *needs_.memory;
  const std::vector<DodiRerBarItem>& cache = needs_.cache();
  const auto running = DodiRerIconOwners::runningOwners();
  std::map<std::string, DodiRerBarItem> collected;
  std::vector<std::string> stacked;
  if (!memory.arrowOpens()) {
    // Without an arrow that opens, what stands on the arrow's place is what the pile hides.
    for (const auto& item : cache) {
      // Touching edges do not count as standing on the arrow. With an arrow at 800..824, an item
      // at 776..800 is passed over and one at 790..815 is taken.
      if (!(item.frame.maxX() > arrow.minX() && arrow.maxX() > item.frame.minX())) continue;
      const std::string key = PileKey::of(item);
      stacked.push_back(key);
      // The first item under a key stays, so an icon read in this census is preferred to the
      // remembered copy added further down.
      collected.try_emplace(key, item);
    }
  }
  std::vector<std::string> remembered;
  for (const auto& [key, item] : memory.seen()) {
    // The memory keeps icons whose application has quit; without this test the bar would offer
    // icons that nobody is there to open.
    if (!running.contains(item.bundleID)) continue;
    remembered.push_back(key);
    collected.try_emplace(key, item);
  }
  std::set<std::string> read;
  for (const auto& item : cache) read.insert(PileKey::of(item));
  std::vector<DodiRerBarItem> items;
  // This settles which icons are shown. A key without a collected item is skipped below, and the
  // sort by name then replaces this order for the log and the cells alike.
  std::vector<std::string> order = ApplePileBar::pileIdentities(stacked, remembered, read, memory.goneNow(running));
  for (const auto& key : order) {
    const auto found = collected.find(key);
    if (found != collected.end()) items.push_back(found->second);
  }
  sortByDisplayName(items);

  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.displayName);
  // Edges are logged without their fraction: an arrow at 812.5 to 836.5 reads "812..836".
  noteLine("PILEBAR (" + why + ") Apple's arrow " + whole(arrow.minX()) + ".." + whole(arrow.maxX()) + " on a " +
           whole(screen.frame.width()) + " pt screen: " +
           (names.empty() ? std::string("nothing remembered is missing from the bar") : joined(names)) +
           (memory.arrowOpens() ? " + the button to Apple's pile" : ""));

  auto own = needs_.ownCells();
  // An arrow that opens is reason enough for a bar, since the button to the pile can stand there
  // alone.
  if (items.empty() && own.empty() && !memory.arrowOpens()) {
    hide("nothing remembered is missing from the bar");
    return;
  }
  // Nothing is shown or taken down here; a bar already up stays as it is. The refresh afterwards
  // comes back through apply(), so firstReadOwed() must answer false by then or another reading is
  // asked for.
  if (memory.arrowOpens() && needs_.firstReadOwed()) {
    // The memory knows little before the first reading; the bar shows once it ends.
    needs_.readPile(weakly(*this, [](PileBar& self) { self.refresh("Apple's pile was read", true); }));
    return;
  }

  if (!controller_) controller_ = std::make_unique<ApplePileBarController>();
  // Remembered icons come first, then our own, then the button, in the same order in both lists.
  // "more" cannot clash with a pile key, because PileKey::of puts the separator into every key it
  // makes.
  std::vector<std::string> keys;
  for (const auto& item : items) keys.push_back(PileKey::of(item));
  std::vector<HiddenIconStripView::Cell> shown = cells(items);
  for (auto& [key, cell] : own) {
    keys.push_back(key);
    shown.push_back(std::move(cell));
  }
  if (memory.arrowOpens()) {
    keys.emplace_back("more");
    shown.push_back(moreCell());
  }
  controller_->show(std::move(shown), std::move(keys), arrow.midX(), barBottomY(screen), screen);
}

std::vector<HiddenIconStripView::Cell> PileBar::cells(const std::vector<DodiRerBarItem>& items) {
  // Holds the remembered icons alone; our own cells and the button are not part of it.
  cellItems_ = items;
  std::vector<HiddenIconStripView::Cell> made;
  made.reserve(items.size());
  for (const auto& item : items) {
    // The item is captured by value, so a click still opens the right icon after cellItems_ has
    // been replaced.
    auto click = weakly(*this, [item](PileBar& self) {
      if (!self.place()) return;
      DodiRerDiag::eventLine("PILEBAR opened " + item.displayName);
      self.needs_.openItem(item);
    });
    made.push_back(HiddenIconStripView::Cell{item.rowIcon, item.displayName, std::move(click)});
  }
  return made;
}

HiddenIconStripView::Cell PileBar::moreCell() {
  auto click = weakly(*this, [](PileBar& self) {
    if (!self.place()) return;
    DodiRerDiag::eventLine("PILEBAR opened Apple's pile");
    self.needs_.openPile();
  });
  return HiddenIconStripView::Cell{BarRowIcon::symbol("chevron.left.2"), "More Hidden Icons", std::move(click)};
}

void PileBar::hide(const std::string& why) {
  // A bar that is not up is neither logged nor touched. The controller is kept after hiding, and
  // the next apply() shows the same one again.
  if (!controller_ || !controller_->isShown()) return;
  DodiRerDiag::line("PILEBAR taken down (" + why + ")");
  lastLine_.clear();
  controller_->hide();
}

// forControl_ lets a change through once, so repeated calls with the same answer do nothing. On
// the way in, apply() reaches place(), which asks needs_.chevronInPile() for itself; under a hide
// that must already answer true or the bar gets no place. On the way back the bar comes down at
// once, and a later refresh() may bring it up again.
void PileBar::followChevron(bool chevronInPile) {
  if (chevronInPile && !forControl_) {
    forControl_ = true;
    apply("\u2039 went into Apple's pile");  // takes the bar down when it has no place
  } else if (!chevronInPile && forControl_) {
    forControl_ = false;
    hide("\u2039 is back on the bar");
  }
}

void PileBar::setControllerForTesting(std::unique_ptr<ApplePileBarController> controller) {
  controller_ = std::move(controller);
}
