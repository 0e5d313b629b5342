#pragma once

#include "tools/quorvel/Console.h"

// Other applications' icons from the console: `glyph BUNDLE [WIDTH]` changes the look (and the
// width, in points) of the application's first icon and posts its glyph-change notice, as a
// cooperating application does; `drag BUNDLE|AUTOSAVE X` Command-drags an icon (an
// application's first, or the item with that autosave name) so that it lands at global x, as
// the user would. `output` prints one line.
void addGlyphCommands(Console& console, Console::Output output);
