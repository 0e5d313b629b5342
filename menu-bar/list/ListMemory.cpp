/*
 * Keeps the drop-down's sets of listed and taken-off keys, and builds the lists shown from them
 * and the current reading of the bar. Changes come from covers, found icons and the user, and go
 * to the defaults as whole values. listItems() merges the cached items, those a sweep pushed away
 * and remembered ones; curatedItems() and addToListItems() then filter and sort that result. Both
 * filters depend on which items stand on the bar and which keys the cover hides, so noteCovered()
 * has to be told of each new cover.
 */
#include "menu-bar/list/ListMemory.h"

#include "app/DodiRerDiag.h"
#include "app/TextTrim.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/BarItemNameOrder.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/census/DodiRerItemNames.h"
#include "menu-bar/cover/DodiRerCoverItems.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Alert.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/SharedApplication.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/Value.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr const char* kOverflowIndicator = "menu-bar-overflow-indicator";
constexpr const char* kOverflowIndicatorExpanded = "menu-bar-overflow-indicator-expanded";
constexpr double kRenameFieldWidth = 240;
constexpr double kRenameFieldHeight = 24;
// The spacer's own left edge still counts as on the bar.
constexpr double kSpacerEdgeSlack = 0.5;

bool isOverflowIndicator(const std::string& text) {
  return text == kOverflowIndicator || text == kOverflowIndicatorExpanded;
}

std::set<std::string> stringSet(const std::optional<platform::Value>& value) {
  std::set<std::string> strings;
  const auto* array = value ? value->as<platform::ValueArray>() : nullptr;
  if (!array) return strings;
  for (const auto& entry : *array) {
    const auto* text = entry.as<std::string>();
    // One entry that is not a string voids the whole array, so a damaged value never yields a
    // partial list.
    if (!text) return {};
    strings.insert(*text);
  }
  return strings;
}

platform::Value stringArray(const std::set<std::string>& keys) {
  platform::ValueArray array;
  array.reserve(keys.size());
  for (const auto& key : keys) array.emplace_back(key);
  return platform::Value(std::move(array));
}

// Two items with one identity are one icon on the bar, whatever their keys.
std::string identityOf(const DodiRerBarItem& item) {
  // The separator keeps the two parts from running together: "ab" with "c" and "a" with "bc" stay
  // different. The detail counts only without an identifier, and items of one app with neither
  // share a single identity.
  std::string identity = item.bundleID + "\x01";
  if (item.identifier) {
    identity += *item.identifier;
  } else if (item.detail) {
    identity += *item.detail;
  }
  return identity;
}

// The fraction dropped; what cannot be a whole number reads as 0.
std::string wholeText(double value) {
  // Converting NaN, an infinity or a value beyond the integer's range would be undefined, hence
  // this check and the clamp below. -3.7 reads as "-3".
  if (!std::isfinite(value)) return "0";
  constexpr double kLimit = 9.0e15;
  return std::to_string(static_cast<long long>(std::clamp(std::trunc(value), -kLimit, kLimit)));
}

// Where the bar ends for our reading on 27: the system's overflow control, and the sweep
// spacer's left edge while it is raised (items left of it went into the overflow).
struct BarEdges {
  std::optional<platform::Rect> overflowControl;
  std::optional<double> spacerMinX;
};

BarEdges barEdges(const DodiRerSweep* sweep) {
  BarEdges edges;
  edges.overflowControl = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  // A spacer that is lowered or has no window sets no left limit, so spacerMinX stays empty.
  if (sweep && sweep->isUp() && sweep->item() && sweep->item()->window()) {
    edges.spacerMinX = sweep->item()->window()->frame().minX();
  }
  return edges;
}

bool standsOnBar(const DodiRerBarItem& item, bool mac27, const BarEdges& edges) {
  if (!mac27) return item.frame.minX() >= 0;
  // With the spacer at 500, an item starting at 499.6 still stands on the bar, while one at 499
  // does not.
  if (edges.spacerMinX && item.frame.minX() < *edges.spacerMinX - kSpacerEdgeSlack) return false;
  if (const auto& control = edges.overflowControl) {
    // The comparisons are strict, so an item that ends at 600 does not overlap a control that
    // starts at 600.
    const bool overlapsControl = item.frame.maxX() > control->minX() && control->maxX() > item.frame.minX();
    if (overlapsControl) return false;
  }
  return true;
}

std::set<std::string> onBarKeysOf(const std::vector<DodiRerBarItem>& cache, bool mac27, const BarEdges& edges) {
  std::set<std::string> keys;
  for (const auto& item : cache) {
    // If several cached items share a key, one of them standing on the bar is enough for the key
    // to count.
    if (standsOnBar(item, mac27, edges)) keys.insert(item.key);
  }
  return keys;
}

}  // namespace

ListMemory::ListMemory(Needs needs) : needs_(std::move(needs)) {
  auto& defaults = platform::Defaults::standard();
  members_ = stringSet(defaults.object(membersKey_));
  removed_ = stringSet(defaults.object(removedKey_));
  if (const auto names = defaults.object(namesKey_)) {
    customNames_ = DodiRerItemNames::stringsOf(*names).value_or(std::map<std::string, std::string>{});
  }
  memberLooks_ = DodiRerItemNames::readMemberLooks(looksKey_);
  defaults.remove(kObsoleteLooksKey);
}

// Either the key or the identifier is enough to exclude an item, so callers that know no
// identifier can still ask with the key alone.
bool ListMemory::isExcluded(const std::string& key, const std::optional<std::string>& identifier) {
  const auto& alwaysOnBar = DodiRerCoverItems::alwaysOnBarIdentifiers();
  if (isOverflowIndicator(key) || alwaysOnBar.contains(key)) return true;
  return identifier && (isOverflowIndicator(*identifier) || alwaysOnBar.contains(*identifier));
}

void ListMemory::noteCovered(std::vector<std::string> keys) {
  coveredKeys_ = std::move(keys);
  listNewlyCoveredIcons();
}

void ListMemory::listNewlyCoveredIcons() {
  std::map<std::string, std::optional<std::string>> identifiers;
  // The first cached item with a key supplies its identifier; later ones with the same key are
  // ignored, as in listHiddenKeys().
  for (const auto& item : needs_.cache.items()) identifiers.try_emplace(item.key, item.identifier);

  std::set<std::string> added;
  for (const auto& key : coveredKeys_) {
    if (members_.contains(key) || removed_.contains(key)) continue;
    const auto found = identifiers.find(key);
    // A covered key that is not in the cache is judged by the key alone.
    if (isExcluded(key, found == identifiers.end() ? std::nullopt : found->second)) continue;
    added.insert(key);
  }
  // A cover that brings nothing new writes neither the defaults nor the log.
  if (added.empty()) return;

  members_.insert(added.begin(), added.end());
  persistMembers();
  // Comes after the insertion because the looks are gathered for the keys in members_, which must
  // already hold the new ones.
  rememberMemberLooks();
  std::string keys;
  for (const auto& key : added) keys += (keys.empty() ? "" : ", ") + key;
  DodiRerDiag::line("LIST added what a hide covered: " + keys);
}

void ListMemory::listHiddenKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    std::optional<std::string> identifier;
    const auto first = std::ranges::find(needs_.cache.items(), key, &DodiRerBarItem::key);
    if (first != needs_.cache.items().end()) identifier = first->identifier;
    if (isExcluded(key, identifier)) continue;
    // removed_ is not touched, so a key can be in both sets. The lists shown test only members_,
    // so such a key still counts as listed.
    members_.insert(key);
  }
  persistMembers();
}

void ListMemory::listFoundIcons(const std::vector<DodiRerBarItem>& found, bool pressedHide) {
  for (const auto& item : found) {
    if (isExcluded(item.key, item.identifier)) continue;
    // A pressed Hide brings back what the user took off the list.
    if (!pressedHide && removed_.contains(item.key)) continue;
    members_.insert(item.key);
    // Has an effect only for a pressed hide; otherwise taken-off keys were skipped above.
    removed_.erase(item.key);
  }
  persistMembers();
  rememberMemberLooks();
}

void ListMemory::rememberMemberLooks() {
  (void)DodiRerItemNames::rememberMemberLooks(needs_.cache.items(), members_, memberLooks_, looksKey_);
}

void ListMemory::persistMembers() {
  auto& defaults = platform::Defaults::standard();
  // Both sets are written together, since most edits move a key from one to the other.
  defaults.set(membersKey_, stringArray(members_));
  defaults.set(removedKey_, stringArray(removed_));
}

void ListMemory::toggleMember(const std::string& key) {
  if (members_.erase(key) > 0) {
    // Recording the removal is what keeps listNewlyCoveredIcons() from listing the icon again at
    // the next cover.
    removed_.insert(key);
  } else {
    members_.insert(key);
    removed_.erase(key);
  }
  persistMembers();
}

void ListMemory::add(const std::string& key) {
  members_.insert(key);
  removed_.erase(key);
  persistMembers();
}

void ListMemory::remove(const std::string& key) {
  members_.erase(key);
  removed_.insert(key);
  persistMembers();
}

void ListMemory::rename(const std::string& key) {
  std::string shownName;
  // The name is looked up in the merged list, so a remembered item that is off the bar can be
  // renamed too. The field starts blank if the key is not found.
  for (const auto& item : listItems()) {
    if (item.key == key) {
      shownName = item.displayName;
      break;
    }
  }

  std::shared_ptr<platform::TextField> field = platform::TextField::field(shownName);
  field->setFrame(platform::Rect::make(0, 0, kRenameFieldWidth, kRenameFieldHeight));
  platform::Alert alert;
  alert.messageText = "Rename Menu Bar Item";
  alert.informativeText = "Name shown in the dropdown. Leave blank to reset to the default.";
  alert.accessoryView = field;
  alert.buttons = {"Save", "Cancel"};

  platform::SharedApplication::activateIgnoringOtherApps();
  // The place of "Save" in the alert's buttons; any other result leaves the names as they were.
  constexpr int kSave = 0;
  if (alert.runModal() != kSave) return;
  saveCustomName(key, field->stringValue());
}

void ListMemory::saveCustomName(const std::string& key, const std::string& typed) {
  if (std::string name = TextTrim::whitespaceAndNewlines(typed); !name.empty()) {
    customNames_[key] = std::move(name);
  } else {
    customNames_.erase(key);
  }
  platform::ValueDictionary names;
  for (const auto& [named, name] : customNames_) names.emplace(named, platform::Value(name));
  platform::Defaults::standard().set(namesKey_, platform::Value(std::move(names)));
  // Runs after the names are stored, so the new reading can pick up the change.
  needs_.reread();
}

// Starts with the cached items, then adds those seen before the sweep, then those known only from
// their remembered looks. An earlier source wins over a later one with the same key.
std::vector<DodiRerBarItem> ListMemory::listItems() const {
  std::vector<DodiRerBarItem> items = needs_.cache.items();
  std::set<std::string> read;
  for (const auto& item : needs_.cache.items()) read.insert(item.key);
  // Icons the sweep pushed into the system's overflow stay listable while it holds them there.
  const DodiRerSweep* sweep = needs_.sweep();
  // Settling counts as well as up, so the pushed-out icons do not drop out of the list during the
  // change.
  const bool sweepHoldsIcons = sweep && (sweep->isSettling() || sweep->isUp());
  if (sweepHoldsIcons && !needs_.cache.preSweep().empty()) {
    for (const auto& item : needs_.cache.preSweep()) {
      if (!read.contains(item.key)) items.push_back(item);
    }
    // The keys are added after the loop and not within it, so several pre-sweep items sharing a
    // key are all kept. Adding them also tells the step below that these keys need no remembered
    // row.
    for (const auto& item : needs_.cache.preSweep()) read.insert(item.key);
  }

  std::map<std::string, std::string> owners;
  for (const auto& [key, look] : memberLooks_) {
    // A look without a bundle ID gives its key no owner in this map.
    if (const auto bundleID = look.find("bundleID"); bundleID != look.end()) owners.emplace(key, bundleID->second);
  }
  std::set<std::string> running;
  for (const auto& [owner, pid] : DodiRerIconOwners::runningOwners()) running.insert(owner);
  const std::vector<std::string> remembered = DodiRerCoverItems::rememberedRowKeys(
      std::vector<std::string>(members_.begin(), members_.end()), owners, read, running);
  if (remembered.empty()) return items;

  std::set<std::string> identities;
  for (const auto& item : items) identities.insert(identityOf(item));
  for (const auto& key : remembered) {
    auto item = DodiRerItemNames::rememberedItem(customNames_, memberLooks_, key);
    // The insertion both tests and records the identity. A remembered item under an old key is
    // therefore dropped when the same icon is already listed under a new one, and two remembered
    // keys for one icon give one row.
    if (!item || !identities.insert(identityOf(*item)).second) continue;
    items.push_back(std::move(*item));
  }
  return items;
}

std::set<std::string> ListMemory::onBarKeys() const {
  const bool mac27 = needs_.mac27();
  // The overflow control and the spacer are read only when mac27 is true; otherwise standsOnBar()
  // looks at the item's left edge alone.
  return onBarKeysOf(needs_.cache.items(), mac27, mac27 ? barEdges(needs_.sweep()) : BarEdges{});
}

std::vector<DodiRerBarItem> ListMemory::curatedItems() {
  const bool mac27 = needs_.mac27();
  // Read once and used for both the filter and the report, so the log shows the edges the decision
  // was based on.
  const BarEdges edges = mac27 ? barEdges(needs_.sweep()) : BarEdges{};
  const std::set<std::string> covered(coveredKeys_.begin(), coveredKeys_.end());
  const std::set<std::string> onBar = onBarKeysOf(needs_.cache.items(), mac27, edges);
  const std::vector<DodiRerBarItem> items = listItems();

  std::vector<DodiRerBarItem> curated;
  for (const auto& item : items) {
    if (!members_.contains(item.key) || isExcluded(item.key, item.identifier)) continue;
    // A listed icon standing visibly in the bar right now is not repeated in the drop-down.
    const bool visibleNow = onBar.contains(item.key) && !covered.contains(item.key);
    // When mac27 is false, listed icons stay in the drop-down even while visible. A covered icon
    // does not count as visible, although its frame still stands on the bar.
    if (mac27 && visibleNow) continue;
    curated.push_back(item);
  }
  sortByDisplayName(curated);

  // The report only reaches the diagnostics log, so it is not built while that is off.
  if (!DodiRerDiag::isOn()) return curated;
  std::set<std::string> shown;
  for (const auto& item : curated) shown.insert(item.key);
  std::string why = "chevron ";
  why += edges.overflowControl ? wholeText(edges.overflowControl->minX()) + ".." + wholeText(edges.overflowControl->maxX())
                               : std::string("none");
  why += " sweep from " + (edges.spacerMinX ? wholeText(*edges.spacerMinX) : std::string("none")) + ": ";
  bool first = true;
  for (const auto& item : items) {
    // The letters mean m listed, b on the bar, h covered and r shown in the drop-down.
    // "Name@100..124[mbhr]" is a listed icon that stands on the bar under the cover and is
    // therefore shown.
    std::string flags;
    if (members_.contains(item.key)) flags += "m";
    if (onBar.contains(item.key)) flags += "b";
    if (covered.contains(item.key)) flags += "h";
    if (shown.contains(item.key)) flags += "r";
    why += (first ? "" : " ") + item.displayName + "@" + wholeText(item.frame.minX()) + ".." + wholeText(item.frame.maxX()) + "[" +
           flags + "]";
    first = false;
  }
  // The report is logged only when it differs from the last one, so repeated calls with an
  // unchanged bar do not fill the log.
  if (why != lastListWhy_) {
    lastListWhy_ = why;
    DodiRerDiag::line("LIST " + why);
  }
  return curated;
}

std::vector<DodiRerBarItem> ListMemory::addToListItems() const {
  const bool mac27 = needs_.mac27();
  const std::set<std::string> covered(coveredKeys_.begin(), coveredKeys_.end());
  const std::set<std::string> onBar = onBarKeys();
  std::vector<DodiRerBarItem> offered;
  for (const auto& item : listItems()) {
    if (isExcluded(item.key, item.identifier)) continue;
    // Listed items are offered wherever they stand, so they can be unticked. An unlisted one is
    // offered when it is off the bar or, with mac27, when it is on the bar but covered; an
    // unlisted icon in plain view is left out.
    const bool offer =
        members_.contains(item.key) || !onBar.contains(item.key) || (mac27 && covered.contains(item.key));
    if (offer) offered.push_back(item);
  }
  sortByDisplayName(offered);
  return offered;
}
