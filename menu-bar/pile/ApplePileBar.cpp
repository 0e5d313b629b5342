/*
 * Decides which icon keys count as new, lost or still in the pile, and gives the program's own
 * icons a name and symbol. The functions keep no state and don't call one another; callers pass in
 * key lists, sets and edge positions taken from their own readings.
 */
#include "menu-bar/pile/ApplePileBar.h"

#include <algorithm>
#include <array>

namespace ApplePileBar {

// With closed {a} and open [b, a, c, b] the result is [b, c]; the insert into `kept` drops the
// second b.
std::vector<std::string> learned(const std::set<std::string>& closed, const std::vector<std::string>& open) {
  std::vector<std::string> result;
  std::set<std::string> kept;
  for (const auto& key : open) {
    if (!closed.contains(key) && kept.insert(key).second) result.push_back(key);
  }
  return result;
}

// With previous {a: 100, b: 200, c: 300} and now {b: 200}, only c is returned: b at 200 stayed to
// its left, while a had nothing further left.
std::set<std::string> takenAway(const std::map<std::string, double>& previous,
                                 const std::map<std::string, double>& now) {
  std::set<std::string> result;
  for (const auto& [key, edge] : previous) {
    if (now.contains(key)) continue;
    const bool leftStayed = std::any_of(previous.begin(), previous.end(), [&](const auto& other) {
      return other.first != key && other.second < edge && now.contains(other.first);
    });
    if (leftStayed) result.insert(key);
  }
  return result;
}

// Stacked keys come first and are not checked against `read` or `gone`. Stacked [a, b], remembered
// [b, c, d, e], read {c} and gone {d} give [a, b, e].
std::vector<std::string> pileIdentities(const std::vector<std::string>& stackedOnArrow,
                                        const std::vector<std::string>& remembered, const std::set<std::string>& read,
                                        const std::set<std::string>& gone) {
  std::vector<std::string> result;
  std::set<std::string> taken;
  for (const auto& key : stackedOnArrow) {
    if (taken.insert(key).second) result.push_back(key);
  }
  for (const auto& key : remembered) {
    if (!read.contains(key) && !gone.contains(key) && taken.insert(key).second) result.push_back(key);
  }
  return result;
}

OwnIconLook ownIconLook(const std::string& label) {
  struct Entry {
    const char* label;
    OwnIconLook look;
  };
  static const std::array<Entry, 8> table{{
      {"Folders", {"Folders", "folder", false}},
      {"Apps", {"Apps", "square.grid.2x2", false}},
      {"Mail", {"Mail", "envelope", false}},
      {"Clipboard", {"Clipboard", "list.clipboard", false}},
      {"Notes", {"Notes", "note.text", false}},
      {"Usage", {"RU Raz", "gauge.medium", false}},
      {"the \u2039 control", {"Hidden Icons", "chevron.left", true}},
      {"the hub", {"Quorvel", "square.on.square", false}},
  }};
  for (const auto& entry : table) {
    if (label == entry.label) return entry.look;
  }
  // An unlisted label becomes its own name, with a general symbol.
  return OwnIconLook{label, "circle.grid.2x2", false};
}

}  // namespace ApplePileBar
