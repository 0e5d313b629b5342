#pragma once

#include "menu-bar/own-icons/OwnIconsLeftOfSeparator.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <optional>
#include <vector>

// The delegate's answers about its own icons against the separator and the notch, from plain
// values. Pure.
namespace OwnIconCuratorLogic {

// How far left of the separator's right edge an own icon may start and still count as right of it.
inline constexpr double kSeparatorMargin = 2;

// A classic hide (widening the separator) keeps every own icon on the bar: there is at least one
// icon, and none starts more than the margin left of the separator's right edge.
bool classicHideSafe(double separatorMaxX, const std::vector<OwnIconMinX>& ownIcons);

// Where the free bar right of the main screen's notch begins; 0 without a notch or without that
// area, or without a main screen.
double notchRightEdge(const std::optional<platform::Screen>& mainScreen);

// Whether an own icon (global frames, in order) is off the screen's left edge or has its middle
// left of the notch's right edge.
bool ownIconEaten(const std::vector<platform::Rect>& ownFrames, double notchRightEdge);

}  // namespace OwnIconCuratorLogic
