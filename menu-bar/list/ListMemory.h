#pragma once

#include "menu-bar/census/DodiRerBarItem.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class BarItemCache;
class DodiRerSweep;

// What the chevron's drop-down lists: the item keys the user listed, those the user took off
// (a hide does not list them again), the user's names for items, the remembered look of each
// listed item that lets the list show it while it is off the bar, and the keys the shown cover
// hides. Kept in the standard defaults. Made and owned by the manager, which passes in what the
// list needs; main thread only.
class ListMemory {
 public:
  // Item key to its remembered look ("bundleID", "appName", "detail", ...).
  using MemberLooks = std::map<std::string, std::map<std::string, std::string>>;

  // The defaults keys of the list.
  static constexpr const char* kMembersKey = "dodirer.dropdown.members";
  static constexpr const char* kNamesKey = "dodirer.dropdown.names";
  static constexpr const char* kLooksKey = "dodirer.dropdown.seen";
  static constexpr const char* kRemovedKey = "dodirer.dropdown.removed";
  static constexpr const char* kObsoleteLooksKey = "dodirer.dropdown.looks";

  // What the list needs of the manager.
  struct Needs {
    // The manager's reading of the bar; it outlives the list.
    const BarItemCache& cache;
    std::function<bool()> mac27;
    // The sweep spacer; none before it is made.
    std::function<const DodiRerSweep*()> sweep;
    // A census, so a changed name shows.
    std::function<void()> reread;
  };

  // Reads the stored list; a value of the wrong shape reads as empty. Drops the obsolete looks.
  explicit ListMemory(Needs needs);
  ListMemory(const ListMemory&) = delete;
  ListMemory& operator=(const ListMemory&) = delete;

  // --- What the cover hides, and what gets listed ---
  // The shown cover hides `keys` now; those never listed nor taken off are listed.
  void noteCovered(std::vector<std::string> keys);
  void listNewlyCoveredIcons();
  // A pressed hide lists what it hides (not the excluded ones), whether or not the user took
  // them off before; the taken-off record stays as it is.
  void listHiddenKeys(const std::vector<std::string>& keys);
  // Icons newly found in the system's overflow are listed; one the user took off only when
  // `pressedHide`, which also forgets that it was taken off.
  void listFoundIcons(const std::vector<DodiRerBarItem>& found, bool pressedHide);
  // The user lists an item, takes one off, or flips it (the chooser's tick).
  void add(const std::string& key);
  void remove(const std::string& key);
  void toggleMember(const std::string& key);
  // The rename dialog for one item, opened with the name it shows.
  void rename(const std::string& key);
  // What the rename dialog's "Save" does with the typed text: trimmed, it becomes the item's
  // custom name; blank, it removes the custom name. Writes the names and re-reads the bar.
  void saveCustomName(const std::string& key, const std::string& typed);
  // Refreshes the looks of listed items from the cache; writes the defaults only on a change.
  void rememberMemberLooks();

  // --- What the lists show ---
  // Every item that can be listed now.
  [[nodiscard]] std::vector<DodiRerBarItem> listItems() const;
  // Keys of the cached items that stand visibly in the bar.
  [[nodiscard]] std::set<std::string> onBarKeys() const;
  // What the drop-down shows, sorted by name.
  std::vector<DodiRerBarItem> curatedItems();
  // What the "Add To List" chooser offers, sorted by name.
  [[nodiscard]] std::vector<DodiRerBarItem> addToListItems() const;
  // Whether an item is never listed (the overflow indicator and the always-on system items).
  [[nodiscard]] static bool isExcluded(const std::string& key, const std::optional<std::string>& identifier);

  [[nodiscard]] const std::set<std::string>& members() const { return members_; }
  [[nodiscard]] bool listed(const std::string& key) const { return members_.contains(key); }
  [[nodiscard]] const std::set<std::string>& removed() const { return removed_; }
  [[nodiscard]] const std::map<std::string, std::string>& customNames() const { return customNames_; }
  [[nodiscard]] const MemberLooks& memberLooks() const { return memberLooks_; }
  [[nodiscard]] const std::vector<std::string>& coveredKeys() const { return coveredKeys_; }
  [[nodiscard]] const std::string& membersKey() const { return membersKey_; }
  [[nodiscard]] const std::string& looksKey() const { return looksKey_; }

  // Tests set the list as a scenario needs it, without writing the defaults.
  void setMembersForTesting(std::set<std::string> members) { members_ = std::move(members); }
  void addMemberForTesting(const std::string& key) { members_.insert(key); }
  void setRemovedForTesting(std::set<std::string> removed) { removed_ = std::move(removed); }
  void setCustomNamesForTesting(std::map<std::string, std::string> names) { customNames_ = std::move(names); }
  void setMemberLooksForTesting(MemberLooks looks) { memberLooks_ = std::move(looks); }
  void setCoveredKeysForTesting(std::vector<std::string> keys) { coveredKeys_ = std::move(keys); }

 private:
  void persistMembers();

  Needs needs_;
  std::set<std::string> members_;                   // item keys the user listed
  std::map<std::string, std::string> customNames_;  // item key -> the user's name for it
  std::string membersKey_ = kMembersKey;
  std::string namesKey_ = kNamesKey;
  std::string looksKey_ = kLooksKey;
  MemberLooks memberLooks_;
  std::string removedKey_ = kRemovedKey;
  std::set<std::string> removed_;
  std::vector<std::string> coveredKeys_;
  std::string lastListWhy_;
};
