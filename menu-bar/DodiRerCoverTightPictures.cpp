// The packed cover's pictures: what a presentation or repaint leaves for the panel and the
// copies.

#include "menu-bar/DodiRerCoverController.h"

#include "platform/Clock.h"

void DodiRerCoverController::setTightImages(const platform::ImageRef& cutOut, const platform::ImageRef&,
                                            const platform::ImageRef& background, const platform::Rect&,
                                            const platform::ImageRef& glyphs,
                                            const std::vector<DodiRerTightPlan::Placement>&,
                                            const platform::Rect& region, double scale, double,
                                            const platform::Screen& screen) {
  tightBright = cutOut;
  tightBackground = background;
  // Variants of an earlier picture would show the old bar; until they are made there are none.
  tightDim.reset();
  tightDimBackground.reset();
  tightRevealed.reset();
  tightDimRevealed.reset();
  tightShownBright.reset();
  tightShownDim.reset();
  tightShownRevealed.reset();
  tightShownDimRevealed.reset();
  tightPhoto = TightPhoto{glyphs, background, region, scale};
  tightShotAt = platform::Clock::now();
  tightShotScreenID = displayID(screen);
  tightShotMainID = barHolderID();
  tightShotScreenFrame = screen.frame;
  tightBrightChanges = changesAtShot;
  ownImagesInPhoto = ownImagesAtShot;
}
