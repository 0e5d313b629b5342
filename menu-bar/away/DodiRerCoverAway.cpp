// The cover's calls on its away patch (away/AwayPatch.h), its hidden-bar looks and its redraws
// while our icons are away (away/AwayRedraws.h).

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/away/AwayPatch.h"
#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/away/HiddenBarLooks.h"
#include "platform/Screen.h"

void DodiRerCoverController::redrawForeignWhileAway(const std::set<std::string>& ids,
                                                    const std::set<std::string>& templateIDs,
                                                    std::function<void(cover::ForeignAwayRedraw)> done) {
  operations_.redrawForeignWhileAway(*this, ids, templateIDs, std::move(done));
}
