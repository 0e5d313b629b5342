#pragma once

#include <string_view>

namespace platform {
class AttributedString;
}

// A note's HTML body as read-only text that reads well in light and dark appearance: the
// 13 pt body font where the body names none, muted colours replaced by the label colour,
// inlined pictures shown and scaled down to `maxImageWidth`. A body that cannot be read
// shows its source text.
platform::AttributedString notesAttributedBody(std::string_view html, double maxImageWidth);
