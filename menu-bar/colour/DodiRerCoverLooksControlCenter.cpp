// What the rest of the program asks of the bars' colour looks (colour/BarColourLooks.h).

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/MainQueue.h"

void DodiRerCoverController::lookAfterActivation() {
  if (platform::Screens::all().size() >= 2 && packed_->state()) {
    platform::MainQueue::asyncAfter(0.3, [weak = platform::WeakRef<DodiRerCoverController>(this)] {
      if (auto* self = weak.get()) self->redrawBrightness();
    });
  }
  colourLooks_->lookAfterActivation();
}

void DodiRerCoverController::lookAfterClickWithGreyUp() { colourLooks_->lookAfterClickWithGreyUp(); }

void DodiRerCoverController::quickColourLooks(const std::vector<double>& after, const std::string& why,
                                              const std::optional<std::set<DisplayID>>& only) {
  colourLooks_->quickColourLooks(after, why, only);
}

void DodiRerCoverController::watchCopyColours(double seconds) { colourLooks_->watchCopyColours(seconds); }

