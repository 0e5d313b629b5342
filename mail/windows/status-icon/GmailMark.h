#pragma once

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Icon.h"

#include <optional>
#include <string>

// The pictures of the mail status item: an envelope drawn here, or a system symbol, each
// followed by an optional unread count. Both size themselves to the program's other status
// icons (`referenceHeight`). The coloured variant is a plain picture; the monochrome one is a
// template the bar tints. Pictures are made at three pixels per point; sizes are points.
namespace GmailMark {

// The mark's red (sRGB 0.9, 0.16, 0.14).
platform::Color gmailRed();
// The ink height of the "folder" symbol at 15 pt; 15 when that symbol is missing.
double referenceHeight();
// The count's font: the menu-bar font, semibold in the coloured variant.
platform::Font countFont(bool colored);
// White only on a dark bar in the coloured variant; black otherwise (templates are tinted).
platform::Color countColor(bool dark, bool colored);

// The drawn envelope, `height` tall (the reference height) on a 17 pt canvas.
platform::Icon envelope(const std::optional<std::string>& count, bool dark, bool colored, double height);
// The named system symbol scaled to `height`; "envelope" at its own size when the name is
// missing, and an empty `height` square when even that is.
platform::Icon symbol(const std::string& name, const std::optional<std::string>& count, bool dark, bool colored,
                      double height);

}  // namespace GmailMark
