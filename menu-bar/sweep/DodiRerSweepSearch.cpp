// The length search after a fit: long enough that the items left of the spacer overflow, short
// enough that the spacer does not overflow itself.

#include "menu-bar/sweep/DodiRerSweep.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/sweep/DodiRerSweepPlan.h"
#include "menu-bar/sweep/DodiRerSweepText.h"
#include "platform/Defaults.h"
#include "platform/StatusItem.h"
#include "platform/Value.h"

#include <algorithm>
#include <cmath>

namespace {

using DodiRerSweepText::frame;
using DodiRerSweepText::number;

constexpr double kArrowGap = 6 + 2;  // kept between the arrow and the spacer
constexpr double kLeastLength = 20;
constexpr double kFitPt = 4;
constexpr double kDefaultRoom = 46;
constexpr double kRecordReach = 48;
constexpr double kOtherScreenMargin = 60;
constexpr int kMostShortenings = 15;
constexpr int kComparisons = 9;
constexpr int kPushes = 9;
constexpr int kFitLooks = 7;

const std::string kOverflowedItself = "SWEEP refused  the spacer overflowed itself at every length";
const std::string kNoLength = "the push found no length that raises the chevron";
const std::string kSweptAll = "the push swept the spacer at every length";

void log(const std::string& text) { DodiRerDiag::line(text); }

platform::Defaults& defaults() { return platform::Defaults::standard(); }

double doubling(double base, int steps) { return base * std::pow(2.0, std::min(steps, 8)); }

}  // namespace

std::string DodiRerSweep::noPushKey() const { return kNoPushPrefix + std::to_string(screenKey()); }

void DodiRerSweep::takeWidth(const platform::Rect& arrow, double placement, double target, int run,
                             std::optional<double> fittedPush) {
  double length = target - arrow.maxX() - kArrowGap;
  if (length < kLeastLength) {
    return refuse("SWEEP refused  no room between the chevron (" + number(arrow.maxX()) + ") and our icons (" +
                  number(target) + ")");
  }
  if (fittedPush) length = std::min(*fittedPush, length);
  log("SWEEP calibrated placement " + number(placement) + " after " + std::to_string(state_.attempts) +
      " attempts; chevron " + frame(arrow) + " length " + number(length));
  state_.item->setLength(length);
  state_.isUp = true;
  after(0.2, run, [this] { barMoved(); });
  after(0.6, run, [this, run] { settle(std::nullopt, 0, run, 0, std::nullopt, std::nullopt); });
}

void DodiRerSweep::settle(std::optional<std::vector<double>> previous, int tries, int run, int shortenings,
                          std::optional<double> fits, std::optional<double> tooLong) {
  const auto spacer = shownFrame(state_.item.get());
  const auto arrow = chevronFrame();
  const platform::Rect s = spacer.value_or(platform::Rect{});
  const platform::Rect a = arrow.value_or(platform::Rect{});
  const std::vector<double> reading{s.minX(), s.maxX(), a.minX(), a.maxX()};

  const auto wait = [&] {
    if (tries > kComparisons) return refuse("SWEEP refused  the bar did not settle");
    after(0.3, run, [this, reading, tries, run, shortenings, fits, tooLong] {
      settle(reading, tries + 1, run, shortenings, fits, tooLong);
    });
  };
  if (!previous) {
    barMoved();
    return wait();
  }
  if (*previous != reading) barMoved();
  if (!DodiRerSweepPlan::settled(*previous, reading)) return wait();

  const double curLen = state_.item->length();
  const auto x = ownMinX();
  if (!x) return settleShield(spacer, arrow, run);
  const bool spacerFits = std::abs(s.maxX() - *x) <= kFitPt && a.maxX() <= s.minX() + 1;

  double next = 0;
  if (spacerFits) {
    if (!(tooLong && *tooLong - curLen > 6 && shortenings <= kMostShortenings)) return settleShield(spacer, arrow, run);
    next = (*tooLong + curLen) / 2;
  } else {
    if (shortenings > kMostShortenings) return refuse(kOverflowedItself);
    if (fits && *fits < curLen - 0.5) {
      next = curLen - *fits <= 6 ? *fits : (*fits + curLen) / 2;
    } else {
      next = fits ? curLen - 6 : curLen - doubling(6, shortenings);
      if (next < kLeastLength) return refuse(kOverflowedItself);
    }
  }

  const bool longer = next > curLen;
  std::string line = "SWEEP spacer " + std::string(longer ? "fitted" : "overflowed itself") + " (spacer " +
                     frame(spacer) + "  chevron " + frame(arrow) + ") - length " + number(next);
  if (!longer) {
    line += "  far " + farShapes() + "  items " + number(s.minX() - 40) + ".." + number(*x + 1) + " " +
            mainBarItemsBetween(s.minX() - 40, *x + 1);
  }
  log(line);
  state_.item->setLength(next);
  const auto nextFits = longer ? std::optional(curLen) : fits;
  const auto nextTooLong = longer ? tooLong : std::optional(curLen);
  after(0.2, run, [this] { barMoved(); });
  after(0.6, run, [this, run, shortenings, nextFits, nextTooLong] {
    settle(std::nullopt, 0, run, shortenings + 1, nextFits, nextTooLong);
  });
}

void DodiRerSweep::settleShield(const std::optional<platform::Rect>& spacer, const std::optional<platform::Rect>& arrow,
                                int run) {
  if (!shieldChevron()) return refuse("SWEEP refused  the shield could not cover Apple's chevron");
  log("SWEEP settled  spacer " + frame(spacer) + "  chevron " + frame(arrow));
  farUp(run, nullptr);
}

void DodiRerSweep::pushOut(double target, int run) {
  const auto record = storedPair(noPushKey());
  const bool usable = record && std::abs((*record)[0] - target) <= kRecordReach;
  const double kept = usable ? target - (*record)[0] + (*record)[1] : 0;
  const std::string why = "the last push here found no length (fit " + number(kept) + ")";
  if (usable && !mainHasNotch()) return upAtFit(kept, why, target, run);

  const auto notch = notchRightX();
  const int key = screenKey();
  const auto room = state_.fittedRooms.find(key);
  const double length = notch ? target - *notch - (room != state_.fittedRooms.end() ? room->second : kDefaultRoom) : 0;
  if (!notch || length < kLeastLength) {
    return refuse("SWEEP refused  Apple's chevron has no frame and there is no notch edge to push to");
  }
  if (usable && !otherScreens().empty()) {
    const double elsewhere = std::min(otherScreensRoom(target), kept - kOtherScreenMargin);
    if (elsewhere >= kLeastLength) return farOnly(elsewhere, why, run);
  }
  log("SWEEP no chevron yet - pushing toward the notch at " + number(*notch) + "  [no-push record " +
      DodiRerSweepText::plainList(record.value_or(std::vector<double>{})) + " own " + number(target) + " other " +
      std::to_string(otherScreens().size()) + " room " + number(otherScreensRoom(target)) + " key " +
      std::to_string(key) + "]");
  state_.isUp = true;
  state_.item->setLength(length);
  after(0.6, run, [this, length, target, run] { push(length, 0, target, run, std::nullopt, std::nullopt); });
}

void DodiRerSweep::push(double length, int tries, double target, int run, std::optional<double> tooShort,
                        std::optional<double> tooLong) {
  const auto spacer = shownFrame(state_.item.get());
  const auto arrow = chevronFrame();
  const int n = tries + 1;
  const double step = doubling(20, tries);
  log("SWEEP push " + std::to_string(n) + " length " + number(length) + "  spacer " + frame(spacer) + "  chevron " +
      frame(arrow));
  const bool last = n > kPushes;
  const bool atIcons = spacer && std::abs(spacer->maxX() - target) <= kFitPt;

  const auto apply = [&](double next) {
    if (next > length) tooShort = length;
    if (next < length) tooLong = length;
    state_.item->setLength(next);
    after(0.6, run, [this, next, n, target, run, tooShort, tooLong] { push(next, n, target, run, tooShort, tooLong); });
  };
  const auto lengthen = [&] {
    const double next = tooLong ? (*tooLong + length) / 2 : length + step;
    if (next > length + 0.5) return apply(next);
    giveUpPush(kNoLength, length, atIcons, target, run, tooShort);
  };
  const auto shorten = [&] {
    const double next = tooShort ? (*tooShort + length) / 2 : std::max(kLeastLength, length - step);
    if (next < length - 0.5) return apply(next);
    giveUpPush(kSweptAll, length, atIcons, target, run, tooShort);
  };

  if (atIcons && arrow && arrow->maxX() <= spacer->minX() + 1) {
    defaults().remove(noPushKey());
    if (const auto notch = notchRightX()) state_.fittedRooms[screenKey()] = target - *notch - length;
    return takeWidth(*arrow, state_.lastGood.value_or(0), target, run, length);
  }
  if (last) return giveUpPush(kNoLength, length, atIcons, target, run, tooShort);
  if (atIcons && !arrow) return lengthen();
  shorten();
}

void DodiRerSweep::giveUpPush(const std::string& reason, double length, bool atIcons, double target, int run,
                              std::optional<double> tooShort) {
  double kept = 0;
  if (atIcons) {
    kept = std::max(length, tooShort.value_or(0));
  } else if (!tooShort) {
    return refuse("SWEEP refused  " + reason);
  } else {
    kept = *tooShort;
  }
  const auto write = [&] { defaults().set(noPushKey(), platform::ValueArray{target, kept}); };
  if (mainHasNotch()) {
    if (!otherScreens().empty()) {
      const double room = std::min(otherScreensRoom(target), kept - kOtherScreenMargin);
      if (room >= kLeastLength) {
        write();
        return farOnly(room, reason, run);
      }
    }
    return refuse("SWEEP refused  " + reason);
  }
  write();
  upAtFit(kept, reason, target, run);
}

void DodiRerSweep::upAtFit(double length, const std::string& why, double target, int run) {
  const auto menusBefore = notchRightX();
  log("SWEEP " + why + " - the spacer stays at " + number(length) + " and the far spacers fill beside the menus");
  state_.item->setLength(length);
  state_.farCap.reset();
  state_.isUp = true;
  farUp(run, [this, length, why, target, menusBefore, run] { checkFit(length, why, target, menusBefore, 0, run); });
}

void DodiRerSweep::checkFit(double length, const std::string& why, double target, std::optional<double> menusBefore,
                            int looks, int run) {
  const auto spacer = shownFrame(state_.item.get());
  const auto arrow = chevronFrame();
  const auto menusNow = notchRightX();
  const bool atIcons = spacer && std::abs(spacer->maxX() - target) <= kFitPt;
  const bool menusChanged = menusBefore && (!menusNow || *menusBefore - *menusNow > 1);
  const std::optional<int> itemsLeft = spacer ? mainBarItemsLeft(spacer->minX()) : std::nullopt;
  const bool arrowLeft = arrow && spacer && arrow->maxX() <= spacer->minX() + 1;
  const std::string line = "look " + std::to_string(looks + 1) + "  spacer " + frame(spacer) + "  chevron " +
                           frame(arrow) + "  items left of it " +
                           (itemsLeft ? std::to_string(*itemsLeft) : std::string("?")) + "  menus end " +
                           (menusBefore ? number(*menusBefore) : std::string("?")) + " -> " +
                           (menusNow ? number(*menusNow) : std::string("?"));

  if (atIcons && !menusChanged && (arrowLeft || itemsLeft == 0)) {
    log("SWEEP settled at the fit  " + line);
    return finishSettling();
  }
  if (!atIcons && looks >= 1 && !state_.staleFitSearched && spacer && spacer->maxX() > target + kFitPt) {
    state_.staleFitSearched = true;
    log("SWEEP the fit " + number(length) + " put the spacer right of our icons (" + line +
        ") - the stored fit is stale here, searching the length again");
    defaults().remove(noPushKey());
    state_.item->setLength(0);
    farDown();
    after(0.6, run, [this, target, run] { pushOut(target, run); });
    return;
  }
  if (!menusChanged && looks + 1 <= kFitLooks) {
    log("SWEEP at the fit, not yet  " + line);
    after(0.4, run, [this, length, why, target, menusBefore, looks, run] {
      checkFit(length, why, target, menusBefore, looks + 1, run);
    });
    return;
  }
  log("SWEEP the fit hid nothing for sure (" + line + ") - far spacers only");
  state_.item->setLength(0);
  state_.item->setVisible(false);
  farDown();
  if (!otherScreens().empty()) {
    const double room = std::min(otherScreensRoom(target), length - kOtherScreenMargin);
    if (room >= kLeastLength) {
      after(0.6, run, [this, room, why, run] { farOnly(room, why, run); });
      return;
    }
  }
  refuse("SWEEP refused  " + why);
}
