// What the rest of the program asks of the bars' colour looks (colour/BarColourLooks.h).

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/colour/BarBrightness.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/packed/PackedCover.h"
#include "platform/MainQueue.h"

void DodiRerCoverController::lookAfterActivation() {
  // The brightness redraw waits 0.3 s and is queued only with two or more screens and a packed
  // state. The weak reference turns it into a no-op if the controller goes away first.
  if (platform::Screens::all().size() >= 2 && packed_->state()) {
    platform::MainQueue::asyncAfter(0.3, [weak = platform::WeakRef<DodiRerCoverController>(this)] {
      if (auto* self = weak.get()) self->brightness_->redrawBrightness();
    });
  }
  // Called on every activation, ahead of the delayed redraw.
  colourLooks_->lookAfterActivation();
}

void DodiRerCoverController::watchCopyColours(double seconds) { colourLooks_->watchCopyColours(seconds); }
