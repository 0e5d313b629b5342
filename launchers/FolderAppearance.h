#pragma once

#include "platform/Color.h"
#include "platform/Image.h"

#include <optional>
#include <string>
#include <vector>

struct AppFolder;

// The pictures of app folders: the glyphs the user may pick, a folder's own coloured glyph,
// and the colour text stored in the folder. The symbol itself is drawn by `tintedSymbolImage`.

// The 42 symbol names the glyph picker offers, in its order; the first is the default glyph.
const std::vector<std::string>& folderGlyphChoices();

// The folder's glyph ("folder.fill" when it has only a tint) in its tint (the accent colour
// when the tint is missing or unreadable); none when it has neither, or the glyph names no
// symbol.
platform::ImageRef folderAppearanceImage(const AppFolder& folder, double size);

// "#RRGGBB" in upper case; components clamped to 0...1, times 255, rounded half away from zero;
// alpha ignored. None for a colour with a component that is not a number.
std::optional<std::string> folderHexString(platform::Color color);
