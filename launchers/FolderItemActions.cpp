/*
 * Builds the names, order, labels and row widths for the actions offered on an item.
 * openWithChoices puts the default application first and the rest by name; folderActionLabels
 * takes such a list and appends one label per choice after the fixed ones. Nothing is kept between
 * calls.
 */
#include "launchers/FolderItemActions.h"

#include "app/LocalizedNameOrder.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

std::string nameWithoutExtension(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.pop_back();
  const auto slash = trimmed.find_last_of('/');
  std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  // A dot in first place is kept, so ".tool" stays whole, while "/Applications/Foo.app/" gives
  // "Foo".
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

std::vector<OpenWithChoice> openWithChoices(const std::vector<std::string>& apps, const std::optional<std::string>& defaultApp) {
  std::vector<OpenWithChoice> choices;
  std::set<std::string> seen;
  if (defaultApp) {
    seen.insert(*defaultApp);
    choices.push_back({nameWithoutExtension(*defaultApp), *defaultApp});
  }
  std::vector<std::string> sorted = apps;
  const LocalizedNameOrder order;
  std::ranges::stable_sort(sorted, [&order](const std::string& a, const std::string& b) {
    return order.less(nameWithoutExtension(a), nameWithoutExtension(b));
  });
  for (const auto& path : sorted) {
    // Paths are compared, not names: the default is already in the set and is skipped here, yet
    // two copies of one application in different places both stay.
    if (!seen.insert(path).second) continue;
    choices.push_back({nameWithoutExtension(path), path});
  }
  return choices;
}

std::string openWithLabel(const OpenWithChoice& choice) { return "Open With \u201C" + choice.name + "\u201D"; }

std::vector<std::string> folderActionLabels(bool isFolder, const std::vector<OpenWithChoice>& openWith,
                                            std::optional<bool> isFavorite) {
  std::vector<std::string> labels;
  if (isFolder) {
    labels.emplace_back("Open In Finder");
    if (isFavorite) labels.emplace_back(*isFavorite ? "Remove From Favorites" : "Add To Favorites");
  } else {
    labels.emplace_back("Reveal In Finder");
  }
  for (const auto& choice : openWith) labels.push_back(openWithLabel(choice));
  return labels;
}

double folderActionRowWidth(double titleWidth, bool hasIcon) {
  // A title 200.3 wide with an icon gives 201 + 36 + 26 = 263; one 60 wide without an icon gives
  // 100, raised to 180.
  return std::clamp(std::ceil(titleWidth) + (hasIcon ? 36.0 : 14.0) + 26.0, 180.0, 380.0);
}
