// Keeping the packed picture current while our icons stand on another display's bar: the
// cover redraws single icons in the picture it has, ours from their live images and other
// applications' from the bar our icons are on.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/away/AwayRedraws.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/SystemLog.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Manager = DodiRerManagerController;
using Redraw = DodiRerCoverController::ForeignAwayRedraw;

// A foreign redraw burst tries again this long after an attempt that left ids to redraw...
constexpr platform::TimeInterval kForeignRetryWait = 3.0;
// ...while it has made fewer than this many attempts.
constexpr int kForeignMostTries = 10;
// A hidden bar window the system did not seem to redraw is looked at once more after this.
constexpr platform::TimeInterval kHiddenBarRelookWait = 65;

bool sweepSettling(const Manager& manager) { return manager.sweep && manager.sweep->isSettling; }

// Our drawn icons whose buttons show a template image now.
std::vector<std::string> ownTemplateIDs(const Manager& manager) {
  std::vector<std::string> ids;
  for (const auto& [id, route] : manager.drawnIcons().routes()) {
    if (route.kind != Manager::TightRoute::Kind::own || !route.button) continue;
    const auto& image = route.button->image();
    if (image && image->isTemplate) ids.push_back(id);
  }
  return ids;
}

// The answer of one foreign redraw: what it handled leaves the list, unless it changed again
// while the redraw ran; what is left is tried again 3 s later, up to ten attempts in all.
void foreignRedrawAnswered(Manager& self, const Redraw& answer) {
  self.awayForeignInFlight = false;
  const auto forgetHandled = [&self](const std::set<std::string>& handled) {
    for (const auto& id : handled) {
      if (!self.awayForeignChangedDuringShot.contains(id)) self.awayForeignChanged.erase(id);
    }
  };
  switch (answer.kind) {
    case Redraw::Kind::drawn:
      forgetHandled(answer.ids);
      if (answer.layout) self.publishDrawnAnchors(*answer.layout);
      break;
    case Redraw::Kind::nothingToDraw: forgetHandled(answer.ids); break;
    case Redraw::Kind::tryAgain: break;
    case Redraw::Kind::refused: return;
    case Redraw::Kind::lookAgainLater: self.scheduleHiddenBarRelook(); return;
  }

  if (self.awayForeignChanged.empty()) return;
  if (self.awayForeignTries < kForeignMostTries) {
    platform::MainQueue::asyncAfter(kForeignRetryWait, self.weakly([](Manager& me) {
      me.redrawForeignIconsWhileAway(true, false);
    }));
    return;
  }
  const std::vector<std::string> left(self.awayForeignChanged.begin(), self.awayForeignChanged.end());
  DodiRerDiag::line("AWAYDRAW " + PrintedPayload::names(left) + " gave up after " +
                    std::to_string(self.awayForeignTries) + " tries - left for the re-shoot when our icons come back");
}

}  // namespace

void DodiRerManagerController::redrawOwnIconsWhileAway() {
  if (!isMac27() || !collapsed || sweepSettling(*this) || roomHeld() || tightInFlight() || !packedLayoutShowing()) {
    return;
  }

  // A button drawn under two ids (a multi-slot item) cannot be told apart in the picture.
  std::map<const platform::StatusButton*, int> idsPerButton;
  for (const auto& [id, route] : drawnIcons().routes()) {
    if (route.kind == TightRoute::Kind::own && route.button) ++idsPerButton[route.button];
  }
  std::vector<std::pair<std::string, platform::StatusButton*>> drawn;  // ascending id: the map's order
  for (const auto& [id, route] : drawnIcons().routes()) {
    if (route.kind == TightRoute::Kind::own && route.button && idsPerButton[route.button] == 1) {
      drawn.emplace_back(id, route.button);
    }
  }
  if (drawn.empty()) return;

  const std::vector<std::string> templates = ownTemplateIDs(*this);
  std::map<const platform::StatusButton*, double> widths;
  if (coverOwnIconButtons) {
    for (const OwnIconButton& entry : coverOwnIconButtons()) widths[entry.button] = entry.frame.width();
  }

  for (const auto& [id, button] : drawn) {
    if (!cover) return;
    const auto& now = button->image();
    if (!now) continue;
    const auto photographed = cover->packed().ownImagesInPhoto().find(button);
    if (photographed == cover->packed().ownImagesInPhoto().end() || photographed->second == *now) continue;
    const auto width = widths.find(button);
    if (width == widths.end()) continue;

    std::vector<std::string> otherTemplates;
    for (const auto& templateID : templates) {
      if (templateID != id) otherTemplates.push_back(templateID);
    }
    // Copies: the redraw records the new image in the very map the old one came from.
    const platform::Icon was = photographed->second;
    const platform::Icon current = *now;
    const auto layout = cover->awayRedraws().redrawOwnIcon(id, button, was, current, width->second,
                                                           button->effectiveAppearance(), otherTemplates);
    if (layout) publishDrawnAnchors(*layout);
  }
}

void DodiRerManagerController::redrawForeignIconsWhileAway(bool retry, bool lookOnly) {
  if (!isMac27() || !collapsed || awayWait_->plannedAway() || sweepSettling(*this) || roomHeld() || tightInFlight() ||
      awayForeignInFlight) {
    return;
  }
  if (!lookOnly && awayForeignChanged.empty()) return;
  if (!barAwayOnOtherScreen() || !packedLayoutShowing()) return;

  std::set<std::string> ids;
  if (!lookOnly) {
    if (!retry) {
      awayForeignTries = 0;
      awayWait_->newForeignBurst();
    }
    ++awayForeignTries;
    ids = awayForeignChanged;
  }
  const std::vector<std::string> templates = ownTemplateIDs(*this);

  awayForeignInFlight = true;
  awayForeignChangedDuringShot.clear();
  cover->redrawForeignWhileAway(ids, std::set<std::string>(templates.begin(), templates.end()),
                                weakly([](Manager& self, Redraw answer) { foreignRedrawAnswered(self, answer); }));
}

void DodiRerManagerController::scheduleHiddenBarRelook() {
  if (awayWait_->relookUsed() || awayForeignChanged.empty()) return;
  const int token = *awayWait_->takeRelook();
  platform::MainQueue::asyncAfter(kHiddenBarRelookWait, weakly([token](Manager& self) {
    if (!self.awayWait_->relookCurrent(token)) return;
    self.redrawForeignIconsWhileAway(true, false);
  }));
}
