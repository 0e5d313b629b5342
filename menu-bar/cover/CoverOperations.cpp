/*
 * Binds the cover's picture-taking operations to the code that does them: the three packed ones go
 * to the packed cover, the away redraw to the away redraws. The lambdas capture nothing and get
 * the cover on each call, so a set of operations is tied to no one cover.
 */
#include "menu-bar/cover/CoverOperations.h"

#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"

#include <utility>

cover::CoverOperations cover::CoverOperations::photographing() {
  CoverOperations operations;
  operations.showTight = [](DodiRerCoverController& cover, const TightCoverInputs& inputs, bool adoptUnlisted,
                            std::function<void(TightLayoutAnswer)> done) {
    // done is moved on and never called here, so the answer, gap or layout, comes from the callee
    // alone.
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
                                         std::function<void(ForeignAwayRedraw)> done) {
    cover.awayRedraws().photographForeignWhileAway(ids, templateIDs, std::move(done));
  };
  return operations;
}
