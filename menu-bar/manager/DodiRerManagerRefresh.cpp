// The packed cover's refreshes and the foreign glyphs' refresh, made with what they need of
// the hide, the cover, the sweep, the shield and the drawn icons, and the forwards the rest of
// the program calls.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayGlyphRedraws.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/away/ForeignGlyphRefreshes.h"
#include "menu-bar/census/BarCensus.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

std::unique_ptr<PackedRefreshes> DodiRerManagerController::makePackedRefreshes() {
  // The refreshes live inside the manager, so they may hold the manager plainly.
  return std::make_unique<PackedRefreshes>(PackedRefreshes::Needs{
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .cover = [this] { return cover.get(); },
      .revealCount = [this] { return hideReveal_->revealCount(); },
      .sweepSettling =
          [this] {
            const DodiRerSweep* spacer = sweepDriver().spacer();
            return spacer && spacer->isSettling();
          },
      .roomHeld = [this] { return pileRoom().held(); },
      .tightInFlight = [this] { return sweepStart().tightInFlight(); },
      .setTightInFlight = [this](bool inFlight) { sweepStart().setTightInFlight(inFlight); },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .redrawWhileAway =
          [this] {
            awayGlyphRedraws_->redrawOwnIconsWhileAway();
            awayGlyphRedraws_->redrawForeignIconsWhileAway(false, false);
          },
      .waitForBarToReturn = [this] { awayWait().waitForBarToReturn(); },
      .coverWorkWaitsWhileLocked = [this](const std::string& tag) { return lockWait().coverWorkWaitsWhileLocked(tag); },
      .ownIconsMovedSincePlan = [this] { return drawnIcons().ownIconsMovedSincePlan(); },
      .walkForPlan = [this](std::function<void()> done) { census().walkForPlan(std::move(done)); },
      .coverPlanInputs = [this] { return hideReveal_->coverPlanInputs(); },
      .tightInputs = [this] { return packedPlanning().tightInputs(); },
      .adoptPlan =
          [this](const packed::TightInputsPlan& plan) {
            drawnIcons().adopt(plan.routes, plan.band);
            packedReplanning_->forgetFenceChanges();
          },
      .forgetRoutes = [this] { drawnIcons().forget(); },
      .noteCovered = [this](const DodiRerTightCoverPlan::Layout& layout) { packedPlanning().noteCovered(layout); },
      .publishDrawnAnchors =
          [this](const DodiRerTightCoverPlan::Layout& layout) { drawnIcons().publishDrawnAnchors(layout); },
      .startWaitingSweepIfReady = [this] { sweepStart().startWaitingSweepIfReady(); },
      .shield = *shieldWatch_,
  });
}

std::unique_ptr<ForeignGlyphRefreshes> DodiRerManagerController::makeForeignGlyphRefreshes() {
  return std::make_unique<ForeignGlyphRefreshes>(ForeignGlyphRefreshes::Needs{
      .noteChangeWhileAway =
          [this](const std::string& bundleID) {
            if (!awayWait().barAwayOnOtherScreen()) return;
            // Redrawn from the bar our icons are on; a photograph under way misses this change.
            std::vector<std::string> keys;
            for (const auto& [key, route] : drawnIcons().routes()) {
              if (route.kind == replay::TightRoute::Kind::foreign && route.bundleID == bundleID) keys.push_back(key);
            }
            std::ranges::sort(keys);
            awayGlyphRedraws_->noteForeignChanged(keys);
            DodiRerDiag::line("AWAY glyph change from " + bundleID + " - " + PrintedPayload::names(keys) +
                              " to redraw from the bar our icons are on");
          },
      .collapsed = [this] { return collapsed(); },
      .hasCover = [this] { return cover != nullptr; },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .refreshTightLayout = [this] { packedRefreshes_->refreshTightLayout(false, __LINE__); },
  });
}

