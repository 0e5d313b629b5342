#pragma once

#include <optional>
#include <string>
#include <vector>

// One application that can open an item: its name (the bundle's file name without extension)
// and the bundle's path.
struct OpenWithChoice {
  std::string name;
  std::string path;
  bool operator==(const OpenWithChoice&) const = default;
};

// The applications to offer: the default one first, then the others by name (case ignored,
// stable), each path once.
std::vector<OpenWithChoice> openWithChoices(const std::vector<std::string>& apps, const std::optional<std::string>& defaultApp);

// The labels of an item's actions, in row order: the fixed actions of its kind ("Open In
// Finder" and the favourite toggle when its state is given, or "Reveal In Finder" for a file),
// then "Open With “name”" for each choice.
std::vector<std::string> folderActionLabels(bool isFolder, const std::vector<OpenWithChoice>& openWith,
                                            std::optional<bool> isFavorite);

// The title of an open-with action.
std::string openWithLabel(const OpenWithChoice& choice);

// The width of an action row for a title `titleWidth` wide in the menu font: the title, the
// icon's room (36 with an icon, 14 without) and 26 at the right, kept within 180…380 points.
double folderActionRowWidth(double titleWidth, bool hasIcon);
