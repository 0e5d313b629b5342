/*
 * Keeps the user's list of hidden icons and works out the rows its menus show. Two stored key sets
 * carry the choice, members and listRemoved, and a key moves from one to the other so that a
 * removed icon is not listed again by the next hide. listItems gathers candidates from the current
 * reading, the reading before a sweep and the remembered looks; curatedItems and addToListItems
 * then filter that result by membership, by what stands on the bar and by what the last hide
 * covered. Names typed by the user are stored separately and followed by a fresh reading.
 */
#include "menu-bar/manager/DodiRerManagerController.h"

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
#include "platform/SharedApplication.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/Value.h"
#include "platform/Window.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>

namespace {

constexpr const char* kOverflowIndicator = "menu-bar-overflow-indicator";
constexpr const char* kOverflowIndicatorExpanded = "menu-bar-overflow-indicator-expanded";
constexpr double kRenameFieldWidth = 240;
constexpr double kRenameFieldHeight = 24;
// The spacer's own left edge still counts as on the bar.
constexpr double kSpacerEdgeSlack = 0.5;

// Whole-text comparison against both states of the control, collapsed and expanded, so a longer
// name that merely contains one of them is not matched.
bool isOverflowIndicator(const std::string& text) {
  return text == kOverflowIndicator || text == kOverflowIndicatorExpanded;
}

// The key a menu action works on; a sender without a string carries none.
std::optional<std::string> senderKey(const platform::MenuItem& sender) {
  // The pointer form of any_cast gives null for another type instead of throwing. The key is
  // returned as a copy, so it stays valid even if the menu item goes away while a dialog is open.
  if (const auto* key = std::any_cast<std::string>(&sender.representedObject())) return *key;
  return std::nullopt;
}

platform::Value stringArray(const std::set<std::string>& keys) {
  platform::ValueArray array;
  array.reserve(keys.size());
  for (const auto& key : keys) array.emplace_back(key);
  return platform::Value(std::move(array));
}

// Two items with one identity are one icon on the bar, whatever their keys.
std::string identityOf(const DodiRerBarItem& item) {
  // The \x01 byte keeps the parts apart: without it "ab" + "c" and "a" + "bc" would be one
  // identity. The identifier wins over the detail, and with neither the bundle ID stands alone.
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
  if (!std::isfinite(value)) return "0";
  // Just under 2^53, so the limit is exact as a double and far inside long long; casting a larger
  // value unclamped would be undefined. 41.9 gives "41" and -3.7 gives "-3".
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
  // Only a raised spacer sets an edge. One that is still settling, or has no window, leaves
  // spacerMinX empty, and then no item is ruled out by it.
  if (sweep && sweep->isUp && sweep->item && sweep->item->window()) {
    edges.spacerMinX = sweep->item->window()->frame().minX();
  }
  return edges;
}

bool standsOnBar(const DodiRerBarItem& item, bool mac27, const BarEdges& edges) {
  // Before 27 the only test is the left edge: an item pushed off to a negative x is not on the
  // bar. The edges are ignored, so callers pass empty ones.
  if (!mac27) return item.frame.minX() >= 0;
  // With the spacer at 900, an item at 899.6 still counts as on the bar and one at 899.4 does not.
  if (edges.spacerMinX && item.frame.minX() < *edges.spacerMinX - kSpacerEdgeSlack) return false;
  if (const auto& control = edges.overflowControl) {
    // Strict on both sides, so touching is not overlapping: with the control at 1000..1020, an
    // item at 970..1000 is on the bar and one at 990..1015 is not.
    const bool overlapsControl = item.frame.maxX() > control->minX() && control->maxX() > item.frame.minX();
    if (overlapsControl) return false;
  }
  return true;
}

std::set<std::string> onBarKeysOf(const std::vector<DodiRerBarItem>& cache, bool mac27, const BarEdges& edges) {
  std::set<std::string> keys;
  for (const auto& item : cache) {
    if (standsOnBar(item, mac27, edges)) keys.insert(item.key);
  }
  return keys;
}

}  // namespace

// The key and the identifier are each tested against both lists, because either may carry the
// system's name. A missing identifier leaves the key to decide.
bool DodiRerManagerController::isExcluded(const std::string& key, const std::optional<std::string>& identifier) {
  const auto& alwaysOnBar = DodiRerCoverItems::alwaysOnBarIdentifiers();
  if (isOverflowIndicator(key) || alwaysOnBar.contains(key)) return true;
  return identifier && (isOverflowIndicator(*identifier) || alwaysOnBar.contains(*identifier));
}

void DodiRerManagerController::listNewlyCoveredIcons() {
  std::map<std::string, std::optional<std::string>> identifiers;
  // try_emplace keeps the first identifier when several items share a key.
  for (const auto& item : barCache().items()) identifiers.try_emplace(item.key, item.identifier);

  std::set<std::string> added;
  for (const auto& key : lastCoveredKeys) {
    // The user's removal outranks the hide. With A, B and C covered, A a member and B removed
    // earlier, only C is added.
    if (members.contains(key) || listRemoved.contains(key)) continue;
    const auto found = identifiers.find(key);
    // A covered key that the current reading lacks is judged by the key alone.
    if (isExcluded(key, found == identifiers.end() ? std::nullopt : found->second)) continue;
    added.insert(key);
  }
  if (added.empty()) return;

  members.insert(added.begin(), added.end());
  persistMembers();
  rememberMemberLooks();
  std::string keys;
  for (const auto& key : added) keys += (keys.empty() ? "" : ", ") + key;
  DodiRerDiag::line("LIST added what a hide covered: " + keys);
}

// Both sets are written together, since a change to one usually goes with a change to the other,
// and stored halves that disagree could bring a removed icon back.
void DodiRerManagerController::persistMembers() {
  auto& defaults = platform::Defaults::standard();
  defaults.set(membersKey, stringArray(members));
  defaults.set(listRemovedKey, stringArray(listRemoved));
}

void DodiRerManagerController::toggleMember(const std::string& key) {
  // erase tells whether the key was listed, so one lookup both tests and removes. Either branch
  // leaves the key in exactly one of the two sets.
  if (members.erase(key) > 0) {
    listRemoved.insert(key);
  } else {
    members.insert(key);
    listRemoved.erase(key);
  }
  persistMembers();
}

void DodiRerManagerController::addAction(platform::MenuItem& sender) {
  const auto key = senderKey(sender);
  if (!key) return;
  members.insert(*key);
  listRemoved.erase(*key);
  persistMembers();
}

void DodiRerManagerController::removeAction(platform::MenuItem& sender) {
  const auto key = senderKey(sender);
  if (!key) return;
  members.erase(*key);
  listRemoved.insert(*key);
  persistMembers();
}

void DodiRerManagerController::renameAction(platform::MenuItem& sender) {
  const auto key = senderKey(sender);
  if (!key) return;
  std::string shownName;
  // The field starts with the name now shown. A key with no row leaves it empty, and saving it
  // that way resets the name.
  for (const auto& item : listItems()) {
    if (item.key == *key) {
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
  // The position of "Save" in the buttons above; the two must change together.
  constexpr int kSave = 0;
  if (alert.runModal() != kSave) return;
  saveCustomName(*key, field->stringValue());
}

void DodiRerManagerController::saveCustomName(const std::string& key, const std::string& typed) {
  if (std::string name = TextTrim::whitespaceAndNewlines(typed); !name.empty()) {
    customNames[key] = std::move(name);
  } else {
    customNames.erase(key);
  }
  // The whole dictionary is written anew, so a name erased above disappears from the defaults as
  // well.
  platform::ValueDictionary names;
  for (const auto& [named, name] : customNames) names.emplace(named, platform::Value(name));
  platform::Defaults::standard().set(namesKey, platform::Value(std::move(names)));
  refreshCache();
}

std::vector<DodiRerManagerController::BarItem> DodiRerManagerController::listItems() const {
  std::vector<BarItem> items = barCache().items();
  // Keys already in a reading. They stop the earlier reading from adding a second row and are
  // passed on when the remembered rows are chosen.
  std::set<std::string> read;
  for (const auto& item : barCache().items()) read.insert(item.key);
  // Icons the sweep pushed into the system's overflow stay listable while it holds them there.
  const bool sweepHoldsIcons = sweep && (sweep->isSettling || sweep->isUp);
  if (sweepHoldsIcons && !barCache().preSweep().empty()) {
    for (const auto& item : barCache().preSweep()) {
      if (!read.contains(item.key)) items.push_back(item);
    }
    // Added after the loop and not during it, so two earlier items sharing a key that the current
    // reading lacks both keep their rows.
    for (const auto& item : barCache().preSweep()) read.insert(item.key);
  }

  std::map<std::string, std::string> owners;
  for (const auto& [key, look] : memberLooks) {
    if (const auto bundleID = look.find("bundleID"); bundleID != look.end()) owners.emplace(key, bundleID->second);
  }
  std::set<std::string> running;
  for (const auto& [owner, pid] : DodiRerIconOwners::runningOwners()) running.insert(owner);
  const std::vector<std::string> remembered = DodiRerCoverItems::rememberedRowKeys(
      std::vector<std::string>(members.begin(), members.end()), owners, read, running);
  if (remembered.empty()) return items;

  std::set<std::string> identities;
  for (const auto& item : items) identities.insert(identityOf(item));
  for (const auto& key : remembered) {
    auto item = DodiRerItemNames::rememberedItem(customNames, memberLooks, key);
    // insert tests and records in one step: a remembered icon is dropped if a row with its
    // identity exists under another key, and two remembered keys of one identity give one row.
    if (!item || !identities.insert(identityOf(*item)).second) continue;
    items.push_back(std::move(*item));
  }
  return items;
}

std::set<std::string> DodiRerManagerController::onBarKeys() const {
  const bool mac27 = isMac27();
  return onBarKeysOf(barCache().items(), mac27, mac27 ? barEdges(sweep.get()) : BarEdges{});
}

std::vector<DodiRerManagerController::BarItem> DodiRerManagerController::curatedItems() {
  const bool mac27 = isMac27();
  const BarEdges edges = mac27 ? barEdges(sweep.get()) : BarEdges{};
  const std::set<std::string> covered(lastCoveredKeys.begin(), lastCoveredKeys.end());
  const std::set<std::string> onBar = onBarKeysOf(barCache().items(), mac27, edges);
  const std::vector<BarItem> items = listItems();

  std::vector<BarItem> curated;
  for (const auto& item : items) {
    // Membership comes first, and the system's own controls stay out even if their key found its
    // way into the list.
    if (!members.contains(item.key) || isExcluded(item.key, item.identifier)) continue;
    // A listed icon standing visibly in the bar right now is not repeated in the drop-down.
    const bool visibleNow = onBar.contains(item.key) && !covered.contains(item.key);
    // Say A, B and C are listed, A and B stand on the bar and B is covered. On 27 the rows are B
    // and C; before 27 all three are shown.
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
  why += " sweep from " + (edges.spacerMinX ? wholeText(*edges.spacerMinX) : std::string("none")) + ":";
  for (const auto& item : items) {
    // Letters for the log: m listed, b on the bar, h covered by the last hide, r a row in the
    // result. A listed icon in plain view on 27 reads [mb].
    std::string flags;
    if (members.contains(item.key)) flags += "m";
    if (onBar.contains(item.key)) flags += "b";
    if (covered.contains(item.key)) flags += "h";
    if (shown.contains(item.key)) flags += "r";
    why += " " + item.displayName + "@" + wholeText(item.frame.minX()) + ".." + wholeText(item.frame.maxX()) + "[" +
           flags + "]";
  }
  // Logged only when it differs from the last report, so opening the menu repeatedly doesn't fill
  // the log.
  if (why != lastListWhy) {
    lastListWhy = why;
    DodiRerDiag::line("LIST " + why);
  }
  return curated;
}

std::vector<DodiRerManagerController::BarItem> DodiRerManagerController::addToListItems() const {
  const bool mac27 = isMac27();
  const std::set<std::string> covered(lastCoveredKeys.begin(), lastCoveredKeys.end());
  const std::set<std::string> onBar = onBarKeys();
  std::vector<BarItem> offered;
  for (const auto& item : listItems()) {
    if (isExcluded(item.key, item.identifier)) continue;
    // Listed icons stay in so they can be switched off again. An unlisted icon in plain view is
    // not offered: with A listed, A, B and C on the bar and C covered, 27 offers A and C, earlier
    // systems only A.
    const bool offer =
        members.contains(item.key) || !onBar.contains(item.key) || (mac27 && covered.contains(item.key));
    if (offer) offered.push_back(item);
  }
  sortByDisplayName(offered);
  return offered;
}
