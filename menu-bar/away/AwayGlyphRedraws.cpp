#include "menu-bar/away/AwayGlyphRedraws.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"

#include <utility>

namespace {

using Redraw = cover::ForeignAwayRedraw;
using Kind = replay::TightRoute::Kind;

// A foreign redraw burst tries again this long after an attempt that left ids to redraw...
constexpr platform::TimeInterval kForeignRetryWait = 3.0;
// ...while it has made fewer than this many attempts.
constexpr int kForeignMostTries = 10;
// A hidden bar window the system did not seem to redraw is looked at once more after this.
constexpr platform::TimeInterval kHiddenBarRelookWait = 65;

// A callback that runs `body` on the redraws while they live.
template <class Body>
auto weakly(AwayGlyphRedraws& redraws, Body body) {
  return [weak = platform::WeakRef<AwayGlyphRedraws>(&redraws), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

AwayGlyphRedraws::AwayGlyphRedraws(Needs needs) : needs_(std::move(needs)) {}

AwayGlyphRedraws::~AwayGlyphRedraws() = default;

std::vector<std::string> AwayGlyphRedraws::ownTemplateIDs() const {
  std::vector<std::string> ids;
  for (const auto& [id, route] : needs_.drawnRoutes()) {
    if (route.kind != Kind::own || !route.button) continue;
    const auto& image = route.button->image();
    if (image && image->isTemplate) ids.push_back(id);
  }
  return ids;
}

void AwayGlyphRedraws::noteForeignChanged(const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    foreignChanged_.insert(key);
    if (foreignInFlight_) foreignChangedDuringShot_.insert(key);
  }
}

void AwayGlyphRedraws::forgetForeignChanges() {
  foreignChanged_.clear();
  foreignChangedDuringShot_.clear();
}

// What it handled leaves the list, unless it changed again while the redraw ran; what is left
// is tried again 3 s later, up to ten attempts in all.
void AwayGlyphRedraws::foreignRedrawAnswered(const Redraw& answer) {
  foreignInFlight_ = false;
  const auto forgetHandled = [this](const std::set<std::string>& handled) {
    for (const auto& id : handled) {
      if (!foreignChangedDuringShot_.contains(id)) foreignChanged_.erase(id);
    }
  };
  switch (answer.kind) {
    case Redraw::Kind::drawn:
      forgetHandled(answer.ids);
      if (answer.layout) needs_.publishDrawnAnchors(*answer.layout);
      break;
    case Redraw::Kind::nothingToDraw: forgetHandled(answer.ids); break;
    case Redraw::Kind::tryAgain: break;
    case Redraw::Kind::refused: return;
    case Redraw::Kind::lookAgainLater: scheduleHiddenBarRelook(); return;
  }

  if (foreignChanged_.empty()) return;
  if (foreignTries_ < kForeignMostTries) {
    platform::MainQueue::asyncAfter(kForeignRetryWait, weakly(*this, [](AwayGlyphRedraws& me) {
      me.redrawForeignIconsWhileAway(true, false);
    }));
    return;
  }
  const std::vector<std::string> left(foreignChanged_.begin(), foreignChanged_.end());
  DodiRerDiag::line("AWAYDRAW " + PrintedPayload::names(left) + " gave up after " + std::to_string(foreignTries_) +
                    " tries - left for the re-shoot when our icons come back");
}

void AwayGlyphRedraws::redrawOwnIconsWhileAway() {
  if (!needs_.mac27() || !needs_.collapsed() || needs_.sweepSettling() || needs_.roomHeld() || needs_.tightInFlight() ||
      !needs_.packedLayoutShowing()) {
    return;
  }

  // A button drawn under two ids (a multi-slot item) cannot be told apart in the picture.
  std::map<const platform::StatusButton*, int> idsPerButton;
  for (const auto& [id, route] : needs_.drawnRoutes()) {
    if (route.kind == Kind::own && route.button) ++idsPerButton[route.button];
  }
  std::vector<std::pair<std::string, platform::StatusButton*>> drawn;  // ascending id: the map's order
  for (const auto& [id, route] : needs_.drawnRoutes()) {
    if (route.kind == Kind::own && route.button && idsPerButton[route.button] == 1) {
      drawn.emplace_back(id, route.button);
    }
  }
  if (drawn.empty()) return;

  const std::vector<std::string> templates = ownTemplateIDs();
  const std::map<const platform::StatusButton*, double> widths = needs_.ownButtonWidths();

  for (const auto& [id, button] : drawn) {
    if (!needs_.hasCover()) return;
    const auto& now = button->image();
    if (!now) continue;
    // A copy: the redraw records the new image in the very map the old one came from.
    const std::optional<platform::Icon> was = needs_.photographedOwnImage(button);
    if (!was || *was == *now) continue;
    const auto width = widths.find(button);
    if (width == widths.end()) continue;

    std::vector<std::string> otherTemplates;
    for (const auto& templateID : templates) {
      if (templateID != id) otherTemplates.push_back(templateID);
    }
    const platform::Icon current = *now;
    const auto layout = needs_.redrawOwnIcon(id, button, *was, current, width->second, button->effectiveAppearance(),
                                             otherTemplates);
    if (layout) needs_.publishDrawnAnchors(*layout);
  }
}

void AwayGlyphRedraws::redrawForeignIconsWhileAway(bool retry, bool lookOnly) {
  if (!needs_.mac27() || !needs_.collapsed() || needs_.awayWait.plannedAway() || needs_.sweepSettling() ||
      needs_.roomHeld() || needs_.tightInFlight() || foreignInFlight_) {
    return;
  }
  if (!lookOnly && foreignChanged_.empty()) return;
  if (!needs_.barAwayOnOtherScreen() || !needs_.packedLayoutShowing()) return;

  std::set<std::string> ids;
  if (!lookOnly) {
    if (!retry) {
      foreignTries_ = 0;
      needs_.awayWait.newForeignBurst();
    }
    ++foreignTries_;
    ids = foreignChanged_;
  }
  const std::vector<std::string> templates = ownTemplateIDs();

  foreignInFlight_ = true;
  foreignChangedDuringShot_.clear();
  needs_.redrawForeign(ids, std::set<std::string>(templates.begin(), templates.end()),
                       weakly(*this, [](AwayGlyphRedraws& self, Redraw answer) {
                         self.foreignRedrawAnswered(answer);
                       }));
}

void AwayGlyphRedraws::scheduleHiddenBarRelook() {
  if (needs_.awayWait.relookUsed() || foreignChanged_.empty()) return;
  const int token = *needs_.awayWait.takeRelook();
  platform::MainQueue::asyncAfter(kHiddenBarRelookWait, weakly(*this, [token](AwayGlyphRedraws& self) {
    if (!self.needs_.awayWait.relookCurrent(token)) return;
    self.redrawForeignIconsWhileAway(true, false);
  }));
}
