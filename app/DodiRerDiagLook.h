#pragma once

#include "app/RowsPanelRow.h"

#include <vector>

namespace platform {
class View;
}  // namespace platform

// Looks at the program's own panels on request, for diagnostics: marker files in the
// diagnostics folder ask for them, and each marker is used up by the look it asked for.
namespace DodiRerDiagLook {
// True once per RENDER_DRILL marker while diagnostics are on (the marker is removed).
bool takeDrillFlag();
// With diagnostics on and a RENDER_PANEL marker: removes it, writes the rows' titles and keeps
// a picture of the view tagged "panel".
void renderPanelIfAsked(platform::View* view, const std::vector<RowsPanelRow>& rows);
// True when diagnostics are on and the marker `name` was in the diagnostics folder; it is
// removed (a failed removal leaves it for the next check).
bool takeMarker(const char* name);
}  // namespace DodiRerDiagLook
