// Looking at the bars' colours after the events that change them, and watching the copies'
// colours for a while; until these land nothing is looked at.

#include "menu-bar/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"

void DodiRerCoverController::lookAfterClickWithGreyUp() {
  if (barOverWallpaper.empty()) return;
  std::string ids;
  for (DisplayID id : barOverWallpaper) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
  // The quick colour looks that follow land with the colour family.
  DodiRerDiag::line("MIRROR a click with macOS's grey bar up on " + ids + " - looking again");
}

void DodiRerCoverController::lookAfterActivation() {}

void DodiRerCoverController::quickColourLooks(const std::vector<double>&, const std::string&,
                                              const std::optional<std::set<DisplayID>>&) {}
void DodiRerCoverController::watchCopyColours(double) {}
