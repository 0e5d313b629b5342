// Another application's glyph changes, throttled and budgeted into layout refreshes of the
// packed cover.

#include "menu-bar/away/ForeignGlyphRefreshes.h"

#include "menu-bar/MenuBarLog.h"
#include "menu-bar/away/ForeignGlyphRefresh.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// A foreign application's glyph changes redraw at most this often.
constexpr platform::TimeInterval kForeignGlyphThrottle = 1.0;
// The budget key of a refresh that only repaints (no icon changed its size).
constexpr const char* kRepaintKey = "repaint";

const char* bit(bool on) { return on ? "1" : "0"; }

}  // namespace

ForeignGlyphRefreshes::ForeignGlyphRefreshes(Needs needs) : needs_(std::move(needs)) {}

ForeignGlyphRefreshes::~ForeignGlyphRefreshes() = default;

void ForeignGlyphRefreshes::foreignGlyphChanged(const std::string& bundleID, bool layoutChanged) {
  if (!DodiRerAnchorBroadcast::last().contains(bundleID)) {
    menuBarLog().notice("Tarnfold: glyph change from " + bundleID + " ignored - not a glyph we draw");
    return;
  }
  const platform::Date now = platform::Clock::now();
  menuBarLog().notice("Tarnfold: glyph change from " + bundleID + " layout=" + (layoutChanged ? "1" : "0"));
  needs_.noteChangeWhileAway(bundleID);

  if (layoutChanged) foreignGlyphPendingLayout_.insert(bundleID);

  // Within a second of the last refresh, fold this change into one timer. A clock that moved
  // back (now before the last refresh) runs at once rather than waiting on a stale time.
  if (lastForeignGlyphRefreshAt_ && now >= *lastForeignGlyphRefreshAt_ &&
      now < *lastForeignGlyphRefreshAt_ + kForeignGlyphThrottle) {
    if (!foreignGlyphRefreshTimer_) {
      const platform::TimeInterval wait = std::max(0.0, *lastForeignGlyphRefreshAt_ + kForeignGlyphThrottle - now);
      foreignGlyphRefreshTimer_ = platform::Timer::scheduled(
          wait, false, platform::RunLoopMode::common,
          [weak = platform::WeakRef<ForeignGlyphRefreshes>(this)](platform::Timer&) {
            ForeignGlyphRefreshes* self = weak.get();
            if (!self) return;
            self->foreignGlyphRefreshTimer_.reset();
            self->runForeignGlyphRefresh(platform::Clock::now());
          });
    }
    return;
  }
  if (foreignGlyphRefreshTimer_) {
    foreignGlyphRefreshTimer_->invalidate();
    foreignGlyphRefreshTimer_.reset();
  }
  runForeignGlyphRefresh(now);
}

void ForeignGlyphRefreshes::runForeignGlyphRefresh(platform::Date at) {
  // A resize is budgeted per application; plain repaints share one key.
  const std::string key = foreignGlyphPendingLayout_.empty() ? kRepaintKey : *foreignGlyphPendingLayout_.begin();
  std::vector<platform::Date>& stamps = foreignGlyphRefreshTimes_[key];
  ForeignGlyphRefresh::Spent spent = ForeignGlyphRefresh::spend(at, stamps);
  stamps = std::move(spent.kept);
  if (!spent.allowed) {
    // The pending sizes stay for the next announcement.
    menuBarLog().notice("Tarnfold: foreign glyph refresh for " + key + " over budget - skipped");
    return;
  }

  lastForeignGlyphRefreshAt_ = at;
  const bool resized = !foreignGlyphPendingLayout_.empty();
  foreignGlyphPendingLayout_.clear();
  menuBarLog().notice(std::string("Tarnfold: foreign glyph refresh (resized=") + bit(resized) +
                      " collapsed=" + bit(needs_.collapsed()) + " cover=" + bit(needs_.hasCover()) +
                      " tightLayout=" + bit(needs_.packedLayoutShowing()) + ")");
  needs_.refreshTightLayout();
}
