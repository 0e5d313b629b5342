#pragma once

#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "platform/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The pure side of remembering how the user arranged our status items: the arrangement
// signature, the screen-set signature text and the full layout right of the chevron.
namespace OwnIconLayoutLogic {

// The id our chevron is read under.
inline constexpr const char* kControlID = "DodiRerManager.control";
// The memories in the standard defaults, each an array of strings.
inline constexpr const char* kOwnIconOrderKey = "Tarnfold.ownIconOrder";
inline constexpr const char* kFullLayoutKey = "Tarnfold.fullLayout";
inline constexpr const char* kKeptCutOffKey = "Tarnfold.rehomeKeptCutOff";

// Left to right, each icon's id followed by "|" when a gap above 12 pt follows it, else ",";
// the rightmost icon is not written. Empty for fewer than two icons.
std::vector<std::string> arrangementSignature(const std::vector<OwnIconRehomePlan::Icon>& icons);

// The shortest text that reads back as the same double, always with a fraction ("0.0", "2.0").
std::string number(double value);

// What the screen-set signature takes of one screen; frame in AppKit points.
struct ScreenFacts {
  std::optional<std::uint32_t> number;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double scale = 0;
  double topInset = 0;
};
// "<number>:<x>,<y>,<width>,<height>@<scale>^<top inset>" per screen, joined by "|".
std::string screenSignature(const std::vector<ScreenFacts>& screens);

// Another application's item on the main bar.
struct ForeignItem {
  std::string key;
  double minX = 0;
  double maxX = 0;
};
// Our icons and the foreign items from 1 pt left of the chevron on, left to right; our icons
// stay ahead of a foreign item at the same x. None without the chevron among `icons`.
std::optional<std::vector<std::string>> rightOfChevron(const std::vector<OwnIconRehomePlan::Icon>& icons,
                                                       const std::vector<ForeignItem>& foreign);

// A stored list of strings: anything but an array of strings reads as empty.
std::vector<std::string> stringList(const std::optional<platform::Value>& stored);
// The same, telling "nothing of that shape stored" (none) apart from an empty list.
std::optional<std::vector<std::string>> storedStringList(const std::optional<platform::Value>& stored);

// ["a", "b"]: the quoted list our log lines show; quotes, backslashes and control
// characters are escaped so an outside name cannot break the line.
std::string quotedList(const std::vector<std::string>& items);

}  // namespace OwnIconLayoutLogic
