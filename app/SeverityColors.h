#pragma once

#include "platform/Appearance.h"

// The yellow, orange and red that mark how serious a state is (usage, mail): fixed darker
// tones that read on light backgrounds, and the system colours under dark aqua. Made once on first use.
namespace SeverityColors {

const platform::Color& lightYellow();
const platform::Color& lightOrange();
const platform::Color& lightRed();
const platform::DynamicColor& yellow();
const platform::DynamicColor& orange();
const platform::DynamicColor& red();
const platform::Color& badgeOrange();

}  // namespace SeverityColors
