#include "app/DodiRerDiagLook.h"

#include "app/DodiRerDiag.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/View.h"

namespace DodiRerDiagLook {

// True when diagnostics are on and the marker was there; the marker is gone afterwards (a
// failed delete leaves it for the next check).
bool takeMarker(const char* name) {
  if (!DodiRerDiag::isOn()) return false;
  const std::string path = platform::Paths::join(DodiRerDiag::dir(), name);
  if (!platform::Files::exists(path)) return false;
  (void)platform::Files::remove(path);
  return true;
}

bool takeDrillFlag() { return takeMarker("RENDER_DRILL"); }

void renderPanelIfAsked(platform::View* view, const std::vector<RowsPanelRow>& rows) {
  // Without a view the marker stays for the next panel.
  if (!view || !takeMarker("RENDER_PANEL")) return;
  std::string titles;
  for (const auto& row : rows) {
    if (!titles.empty()) titles += " | ";
    titles += row.isSeparator ? "---" : row.title;
  }
  DodiRerDiag::line("LOOK panel rows: " + titles);
  DodiRerDiag::saveOwnRender(*view, "panel");
}

// renderTextIfAsked draws views of features above the shell, so it lives with the launch
// (launch/diagnostics/DodiRerDiagLookText.h).

}  // namespace DodiRerDiagLook
