// The cover's entry points to the packed cover (packed/PackedCover.h): the three requests go
// through the operations the cover was made with (cover/CoverOperations.h), whose default
// photographs the bar; tests may answer them from a script instead.

#include "menu-bar/cover/DodiRerCoverController.h"

#include <utility>

void DodiRerCoverController::showTight(const TightCoverInputs& inputs, bool adoptUnlisted,
                                       std::function<void(TightLayoutAnswer)> done) {
  operations_.showTight(*this, inputs, adoptUnlisted, std::move(done));
}

void DodiRerCoverController::refreshTightPixels(std::function<void(TightLayoutAnswer)> done) {
  operations_.refreshTightPixels(*this, std::move(done));
}

void DodiRerCoverController::refreshTightBackdrop(std::function<void(TightDoneAnswer)> done) {
  operations_.refreshTightBackdrop(*this, std::move(done));
}
