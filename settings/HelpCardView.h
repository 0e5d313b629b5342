#pragma once

#include "platform/Color.h"

#include <memory>

struct HelpTopic;
class SettingsCard;

// The boxed card of one help topic: glyph tile and title, summary, body and an optional caveat.
namespace HelpCardView {

std::unique_ptr<SettingsCard> make(const HelpTopic& topic, platform::Color tileColor);

}  // namespace HelpCardView
