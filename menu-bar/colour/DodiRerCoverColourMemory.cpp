// The cover's names for the remembered bar colours that the display changes start from.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/colour/BarColourMemory.h"

// This note goes to the cover's own colourMemory_ object, whereas the lookups below are called
// through the type and pass on nothing of this cover but their arguments.
void DodiRerCoverController::noteDemoted(DisplayID id) { colourMemory_->noteDemoted(id); }

// An empty answer is handed on as it is, so callers must be ready to start without a colour.
std::optional<std::vector<int>> DodiRerCoverController::rememberedStartColour(const platform::Screen& screen) {
  return BarColourMemory::rememberedStartColour(screen);
}

std::optional<std::vector<int>> DodiRerCoverController::likelyDemotedColour(const platform::Screen& screen) {
  return BarColourMemory::likelyDemotedColour(screen);
}

std::optional<DodiRerCoverController::BarPhoto> DodiRerCoverController::rememberedDemotedPhoto(
    const std::vector<int>& colour, const platform::Screen& screen, const platform::Rect& frame) {
  return BarColourMemory::rememberedDemotedPhoto(colour, screen, frame);
}

// Unlike the lookups above, this one returns a photo and not an optional, so the caller has no
// empty case to handle.
DodiRerCoverController::BarPhoto DodiRerCoverController::startingPhoto(const BarPhoto& photo,
                                                                       const platform::Screen& screen,
                                                                       const platform::Rect& frame, bool demoted) {
  return BarColourMemory::startingPhoto(photo, screen, frame, demoted);
}
