// Redraws inside the packed picture while our icons stand on another display's bar, where the
// covered bar cannot be photographed again. Editing the photograph itself is still to come:
// for now a test script answers both redraws, and without one nothing is redrawn. What an
// answer changes here is what the manager relies on: the layout shown, and which of our images
// the picture holds.

#include "menu-bar/DodiRerCoverController.h"

#include "platform/MainQueue.h"
#include "platform/WeakRef.h"

#include <utility>

namespace {

using Cover = DodiRerCoverController;

// As a photograph would, the answer comes on a later turn, and not once the controller is gone.
void answerLater(const platform::WeakRef<Cover>& weak, std::function<void(Cover::ForeignAwayRedraw)> done,
                 Cover::ForeignAwayRedraw answer) {
  platform::MainQueue::async([weak, done = std::move(done), answer = std::move(answer)]() mutable {
    Cover* self = weak.get();
    if (!self) return;
    if (answer.kind == Cover::ForeignAwayRedraw::Kind::drawn && answer.layout && self->tight) {
      self->tight->layout = *answer.layout;
    }
    if (done) done(std::move(answer));
  });
}

Cover::ForeignAwayRedraw refused() { return {Cover::ForeignAwayRedraw::Kind::refused, std::nullopt, {}}; }

}  // namespace

DodiRerCoverController::AwayRedrawScript& DodiRerCoverController::awayRedrawScriptForTesting() {
  static AwayRedrawScript script;
  return script;
}

std::optional<DodiRerTightCoverPlan::Layout> DodiRerCoverController::redrawOwnIcon(
    const std::string& id, const platform::StatusButton* key, const platform::Icon& was, const platform::Icon& now,
    double nowLength, std::optional<platform::AppearanceName> appearance, const std::vector<std::string>& templateIDs) {
  (void)appearance;
  const AwayRedrawScript& script = awayRedrawScriptForTesting();
  // Nothing to edit without a packed picture up.
  if (!script.ownIcon || !shownRegion || !tight) return std::nullopt;
  auto layout = script.ownIcon(id, was, now, nowLength, templateIDs);
  if (!layout) return std::nullopt;
  tight->layout = *layout;
  // The picture now shows the current image, so the same image is not redrawn twice.
  ownImagesInPhoto[key] = now;
  return layout;
}

void DodiRerCoverController::redrawForeignWhileAway(const std::set<std::string>& ids,
                                                    const std::set<std::string>& templateIDs,
                                                    std::function<void(ForeignAwayRedraw)> done) {
  const platform::WeakRef<Cover> weak(this);
  const AwayRedrawScript& script = awayRedrawScriptForTesting();
  if (!script.foreign || !shownRegion || !tight) {
    answerLater(weak, std::move(done), refused());
    return;
  }
  script.foreign(ids, templateIDs, [weak, done = std::move(done)](ForeignAwayRedraw answer) {
    answerLater(weak, done, std::move(answer));
  });
}
