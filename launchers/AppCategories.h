#pragma once

#include "launchers/InstalledApps.h"

#include <set>
#include <string>
#include <vector>

// Folders proposed from the categories applications declare about themselves.
namespace AppCategories {

struct ProposedFolder {
  std::string name;
  std::vector<std::string> members;  // identities, in the order the applications came
  friend bool operator==(const ProposedFolder&, const ProposedFolder&) = default;
};

// One folder per category name that gathers at least two applications not in `excluding`,
// sorted by name; the game sub-genres ("public.app-category.…-games") join "Games".
std::vector<ProposedFolder> proposedFolders(const std::vector<InstalledApp>& apps, const std::set<std::string>& excluding);

}  // namespace AppCategories
