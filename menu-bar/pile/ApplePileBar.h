#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// Pure rules of the pile bar: new keys of a listing, icons taken away, the order of the
// pile's identities, and how the program's own icons look there.
namespace ApplePileBar {

struct OwnIconLook {
  std::string name;
  std::string symbol;
  bool isControl = false;
  friend bool operator==(const OwnIconLook&, const OwnIconLook&) = default;
};

// The keys of `open` not in `closed`, first occurrences, in listing order.
std::vector<std::string> learned(const std::set<std::string>& closed, const std::vector<std::string>& open);
// Keys gone from `now` while some key left of them stayed.
std::set<std::string> takenAway(const std::map<std::string, double>& previous, const std::map<std::string, double>& now);
std::vector<std::string> pileIdentities(const std::vector<std::string>& stackedOnArrow,
                                        const std::vector<std::string>& remembered, const std::set<std::string>& read,
                                        const std::set<std::string>& gone);
OwnIconLook ownIconLook(const std::string& label);

}  // namespace ApplePileBar
