// The redraws of the packed picture while our icons stand on another display's bar, made with
// what they need of the hide, the cover and the away wait.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayGlyphRedraws.h"
#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/StatusButton.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// awayWait_ is dereferenced while the needs are being filled in, so it has to be set before this
// runs. The opposite direction has no such demand: the callbacks from makeAwayWait reach
// awayGlyphRedraws_ only when called. That fixes the order in which the two can be made.
std::unique_ptr<AwayGlyphRedraws> DodiRerManagerController::makeAwayGlyphRedraws() {
  // The redraws live inside the manager, so they may hold the manager plainly.
  return std::make_unique<AwayGlyphRedraws>(AwayGlyphRedraws::Needs{
      .mac27 = [] { return isMac27(); },
      .collapsed = [this] { return collapsed(); },
      .sweepSettling =
          [this] {
            // No spacer counts as not settling.
            const DodiRerSweep* spacer = sweepDriver().spacer();
            return spacer && spacer->isSettling();
          },
      .roomHeld = [this] { return pileRoom().held(); },
      .tightInFlight = [this] { return sweepStart().tightInFlight(); },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .drawnRoutes = [this]() -> const DrawnIconRoutes::Routes& { return drawnIcons().routes(); },
      .ownButtonWidths =
          [this] {
            // Built afresh on each call from the buttons' current frames. Without the hook the map
            // is empty, so a missing button means an unknown width and not a width of zero; a
            // button listed twice keeps the last width.
            std::map<const platform::StatusButton*, double> widths;
            if (!hooks.coverOwnIconButtons) return widths;
            for (const ownicons::OwnIconButton& entry : hooks.coverOwnIconButtons()) widths[entry.button] = entry.frame.width();
            return widths;
          },
      .hasCover = [this] { return cover != nullptr; },
      .photographedOwnImage = [this](const platform::StatusButton* button) -> std::optional<platform::Icon> {
        // Goes through cover without a null test, so hasCover has to be true first. A button that
        // is not in the photo gives nil, which sets it apart from one photographed with some
        // image.
        const auto photographed = cover->packed().ownImagesInPhoto().find(button);
        if (photographed == cover->packed().ownImagesInPhoto().end()) return std::nullopt;
        return photographed->second;
      },
      .redrawOwnIcon =
          [this](const std::string& id, const platform::StatusButton* button, const platform::Icon& was,
                 const platform::Icon& now, double nowLength, std::optional<platform::AppearanceName> appearance,
                 const std::vector<std::string>& templateIDs) {
            // Needs a cover as well, as does redrawForeign below; both pass their arguments
            // straight on and keep nothing here.
            return cover->awayRedraws().redrawOwnIcon(id, button, was, now, nowLength, appearance, templateIDs);
          },
      .redrawForeign =
          [this](const std::set<std::string>& ids, const std::set<std::string>& templateIDs,
                 std::function<void(cover::ForeignAwayRedraw)> done) {
            cover->redrawForeignWhileAway(ids, templateIDs, std::move(done));
          },
      .publishDrawnAnchors =
          [this](const DodiRerTightCoverPlan::Layout& layout) { drawnIcons().publishDrawnAnchors(layout); },
      .awayWait = *awayWait_,
  });
}
