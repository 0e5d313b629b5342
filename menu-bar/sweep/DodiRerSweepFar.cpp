// The far spacers: eleven spacers seated just left of the sweep spacer, so that items which
// still find room on the other displays' bars overflow there too.

#include "menu-bar/sweep/DodiRerSweep.h"

#include "app/DodiRerDiag.h"
#include "app/StatusItemPositions.h"
#include "menu-bar/sweep/DodiRerSweepPlan.h"
#include "menu-bar/sweep/DodiRerSweepText.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

using DodiRerSweepText::number;
using DodiRerSweepText::quotedList;

// A spacer this far in from the screen's right edge, or further, sits in the system's pile.
constexpr double kPileInset = 12;
// With the sweep spacer at 900, a far spacer at 900.4 is still in place and one at 901 is
// misplaced.
constexpr double kMisplacedPt = 0.5;
// In seconds: the least time between two new searches caused by refused far spacers.
constexpr double kRefusedSearchGap = 60;

void log(const std::string& text) { DodiRerDiag::line(text); }

// Must give the same names as the constructor, since positions are stored under them.
std::string farBase(std::size_t index) { return std::string(DodiRerSweep::kFarBase) + std::to_string(index); }

}  // namespace

void DodiRerSweep::farUp(int run, std::function<void()> then) {
  // Without a fit there is no position to seat the spacers beside, so they are lowered and the run
  // ends here; `then` is not called. The wait of 0.6 s is needed only if lowering them changed the
  // bar.
  if (!state_.lastGood) {
    const bool anyShown = std::ranges::any_of(state_.farItems, [](const auto& far) { return far->isVisible(); });
    farDown();
    if (anyShown) {
      after(0.6, run, [this] { finishSettling(); });
    } else {
      finishSettling();
    }
    return;
  }
  seatFar(*state_.lastGood, DodiRerSweepPlan::farLengths(state_.farCap), std::nullopt, run, std::move(then));
}

void DodiRerSweep::farDown() {
  for (const auto& far : state_.farItems) {
    if (far->isVisible()) far->setVisible(false);
    far->setLength(0);
  }
}

// Without `only`, all the far spacers are seated under their present names; with it, just the
// listed ones, each under a fresh name. They are shown at length 0 here and get their lengths in
// checkFar, once their order in the bar is known to be right.
void DodiRerSweep::seatFar(double placement, const std::vector<double>& lengths, std::optional<std::set<int>> only,
                           int run, std::function<void()> then) {
  // A repair of a few spacers doesn't move this time, since checkFar takes it as the start of a
  // full seating.
  if (!only) state_.farSeatStartedAt = platform::Clock::now();
  const auto placements = DodiRerSweepPlan::farPlacements(placement);
  for (std::size_t i = 0; i < state_.farItems.size() && i < placements.size(); ++i) {
    const bool fresh = only && only->contains(static_cast<int>(i));
    if (only && !fresh) continue;
    auto& far = *state_.farItems[i];
    far.setLength(0);
    far.setVisible(false);
    // Renewed before the key is built below, so that the position is stored under the new name.
    if (fresh) far.setAutosaveName(StatusItemPositions::renewName(farBase(i)));
    if (std::isfinite(placements[i])) {
      const auto key = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(farBase(i)));
      platform::Defaults::standard().set(key, placements[i]);
    }
    // A length of zero or less means this spacer isn't used; it stays hidden, and checkFar then
    // skips it.
    if (i < lengths.size() && lengths[i] > 0) far.setVisible(true);
  }
  after(0.35, run, [this, placement, lengths, only, run, then = std::move(then)] {
    checkFar(placement, lengths, only, run, then);
  });
}

void DodiRerSweep::checkFar(double placement, const std::vector<double>& lengths,
                            const std::optional<std::set<int>>& only, int run, std::function<void()> then) {
  // Empty while the sweep spacer is hidden, as farOnly leaves it. No far spacer can then count as
  // misplaced.
  const auto sweep = shownFrame(state_.item.get());
  const auto screen = spacerScreen();
  const std::optional<double> pileEdge =
      screen ? std::optional(screen->frame.maxX() - kPileInset) : std::nullopt;

  std::vector<double> overflowed;
  std::vector<double> misplacedEdges;
  std::set<int> misplaced;
  for (std::size_t i = 0; i < state_.farItems.size(); ++i) {
    const auto far = shownFrame(state_.farItems[i].get());
    if (!far) continue;
    // Tested before the order, because a spacer in the pile also lies right of the sweep spacer.
    // On a screen ending at 1512 the edge is 1500, so one at 1503 has overflowed and needs no
    // repair.
    if (pileEdge && far->minX() >= *pileEdge) {
      overflowed.push_back(far->minX());
    } else if (sweep && far->minX() > sweep->minX() + kMisplacedPt) {
      misplaced.insert(static_cast<int>(i));
      misplacedEdges.push_back(far->minX());
    }
  }
  if (!overflowed.empty()) {
    log("SWEEP far " + std::to_string(overflowed.size()) + " spacer(s) in Apple's overflow pile at " +
        quotedList(overflowed) + " - overflowed, not misplaced");
  }

  if (misplaced.empty()) {
    state_.farSeatAfterScreenChange = false;
    // Only now do the spacers take up room; widening them earlier could push items out from the
    // wrong place.
    for (std::size_t i = 0; i < state_.farItems.size() && i < lengths.size(); ++i)
      state_.farItems[i]->setLength(lengths[i]);
    log("SWEEP far up  " + std::to_string(state_.farItems.size()) + " spacers for " +
        std::to_string(otherScreens().size()) + " other screen(s)");
    // A full seating that began after the latest screen change already covers it, so
    // finishSettling need not repeat it. One that began earlier leaves the flag set.
    if (state_.screensChangedWhileSettling && state_.farSeatStartedAt > state_.screensChangedAt) {
      // This seating already saw the new displays.
      state_.screensChangedWhileSettling = false;
      log("SWEEP far seated after the screen change - not seated a second time");
    }
    // The bar is reported as moved twice while the new lengths take effect, then the run goes on
    // after 0.6 s.
    after(0.15, run, [this] { barMoved(); });
    after(0.35, run, [this] { barMoved(); });
    after(0.6, run, [this, then = std::move(then)] {
      // A given `then` replaces finishSettling, so it has to see to the end of the run itself.
      if (then) return then();
      finishSettling();
    });
    return;
  }

  const std::string edges = quotedList(misplacedEdges);
  // First failure: only the misplaced spacers are seated again. That second pass arrives here with
  // `only` set, so fresh names are tried once per seating.
  if (!only) {
    log("SWEEP far " + std::to_string(misplaced.size()) + " spacer(s) landed right of the sweep spacer (" +
        number(sweep->minX()) + ") at " + edges + " - fresh name");
    seatFar(placement, lengths, misplaced, run, std::move(then));
    return;
  }
  if (state_.farSeatAfterScreenChange) {
    // Cleared first, so one screen change leads to one new search. finishSettling isn't called on
    // this path; the run's end is left to reSweep.
    state_.farSeatAfterScreenChange = false;
    log("SWEEP far still right of the sweep spacer at " + edges + " after a screen change - searching the sweep again");
    farDown();
    reSweep();
    return;
  }
  log("SWEEP far REFUSED - " + std::to_string(misplaced.size()) + " far spacer(s) still right of the sweep spacer at " +
      edges + " after a fresh name; far spacers kept down");
  farDown();
  const auto others = otherScreens().size();
  const platform::Date now = platform::Clock::now();
  // lastRefusedFarSearch starts at minus infinity, so the first refusal passes. Another one 40 s
  // later doesn't, and the run settles with the far spacers down.
  if (others > 0 && now - state_.lastRefusedFarSearch > kRefusedSearchGap) {
    state_.lastRefusedFarSearch = now;
    log("SWEEP far REFUSED with " + std::to_string(others) + " other screen(s) - searching the sweep again once");
    reSweep();
    return;
  }
  after(0.6, run, [this] { finishSettling(); });
}

// Looks before seating, because seating hides and shows the spacers. Starting from 2 it looks up
// to three times, 0.5 s apart, which gives the bar time to settle after a display change.
void DodiRerSweep::farKeptOrSeated(int looksLeft) {
  const int run = state_.generation;
  const auto screen = spacerScreen();
  const std::optional<double> pileEdge =
      screen ? std::optional(screen->frame.maxX() - kPileInset) : std::nullopt;
  bool inPlace = false;
  if (state_.lastGood) {
    const auto lengths = DodiRerSweepPlan::farLengths(state_.farCap);
    const auto x = ownMinX();
    // Without a frame for our icons there is nothing to compare with, and nothing counts as in
    // place.
    inPlace = state_.farItems.size() == lengths.size() && x.has_value();
    for (std::size_t i = 0; inPlace && i < state_.farItems.size(); ++i) {
      const auto& far = *state_.farItems[i];
      if (lengths[i] <= 0) {
        inPlace = !far.isVisible();
        continue;
      }
      const auto frame = far.window() ? std::optional(far.window()->frame()) : std::nullopt;
      // Looser than checkFar: being left of our icons is enough, whatever the sweep spacer's
      // position.
      const bool overflowedOrLeft = frame && ((pileEdge && frame->minX() >= *pileEdge) || frame->minX() < *x);
      // An exact comparison works because checkFar set the lengths from the same farLengths list;
      // a changed farCap shows up here as a mismatch.
      inPlace = far.isVisible() && far.length() == lengths[i] && overflowedOrLeft;
    }
  }
  if (inPlace) {
    log("SWEEP far spacers already in place - kept (" + std::to_string(2 - looksLeft) + " look(s) waited)");
    state_.farSeatAfterScreenChange = false;
    after(0.15, run, [this] { barMoved(); });
    after(0.35, run, [this] { barMoved(); });
    after(0.6, run, [this] { finishSettling(); });
    return;
  }
  // Without a fit another look can't succeed, so farUp is called at once and lowers the spacers.
  if (looksLeft > 0 && state_.lastGood) {
    after(0.5, run, [this, looksLeft] { farKeptOrSeated(looksLeft - 1); });
    return;
  }
  const auto sweep =
      state_.item && state_.item->window() ? std::optional(state_.item->window()->frame()) : std::nullopt;
  log("SWEEP seating the far spacers; sweep spacer from " + (sweep ? number(sweep->minX()) : std::string("none")) +
      ", far " + farDescriptions());
  farUp(run, nullptr);
}

// For the log: "off" marks a hidden spacer, "-" one without a window, and the length after the
// slash is cut to a whole number.
std::string DodiRerSweep::farDescriptions() const {
  std::string out;
  for (const auto& far : state_.farItems) {
    if (!out.empty()) out += " ";
    if (!far->isVisible()) out += "off ";
    out += far->window() ? number(far->window()->frame().minX()) : std::string("-");
    out += "/" + std::to_string(static_cast<long long>(std::trunc(far->length())));
  }
  return out;
}

std::string DodiRerSweep::farShapes() const {
  std::string out;
  for (const auto& far : state_.farItems) {
    if (!out.empty()) out += " ";
    out += far->isVisible() ? "v" : "h";
    if (const auto* window = far->window()) {
      out += number(window->frame().minX()) + "+" + number(window->frame().width());
    }
  }
  return out;
}

void DodiRerSweep::farOnly(double cap, const std::string& why, int run) {
  log("SWEEP " + why + " - the main bar has room; far spacers only, under " + number(cap) + " pt");
  state_.item->setLength(0);
  state_.item->setVisible(false);
  // Set before farUp, which works out the far lengths from it. The sweep counts as up although its
  // own spacer is hidden.
  state_.farCap = cap;
  state_.isUp = true;
  farUp(run, nullptr);
}

std::vector<platform::Screen> DodiRerSweep::otherScreens() const {
  const auto own = spacerScreen();
  std::vector<platform::Screen> others;
  for (auto& screen : platform::Screens::all()) {
    // Compared by number when our screen carries one, otherwise by frame. If our screen is
    // unknown, every screen counts as another.
    const bool same = own && (own->number ? screen.number == own->number : screen.frame == own->frame);
    if (!same) others.push_back(std::move(screen));
  }
  return others;
}

// The largest room on another display once the strip from `keeping` to our screen's right edge is
// set aside there too. With our edge at 1512 and keeping at 1212 the strip is 300, so a display
// from 1512 to 3432 without a notch has 1920 - 300 = 1620. No other display gives 0; a display
// narrower than the strip gives a negative room.
double DodiRerSweep::otherScreensRoom(double keeping) const {
  const auto own = spacerScreen();
  const double right = own ? own->frame.maxX() : keeping;
  const double keep = std::max(right - keeping, 0.0);
  std::optional<double> best;
  for (const auto& screen : otherScreens()) {
    const double start = std::max(screen.notchRightEdge.value_or(screen.frame.minX()), screen.frame.minX());
    const double room = screen.frame.maxX() - start - keep;
    if (!best || room > *best) best = room;
  }
  return best.value_or(0);
}
