#pragma once

#include "launchers/AppCategories.h"
#include "launchers/InstalledApps.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AppFolder;

// The texts and rules of the Apps settings pane, apart from its controls.
namespace FolderManagerLogic {

// Whether `name` holds `text` under the user's language, case ignored.
bool nameContains(std::string_view name, std::string_view text);
// The applications, in order, whose name holds the trimmed search; all of them for a blank one.
std::vector<InstalledApp> filteredApps(const std::vector<InstalledApp>& installed, std::string_view search);

// "Apps - select a folder", or "Apps in “Name”".
std::string appsHeaderText(const AppFolder* selected);
// A typed folder name, trimmed; none when nothing is left.
std::optional<std::string> folderName(std::string_view typed);

// The confirmation of proposed folders: "Create N folder(s)?" and its informative text with
// one "•  Name  (n)" line per proposal.
std::string autoOrganizeMessage(std::size_t proposals);
std::string autoOrganizeInformative(const std::vector<AppCategories::ProposedFolder>& proposals);

}  // namespace FolderManagerLogic
