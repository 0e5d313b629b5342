#pragma once

#include "platform/Canvas.h"

#include <string>
#include <string_view>

// Drawing helpers the note row cells share. Text is measured with the platform's one family.
namespace NotesRowText {

// Empty for a width ≤ 0; the text when it fits; else whole characters are taken off the end
// until the rest and "…" fit, and "…" alone when nothing of the text does.
std::string truncate(std::string_view text, const platform::Font& font, double maxWidth);

// The title and preview lines of a note row, as both cells draw them: with a preview, the
// title's bottom edge 1 pt above the middle and the preview's top edge 1 pt below it; without
// one, the title centred on the middle. Canvas space (y down), from x `left`.
void drawTitleAndPreview(platform::Canvas& canvas, const std::string& title, const std::string& preview, double left,
                         double textWidth, double height, platform::Color primary, platform::Color secondary);
// "⌘n" in 12 pt with its right edge at `right`, centred on the middle; answers its width.
double drawShortcut(platform::Canvas& canvas, int shortcut, double right, double height, platform::Color color);

inline const platform::Font kTitleFont{14, platform::FontWeight::semibold};
inline const platform::Font kPreviewFont{12, platform::FontWeight::regular};
inline const platform::Font kShortcutFont{12, platform::FontWeight::regular};

}  // namespace NotesRowText
