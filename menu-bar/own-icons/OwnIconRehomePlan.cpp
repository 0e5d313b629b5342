/*
 * Works out from plain positions and id lists which icons have to move, in what order and to
 * where. Icons that stand on each other or on the arrow are found first, and split then looks for
 * gaps among the remaining ones. The order functions compare what shows with what is remembered,
 * and the target functions pick an x to aim for. Search turns such a target into successive
 * placements, one call for each try. Apart from Search, which carries its bounds and counts
 * between calls, the functions keep no state and work from their arguments alone.
 */
#include "menu-bar/own-icons/OwnIconRehomePlan.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace OwnIconRehomePlan {

namespace {

// Two spans cover each other when they share at least half of the narrower one. 100 to 120 and 108
// to 140 share 12 of 20 and do; 100 to 120 and 112 to 140 share 8 and don't. Spans that only
// touch, or have no width, never do.
bool cover(double a, double b, double c, double d) {
  const double overlap = std::min(b, d) - std::max(a, c);
  return overlap > 0 && overlap >= std::min(b - a, d - c) / 2;
}

bool isOtherApp(const std::string& id) { return id.starts_with("app:"); }
// Both spellings of the prefix occur in the test, with one colon and with two; isOtherApp is true
// for either.
bool isApple(const std::string& id) { return id.starts_with("app:com.apple.") || id.starts_with("app::com.apple."); }

std::optional<std::size_t> firstIndex(const std::vector<std::string>& list, const std::string& id) {
  const auto found = std::find(list.begin(), list.end(), id);
  if (found == list.end()) return std::nullopt;
  return static_cast<std::size_t>(found - list.begin());
}

// Returns the icons left of the last gap that counts, so the group at the right is the one that
// stays. Icons at 100 to 120, 125 to 145 and 200 to 220 have gaps of 5 and 55, which puts the cut
// before the third and returns the first two. Stacked icons are left out first, as their positions
// would distort the gaps.
std::set<std::string> splitWhere(const std::vector<Icon>& icons, const std::set<std::string>& stacked,
                                 const std::vector<std::string>* layout) {
  std::vector<Icon> rest;
  for (const Icon& icon : icons) {
    if (!stacked.contains(icon.id)) rest.push_back(icon);
  }
  std::stable_sort(rest.begin(), rest.end(), [](const Icon& a, const Icon& b) { return a.minX < b.minX; });
  std::size_t cut = 0;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (!(rest[i].minX - rest[i - 1].maxX > 12)) continue;
    // A gap the user made with another application's icon in between stays.
    if (layout && hasForeignBetween(rest[i - 1].id, rest[i].id, *layout)) continue;
    // A later gap overwrites an earlier one; with no gap that counts, cut stays 0 and the result
    // is empty.
    cut = i;
  }
  std::set<std::string> result;
  for (std::size_t i = 0; i < cut; ++i) result.insert(rest[i].id);
  return result;
}

}  // namespace

std::set<std::string> stacked(const std::vector<Icon>& icons, std::optional<Span> chevron) {
  std::set<std::string> result;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    for (std::size_t j = i + 1; j < icons.size(); ++j) {
      if (cover(icons[i].minX, icons[i].maxX, icons[j].minX, icons[j].maxX)) {
        result.insert(icons[i].id);
        result.insert(icons[j].id);
      }
    }
  }
  // An icon on the arrow counts as stacked even when it touches none of our other icons.
  for (const auto& id : onArrow(icons, chevron)) result.insert(id);
  return result;
}

std::set<std::string> onArrow(const std::vector<Icon>& icons, std::optional<Span> chevron) {
  std::set<std::string> result;
  if (!chevron) return result;
  for (const Icon& icon : icons) {
    if (cover(icon.minX, icon.maxX, chevron->minX, chevron->maxX)) result.insert(icon.id);
  }
  return result;
}

std::set<std::string> split(const std::vector<Icon>& icons, const std::set<std::string>& stacked) {
  return splitWhere(icons, stacked, nullptr);
}

std::set<std::string> split(const std::vector<Icon>& icons, const std::set<std::string>& stacked,
                            const std::vector<std::string>& layout) {
  // An empty layout can't excuse a gap, so it is passed on as no layout at all.
  return splitWhere(icons, stacked, layout.empty() ? nullptr : &layout);
}

bool hasForeignBetween(const std::string& first, const std::string& second, const std::vector<std::string>& layout) {
  const auto a = firstIndex(layout, first);
  const auto b = firstIndex(layout, second);
  // The ids need at least one entry between them in this order. The test also refuses a second id
  // that comes before the first, which would otherwise give any_of a reversed range.
  if (!a || !b || *b < *a + 2) return false;
  return std::any_of(layout.begin() + static_cast<std::ptrdiff_t>(*a + 1),
                     layout.begin() + static_cast<std::ptrdiff_t>(*b), isOtherApp);
}

// Both lists are cut down to the ids they share, so an icon known to only one of them never causes
// a move. With b, a, c showing and a, b, c remembered, the anchor is c and the moving icons are b,
// then a.
std::optional<Misordered> misordered(const std::vector<std::string>& showing,
                                     const std::vector<std::string>& remembered) {
  std::vector<std::string> r, s;
  for (const auto& id : remembered) {
    if (std::find(showing.begin(), showing.end(), id) != showing.end()) r.push_back(id);
  }
  for (const auto& id : showing) {
    if (std::find(r.begin(), r.end(), id) != r.end()) s.push_back(id);
  }
  if (s == r) return std::nullopt;
  Misordered result;
  // The list r can't be empty here: s would be empty too, and the equal lists would have returned
  // above.
  result.anchor = r.back();
  result.moving.assign(r.rbegin() + 1, r.rend());
  return result;
}

// Sorts so that the rightmost icon comes first and the control comes last. Remembered order is
// used only when it knows every id but the control; mixing list ranks with screen positions would
// compare unlike numbers. An id without a known position ranks as x 0.
std::vector<std::string> queue(const std::vector<std::string>& ids, const std::vector<std::string>& remembered,
                               const std::unordered_map<std::string, double>& onScreenMinX,
                               const std::string& control) {
  const auto onScreen = [&](const std::string& id) {
    const auto found = onScreenMinX.find(id);
    return found == onScreenMinX.end() ? 0.0 : found->second;
  };
  const bool allRemembered =
      !remembered.empty() && std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
        return id == control || firstIndex(remembered, id).has_value();
      });
  const auto rank = [&](const std::string& id) -> double {
    if (allRemembered) {
      if (const auto index = firstIndex(remembered, id)) return 10000.0 * static_cast<double>(*index);
    }
    return onScreen(id);
  };
  std::vector<std::string> result = ids;
  std::stable_sort(result.begin(), result.end(), [&](const std::string& a, const std::string& b) {
    const bool aControl = a == control;
    const bool bControl = b == control;
    // The control is settled before any rank is compared, and two controls count as equal, which
    // keeps the comparison a valid ordering.
    if (aControl || bControl) return !aControl && bControl;
    return rank(a) > rank(b);
  });
  return result;
}

std::optional<double> unknownIconTarget(const std::string& id, const std::vector<Anchor>& anchors,
                                        const std::string& control) {
  std::vector<Anchor> candidates;
  if (id != control) {
    std::copy_if(anchors.begin(), anchors.end(), std::back_inserter(candidates),
                 [&](const Anchor& anchor) { return anchor.id != control; });
  }
  // The control serves as an anchor when it is the icon being placed or when there is no other;
  // without any anchor the result is empty.
  if (candidates.empty()) candidates = anchors;
  std::optional<double> smallest;
  for (const Anchor& anchor : candidates) {
    if (!smallest || anchor.minX < *smallest) smallest = anchor.minX;
  }
  return smallest;
}

// A larger placement lies further left, so an icon that landed left of its target needs a smaller
// one. Misses on one side only widen the step; once both sides are known the search halves the
// interval. If 100 lands too far right, 110 is tried next; if that lands too far left, 105
// follows.
Step Search::next(double placement, std::optional<double> landedMaxX, bool inPile, double targetX) {
  ++attempts;
  // Written as a negated comparison so that a position that isn't a number is refused as well.
  if (!landedMaxX || !(*landedMaxX > 0)) return Step::refused("the icon reported no slot");
  if (!inPile && std::abs(*landedMaxX - targetX) <= 4) return Step::landed();
  // Tested after the landing, so the 24th try still counts if it lands.
  if (attempts > 23) return Step::refused(fmt::format("no slot beside our icons after {} tries", attempts));
  // An icon in a pile has to go right even when its position already matches the target.
  const bool wantsRight = inPile || targetX > *landedMaxX;
  if (wantsRight) {
    leftOf = std::min(leftOf.value_or(placement), placement);
  } else {
    rightOf = std::max(rightOf.value_or(placement), placement);
  }
  if (leftOf && rightOf) {
    if (*leftOf - *rightOf > 0.5) return Step::tryAt((*leftOf + *rightOf) / 2);
    return Step::refused(fmt::format("no slot between {:.1f} and {:.1f}", *rightOf, *leftOf));
  }
  ++sameSideMisses;
  // The steps are 10, 20, 40 and then 80 for each further miss.
  const double step = 10.0 * std::pow(2.0, std::min(sameSideMisses, 4) - 1);
  if (!wantsRight) return Step::tryAt(placement + step);
  // Going right never more than halves the placement, so a positive one stays positive.
  return Step::tryAt(std::max(placement - step, placement / 2));
}

// With our left edge at 900, another application's item at 950 to 980 and applets from 985 and
// 1015, the reach is 980 and the target 985. Without another application's item reaching past our
// edge, or without an item beyond it, there is no target.
std::optional<double> firstArrangeTarget(double ownMinX, const std::vector<BarItem>& items) {
  std::vector<BarItem> sorted = items;
  std::stable_sort(sorted.begin(), sorted.end(), [](const BarItem& a, const BarItem& b) { return a.minX < b.minX; });
  std::optional<double> reachRight;
  for (auto item = sorted.rbegin(); item != sorted.rend(); ++item) {
    if (!item->isApplet && item->maxX > ownMinX) {
      reachRight = item->maxX;
      break;
    }
  }
  if (!reachRight) return std::nullopt;
  for (const BarItem& item : sorted) {
    if (item.minX > *reachRight) return item.minX;
  }
  return std::nullopt;
}

bool iconsWantArrange(double ownMinX, const std::vector<BarItem>& items, const std::vector<std::string>& layout,
                      const std::vector<std::string>& listed) {
  const auto others = [&](auto predicate) {
    return std::any_of(items.begin(), items.end(), [&](const BarItem& item) { return !item.isApplet && predicate(item); });
  };
  // Without another application's item to our right there is nothing to arrange, whatever the
  // layout says.
  if (!others([&](const BarItem& item) { return item.minX > ownMinX; })) return false;
  if (listed.empty() && !others([&](const BarItem& item) { return item.minX < ownMinX; })) return true;
  // Otherwise a layout is needed, and it must name no application but Apple's; an empty one gives
  // no.
  return !layout.empty() && std::none_of(layout.begin(), layout.end(), [](const std::string& id) {
    return isOtherApp(id) && !isApple(id);
  });
}

// Keeps the read order and puts back remembered applications that are absent from the bar, each
// after its remembered predecessor. Reading a, c with a, app:x, c remembered gives a, app:x, c. An
// application that is on the bar but wasn't read is not added.
std::vector<std::string> learned(const std::vector<std::string>& read, const std::vector<std::string>& remembered,
                                 const std::set<std::string>& onBar) {
  std::vector<std::string> result = read;
  std::size_t insertAt = 0;
  for (const auto& id : remembered) {
    if (const auto index = firstIndex(result, id)) {
      // The maximum keeps the insertion point from moving back when the two orders disagree.
      insertAt = std::max(insertAt, *index + 1);
    } else if (isOtherApp(id) && !onBar.contains(id)) {
      result.insert(result.begin() + static_cast<std::ptrdiff_t>(insertAt), id);
      ++insertAt;
    }
  }
  return result;
}

}  // namespace OwnIconRehomePlan
