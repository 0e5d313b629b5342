#pragma once

#include "platform/Appearance.h"
#include "platform/Color.h"

#include <memory>

struct HelpTopic;
class SettingsCard;

// The boxed card of one help topic: glyph tile and title, summary, body and an optional caveat.
// The card is `cardWidth` wide; its texts wrap inside it and the card grows to hold them.
namespace HelpCardView {

std::unique_ptr<SettingsCard> make(const HelpTopic& topic, const platform::DynamicColor& tileColor, double cardWidth);

}  // namespace HelpCardView
