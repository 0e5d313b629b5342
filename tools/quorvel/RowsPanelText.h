#pragma once

#include "tools/quorvel/Console.h"

#include <optional>
#include <string>
#include <vector>

class RowsPanelController;

// How the console shows a rows panel: one line per row as the panel lists it ("---" for a
// separator, "›" after a submenu, "✓" before a checked row, "(disabled)" after a disabled one).
std::vector<std::string> rowsPanelLines(const RowsPanelController& panel);
// Says where the shown panel stands ("<what> at X,Y size WxH, N rows") and lists its rows, then
// pictures the first display into `file` when one is given. A panel that is not shown is
// reported as "<what> did not open".
void describeRowsPanel(const RowsPanelController& panel, const std::string& what, const Console::Output& output,
                       const std::optional<std::string>& file);
