#pragma once

#include "platform/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

struct HideNotice;

// The decisions and wording behind the popover that carries the hide notices, the placement
// warning and the Accessibility prompt. Pure: values in, values out.
namespace HideNoticeLogic {

inline constexpr std::string_view kStayedVisibleTitle = "Icons Stayed Visible";
inline constexpr std::string_view kAccessibilityTitle = "Accessibility Needed";
inline constexpr std::string_view kAccessibilityText =
    "Quorvel needs Accessibility to see where the menu bar icons are before it hides them.  Nothing is hidden "
    "until you grant it.";
inline constexpr std::string_view kAccessibilityButton = "Open Accessibility Settings\u2026";
inline constexpr std::string_view kOkButton = "OK";
// A held notice is retried this often, and given up after this many retries without a notice shown.
inline constexpr double kRetryInterval = 1.0;
inline constexpr int kMaxRetries = 20;
// A button whose top edge is this far or less below its screen's top stands in the bar.
inline constexpr double kSettledTopSlack = 40;

// How strongly a notice keeps its place while the chevron is still moving: a held notice gives
// way only to a higher rank.
[[nodiscard]] int holdRank(const HideNotice& notice);
// Whether the notice offers to open the Screen Recording settings.
[[nodiscard]] bool opensScreenRecording(const HideNotice& notice);

// "a", "a and b", "a, b and c": no comma before the final "and"; empty for no item.
[[nodiscard]] std::string listPhrase(const std::vector<std::string>& items);
// The warning that a classic hide would cover our own icons, naming those left of the
// separator (leftmost first, as labelled for messages: a leading "the " is dropped).
[[nodiscard]] std::string placementWarningText(const std::vector<std::string>& labelsLeftOfSeparator);

// Whether a button's rectangle (AppKit screen space) stands in the bar of the screen whose
// frame is given: not empty, its top edge at most 40 pt below the screen's top.
[[nodiscard]] bool frameSettled(const platform::Rect& buttonOnScreen, const platform::Rect& screenFrame);

}  // namespace HideNoticeLogic
