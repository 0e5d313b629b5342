// The cover's calls on its away patch (away/AwayPatch.h), its hidden-bar looks and its redraws
// while our icons are away (away/AwayRedraws.h).

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "platform/Screen.h"

void DodiRerCoverController::showAwayPatch(double minX, double maxX, const platform::Screen& screen, bool noCoverYet,
                                           std::function<void(bool)> done) {
  away_->show(minX, maxX, screen, noCoverYet, std::move(done));
}

void DodiRerCoverController::takeDownAwayPatch() { away_->takeDown(); }

void DodiRerCoverController::forgetHiddenBarLooks() { hiddenLooks_->forget(); }

void DodiRerCoverController::redrawForeignWhileAway(const std::set<std::string>& ids,
                                                    const std::set<std::string>& templateIDs,
                                                    std::function<void(ForeignAwayRedraw)> done) {
  operations_.redrawForeignWhileAway(*this, ids, templateIDs, std::move(done));
}

void DodiRerCoverController::photographForeignWhileAway(const std::set<std::string>& ids,
                                                        const std::set<std::string>& templateIDs,
                                                        std::function<void(ForeignAwayRedraw)> done) {
  awayRedraws_->photographForeignWhileAway(ids, templateIDs, std::move(done));
}
