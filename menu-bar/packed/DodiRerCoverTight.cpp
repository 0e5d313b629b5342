// The cover's entry points to the packed cover (packed/PackedCover.h): the three requests go
// through the operations the cover was made with, whose default photographs the bar; tests may
// answer them from a script instead.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/packed/PackedCover.h"

#include <utility>

DodiRerCoverController::Operations DodiRerCoverController::Operations::photographing() {
  Operations operations;
  operations.showTight = [](DodiRerCoverController& cover, const TightCoverInputs& inputs, bool adoptUnlisted,
                            std::function<void(TightLayoutAnswer)> done) {
    cover.packed().photographTight(inputs, adoptUnlisted, std::move(done));
  };
  operations.refreshTightPixels = [](DodiRerCoverController& cover, std::function<void(TightLayoutAnswer)> done) {
    cover.packed().photographTightPixels(std::move(done));
  };
  operations.refreshTightBackdrop = [](DodiRerCoverController& cover, std::function<void(TightDoneAnswer)> done) {
    cover.packed().photographTightBackdrop(std::move(done));
  };
  operations.redrawForeignWhileAway = [](DodiRerCoverController& cover, const std::set<std::string>& ids,
                                         const std::set<std::string>& templateIDs,
                                         std::function<void(cover::ForeignAwayRedraw)> done) {
    cover.awayRedraws().photographForeignWhileAway(ids, templateIDs, std::move(done));
  };
  return operations;
}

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
