#pragma once

#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "platform/Geometry.h"
#include "platform/Time.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The re-home's decisions that need no bar: which stored layout entries still count, whether a
// cut-off is the user's own doing, where a move starts, and the texts of its log lines. Pure.
namespace OwnIconRehomeLogic {

inline constexpr const char* kControlID = "DodiRerManager.control";
// Learning and order repair wait this long after launch and after a screen change.
inline constexpr platform::TimeInterval kQuietWindow = 90;
// A forgotten gap counts only when the user revealed the icons this recently.
inline constexpr platform::TimeInterval kGapGoneWindow = 300;
// During a first arrange the first item is taken where it landed within this band of the target.
inline constexpr double kFirstLandingBelow = 12;
inline constexpr double kFirstLandingAbove = 4;
// Start placements outside this band are not believed.
inline constexpr double kLowestStart = 1;
inline constexpr double kHighestStart = 2000;
inline constexpr double kFallbackStart = 400;

// "[\"a\", \"b\"]": a list of identifiers as the log lines write it.
std::string listText(const std::vector<std::string>& ids);
std::string listText(const std::set<std::string>& ids);
// Every icon sorted by minX as "<id> <minX>..<maxX>", whole points with the fraction dropped.
std::string iconsText(const std::vector<OwnIconRehomePlan::Icon>& icons);
// The identifiers sorted by minX (stable for equal x).
std::vector<std::string> idsByMinX(const std::vector<OwnIconRehomePlan::Icon>& icons);

// The indices of the first screen holding each window's midpoint; a window on no screen adds
// nothing. Frames in one space.
std::set<std::size_t> screenIndices(const std::vector<platform::Rect>& windowFrames,
                                    const std::vector<platform::Rect>& screenFrames);

// Whether an item window's middle lies below the bar's row of its screen, as in the second row
// the system shows while its pile is open. AppKit frames (y grows upwards).
bool belowTheBar(const platform::Rect& windowFrame, const platform::Rect& screenFrame, double barHeight);

// The stored full layout without the entries of applications that are neither running nor on
// the main bar. `cachedForeignKeys` is none while the manager has no cached items: then every
// entry stays.
std::vector<std::string> usableLayout(const std::vector<std::string>& stored,
                                      const std::optional<std::set<std::string>>& cachedForeignKeys,
                                      const std::set<std::string>& runningBundleIDs);

// When a cut-off found now may be taken for the user's own arrangement.
struct Moments {
  platform::Date now = 0;
  platform::Date userRevealedAt = 0;
  platform::Date lastRealScreenChange = 0;
  platform::Date launchedAt = 0;
};
bool cutOffTrusted(const Moments& moments, bool usableLayoutEmpty);

// What the kept-cut-off rule makes of a cut-off set.
struct KeptDecision {
  enum class Store { unchanged, keep, forget };
  Store store = Store::unchanged;
  std::set<std::string> split;  // what is left to move
  friend bool operator==(const KeptDecision&, const KeptDecision&) = default;
};
KeptDecision keptCutOff(const std::set<std::string>& split, const std::set<std::string>& kept, bool trusted,
                        const Moments& moments);

// Where the first placement of a move starts: just left of the item placed before during a
// first arrange, else the placement the system would use now unless it is out of the band.
double startPlacement(bool firstArrange, std::optional<double> arrangeLastPlaced, double placementNow,
                      std::optional<double> defaultOffset);

// During a first arrange with nothing anchored yet, the first item is taken where it landed
// when that is close enough to the target: answers the target to use.
double firstArrangeTarget(double target, std::optional<double> landedMaxX, bool inPile, bool anchorsEmpty);

// "REHOME <id> placement <p> landed <l> target <t>".
std::string landingLine(const std::string& id, double placement, std::optional<OwnIconRehomePlan::Icon> landing,
                        bool inPile, double target);

// The left edge of whatever should stand right of `id`, from the stored layout: another
// application's icon between the left neighbour (or the arrow) and the right neighbour, else
// the nearest anchored own icon after it. `foreignMinX` answers an application's icon right
// of an x.
std::optional<double> neighbourTarget(
    const std::string& id, const std::vector<std::string>& layout, const std::vector<OwnIconRehomePlan::Icon>& icons,
    const std::set<std::string>& anchors, std::optional<double> arrowMaxX,
    const std::function<std::optional<double>(const std::string& key, double rightOfX)>& foreignMinX);

}  // namespace OwnIconRehomeLogic
