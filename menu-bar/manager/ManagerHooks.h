#pragma once

#include "app/HiddenIconsStyle.h"
#include "menu-bar/own-icons/OwnIconRecords.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

struct HideNotice;

namespace manager {

// What the manager tells and asks of the application, filled in once at launch (main thread);
// an absent one is skipped or counts as false / empty.
struct ManagerHooks {
  std::function<void()> onHideApplied;
  std::function<void()> onPackingApplied;
  std::function<void()> onOpenSettings;
  std::function<HiddenIconsStyle()> hiddenIconsStyle = [] { return HiddenIconsStyle::list; };
  std::function<bool()> safeToCollapse;
  std::function<bool()> ownIconsEaten;
  std::function<bool(bool shrink)> shrinkOwnIcons;
  std::function<std::set<std::string>()> ownItemsShowing;
  std::function<void()> onPlacementUnsafe;
  std::function<std::vector<ownicons::OwnIconEdge>()> coverOwnIconEdges;
  std::function<std::vector<ownicons::OwnIconButton>()> coverOwnIconButtons;
  std::function<void(const HideNotice&)> onHideNotice;
  std::function<void()> onHidePressed;
  std::function<bool()> arrangeBeforeFirstHide;
};

}  // namespace manager
