// The overflow shield: a small panel of the cover over the system's overflow arrow, showing
// the empty bar at the arrow's place, and the backdrop photo it may be cut from.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerBarPicture.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/cover/DodiRerDesktopReveal.h"
#include "platform/Clock.h"
#include "platform/ScreenCapture.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <fmt/format.h>

#include <cmath>

namespace {

using Controller = DodiRerCoverController;
using platform::ImageRef;
using platform::Rect;

constexpr int kPatchLevel = 26;  // one above the status items
constexpr unsigned kPatchCollection = platform::CollectionBehavior::canJoinAllSpaces |
                                      platform::CollectionBehavior::stationary |
                                      platform::CollectionBehavior::ignoresCycle;
static_assert(kPatchCollection == 81);
constexpr const char* kPatchToolTip = "Hidden menu bar icons - click to show them";
// Taller bands than this many device pixels are beyond what the shield is made for.
constexpr double kMostBandPixels = 64;

int rounded(double x) { return static_cast<int>(std::lround(x)); }

// 850 is written "850.0", 850.25 "850.25".
std::string decimal(double x) {
  std::string text = fmt::format("{}", x);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// The gap as its case name with what it carries, for the refusal line.
std::string gapForm(const CoverFillGap& gap) {
  using Kind = CoverFillGap::Kind;
  switch (gap.kind) {
    case Kind::barHeightNotMeasured: return "barHeightNotMeasured(" + decimal(gap.value) + ")";
    case Kind::lightModeNotMeasuredAtBarHeight: return "lightModeNotMeasuredAtBarHeight(" + decimal(gap.value) + ")";
    case Kind::notTwoX: return "notTwoX(" + decimal(gap.value) + ")";
    case Kind::noWallpaperSource: return "noWallpaperSource(\"" + gap.description + "\")";
    case Kind::reducedTransparency: return "reducedTransparency";
    case Kind::increasedContrast: return "increasedContrast";
    case Kind::multipleSpacesInStore: return "multipleSpacesInStore";
  }
  return "unknown";
}

// The band the shield covers on a bar of height h: the measured bars keep their cover band.
double shieldBand(double h) {
  if (std::abs(h - 33) <= 0.5) return 25;
  if (std::abs(h - 39) <= 0.5) return 29;
  return h;
}

Controller::DisplayOptions displayOptionsNow() {
  return {platform::Workspace::accessibilityDisplayShouldReduceTransparency(),
          platform::Workspace::accessibilityDisplayShouldIncreaseContrast()};
}

bool anyDisplayOption(const Controller::DisplayOptions& options) {
  return options.reduceTransparency || options.increaseContrast;
}

std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

// Whether the middle of a global frame lies on this screen's part of global space.
bool onScreensBar(const Rect& frame, const platform::Screen& screen) {
  const auto first = firstScreen();
  const double topOffset = (first ? first->frame.maxY() : screen.frame.maxY()) - screen.frame.maxY();
  const double midX = frame.midX();
  const double midY = frame.midY();
  return midX >= screen.frame.minX() && midX < screen.frame.maxX() && midY >= topOffset &&
         midY < topOffset + screen.frame.height();
}

bool spans(double left, double right, const Rect& frame) { return left <= frame.minX() && right >= frame.maxX(); }

// The top rows of a picture of a stretch starting at `leftPt`, `pxPerPt` wide per point,
// cut at the frame; none when it runs past the picture's right edge.
ImageRef cropAcross(const ImageRef& image, double leftPt, double pxPerPt, const Rect& frame, double bandPt) {
  if (!image || image->isEmpty()) return nullptr;
  const int x = rounded((frame.minX() - leftPt) * pxPerPt);
  const int w = std::max(rounded(frame.width() * pxPerPt), 1);
  const int h = std::min(rounded(bandPt * pxPerPt), image->height());
  if (x < 0 || h <= 0 || x + w > image->width()) return nullptr;
  return image->cropped(x, 0, w, h);
}

// The top rows of a photographed region cut at the frame; none unless the region holds the
// frame's strip and the crop fits.
ImageRef cropRegion(const ImageRef& image, const Rect& region, double scale, const Rect& frame, double bandPt) {
  if (!image || image->isEmpty()) return nullptr;
  const Rect strip = Rect::make(frame.minX(), region.minY(), frame.width(), 1);
  if (!(strip.minX() >= region.minX() && strip.maxX() <= region.maxX() && strip.minY() >= region.minY() &&
        strip.maxY() <= region.maxY())) {
    return nullptr;
  }
  const int x = rounded((frame.minX() - region.minX()) * scale);
  const int w = rounded(frame.width() * scale);
  const int h = rounded(bandPt * scale);
  if (w <= 0 || h <= 0 || x < 0 || x + w > image->width() || h > image->height()) return nullptr;
  return image->cropped(x, 0, w, h);
}

bool ownsPackedPhoto(const Controller& cover, Controller::DisplayID id, const platform::Screen& screen) {
  return cover.tightShotScreenID == id && cover.tightShotScreenFrame == screen.frame;
}

// The last photo the colour family took of this screen's bar.
ImageRef shieldFromOwnBar(const Controller& cover, const Rect& frame, double bandPt, const platform::Screen& screen) {
  const auto id = Controller::displayID(screen);
  if (!cover.tight || !id || ownsPackedPhoto(cover, *id, screen)) return nullptr;
  const auto holder = Controller::barHolderID();
  if (!holder) return nullptr;
  const auto found = cover.lastBarPhotos.find(Controller::BarKey{*id, *holder});
  if (found == cover.lastBarPhotos.end()) return nullptr;
  const auto& photo = found->second;
  const double left = screen.frame.maxX() + photo.fromRight;
  if (!(photo.width > 0) || !spans(left, left + photo.width, frame) || !photo.image) return nullptr;
  return cropAcross(photo.image, left, photo.image->width() / photo.width, frame, bandPt);
}

// The copy of the cover shown on this display.
ImageRef shieldFromCopy(const Controller& cover, const Rect& frame, double bandPt, const platform::Screen& screen) {
  const auto id = Controller::displayID(screen);
  if (!cover.tight || !id || ownsPackedPhoto(cover, *id, screen)) return nullptr;
  const auto found = cover.mirrors.find(*id);
  if (found == cover.mirrors.end() || !found->second.panel || !found->second.view) return nullptr;
  const auto& copy = *found->second.panel;
  if (!copy.isVisible() || copy.alphaValue() == 0) return nullptr;
  const ImageRef picture = found->second.view->layer().contents;
  if (!picture || picture->isEmpty()) return nullptr;
  const Rect placed = copy.frame();
  if (!(placed.width() > 0) || !spans(placed.minX(), placed.maxX(), frame)) return nullptr;
  return cropAcross(picture, placed.minX(), picture->width() / placed.width(), frame, bandPt);
}

// The main cover's own background cut at the frame, for a photo whose reveal state the plan missed.
ImageRef shieldFromRecolouredCover(const Controller& cover, const Rect& frame, double bandPt, double scale) {
  if (!cover.tightBackground || !cover.panel) return nullptr;
  const Rect placed = cover.panel->frame();
  if (!spans(placed.minX(), placed.maxX(), frame)) return nullptr;
  return cropAcross(cover.tightBackground, placed.minX(), scale, frame, bandPt);
}

ImageRef fromPackedPhoto(const Controller& cover, const Rect& frame, double bandPt, bool dimmed) {
  const auto& tight = *cover.tight;
  ImageRef picture = cropRegion(tight.background, tight.region, tight.scale, frame, bandPt);
  if (!picture) return nullptr;
  bool replaced = false;
  if (cover.tightShotRevealed != cover.tightPlanShotRevealed && cover.tightShotRevealed == cover.desktopRevealed) {
    if (auto recoloured = shieldFromRecolouredCover(cover, frame, bandPt, tight.scale)) {
      picture = std::move(recoloured);
      replaced = true;
    }
  }
  if (dimmed && cover.tightDimBackground) {
    if (auto darker = DodiRerBarPicture::darkenedBar(picture)) return darker;
  }
  if (!replaced && cover.desktopRevealed && !cover.tightPlanShotRevealed) {
    const auto darkens = cover.revealDarkens.find(cover.revealKey(tight.inputs.screen));
    if (darkens != cover.revealDarkens.end() && darkens->second) {
      if (auto revealed = DodiRerBarPicture::revealedPicture(picture, picture)) return revealed;
    }
  }
  return picture;
}

// A backdrop is used only while everything that shaped it still holds.
bool backdropMatchesNow(Controller& cover, const Controller::ShieldBackdrop& backdrop) {
  return backdrop.mode == cover.currentMode() && backdrop.storeStamp && *backdrop.storeStamp == cover.fill.storeStamp() &&
         backdrop.displayOptions == displayOptionsNow();
}

bool backdropHolds(const Controller::ShieldBackdrop& backdrop, const Rect& frame) {
  const Rect& region = backdrop.region;
  const double midY = frame.midY();
  return spans(region.minX(), region.maxX(), frame) && region.minY() <= midY && midY <= region.maxY();
}

ImageRef fromBackdrop(Controller& cover, const Rect& frame, double bandPt) {
  if (anyDisplayOption(displayOptionsNow()) || !cover.shieldBackdrop) return nullptr;
  const auto& backdrop = *cover.shieldBackdrop;
  if (!backdropMatchesNow(cover, backdrop) || !backdropHolds(backdrop, frame)) return nullptr;
  if (backdrop.shotRevealed != cover.desktopRevealed) return nullptr;
  return cropRegion(backdrop.image, backdrop.region, backdrop.scale, frame, bandPt);
}

ImageRef shieldFromCapture(Controller& cover, const Rect& frame, double bandPt, bool dimmed) {
  if (cover.tight) {
    if (auto picture = fromPackedPhoto(cover, frame, bandPt, dimmed)) return picture;
  }
  return fromBackdrop(cover, frame, bandPt);
}

}  // namespace

Controller::BarPatch DodiRerCoverController::makeBarPatchPanel(const platform::Screen& screen) {
  auto made =
      std::make_unique<DodiRerCoverPanel>(platform::Rect::make(0, 0, 1, 1), platform::WindowStyle::nonactivatingPanel);
  made->setOpaque(true);
  made->setBackgroundColor(platform::DynamicColor(platform::Color::clear()));
  matchColour(*made, screen);
  made->setLevel(kPatchLevel);
  made->setIgnoresMouseEvents(false);
  made->setHidesOnDeactivate(false);
  made->setBecomesKeyOnlyIfNeeded(true);
  made->setHasShadow(false);
  made->setCollectionBehavior(kPatchCollection);

  auto content = std::make_unique<DodiRerCoverView>(platform::Rect::make(0, 0, 1, 1));
  content->setWantsLayer(true);
  content->layer().contentsGravity = platform::ContentsGravity::resize;
  content->layer().contentsScale = screen.backingScaleFactor;
  content->setToolTip(kPatchToolTip);
  platform::WeakRef<DodiRerCoverController> weak(this);
  // A press anywhere on the patch counts as a click on the cover; the release is the press's.
  content->onMouseDown = [weak](platform::Point, bool) {
    auto* self = weak.get();
    if (self && self->onClicked) self->onClicked();
  };
  content->onMouseUp = [](platform::Point, bool) {};
  auto& view = static_cast<DodiRerCoverView&>(made->setContentView(std::move(content)));
  return BarPatch{std::move(made), &view};
}

bool DodiRerCoverController::showOverflowShield(const std::optional<platform::Rect>& frame,
                                                const platform::Screen& screen, bool preserveExistingOnFailure) {
  const auto refuse = [&](std::string why) {
    lastShieldRefusal = std::move(why);
    if (!preserveExistingOnFailure) hideOverflowShield();
    return false;
  };
  // The shield goes with the packed cover or with no cover; the plain cover has its own edge.
  if (shownRegion && !tight) return refuse("the plain cover is up");
  if (!frame) return refuse("Apple's chevron has no frame");
  const auto barHeight = barHeightPt(screen);
  if (!(frame->width() >= 1) || !(frame->height() >= 1) || !barHeight) return refuse("no band for this bar");
  const double h = *barHeight;
  const double scale = screen.backingScaleFactor;
  const double band = shieldBand(h);
  if (band * scale > kMostBandPixels) return refuse("no band for this bar");
  const auto id = displayID(screen);
  if (!id || !onScreensBar(*frame, screen)) return refuse("Apple's chevron is on another screen's bar");
  // A band as tall as the bar stops one device pixel short, so the bar's bottom edge shows.
  const double usedBand = band >= h ? band - 1 / scale : band;

  fill.mode = currentMode();
  ImageRef picture;
  std::string source;
  if ((picture = shieldFromOwnBar(*this, *frame, usedBand, screen))) {
    source = "its own bar's photo";
  } else if ((picture = shieldFromCopy(*this, *frame, usedBand, screen))) {
    source = "the copy on its bar";
  } else if ((picture = shieldFromCapture(*this, *frame, usedBand, barIsDimmed(screen)))) {
    source = tight ? "tight photo" : "band photo";
  } else {
    const auto outcome = fill.image(CoverRegion{frame->minX(), frame->maxX(), band}, screen);
    if (const auto* gap = outcome.asGap()) {
      return refuse(std::string("no photo (Screen Recording ") +
                    (platform::ScreenCapture::preflightAccess() ? "on" : "off") + "), wallpaper model: " + gapForm(*gap));
    }
    picture = *outcome.asPicture();
    source = "wallpaper model";
  }

  DodiRerCoverPanel& shield = ensureOverflowShieldPanel(screen);
  const Rect placed = Rect::make(frame->minX(), screen.frame.maxY() - band, frame->width(), band);
  shield.setFrame(placed, false);
  shieldPlacedFrame = placed;
  shieldPlacedScreen = PlacedScreen{*id, screen.frame};
  if (overflowShieldView) {
    overflowShieldView->setFrame(Rect::make(0, band - usedBand, placed.width(), usedBand));
    overflowShieldView->layer().contentsScale = scale;
  }

  std::optional<DodiRerGlyphBoxes::FootFade> fade;
  if (band >= h) {
    const int rows = rounded(h * scale);
    const int start = std::max(rounded((h * 0.5 + 7) * scale), 0);
    if (rows - 2 >= start) fade = DodiRerGlyphBoxes::FootFade{start, rows, scale};
  }
  overflowShieldFootFade = fade;
  if (overflowShieldView) {
    const auto shown = fullScreenCoverShown ? std::nullopt : fade;
    if (overflowShieldView->footFade != shown) {
      overflowShieldView->footFade = shown;
      overflowShieldView->updateFootMask();
    }
    overflowShieldView->layer().contents = picture;
  }
  shield.orderFrontRegardless();

  if (!(showingOverflowShield && overflowShieldFrame == *frame)) {
    DodiRerDiag::line("SHIELD shown  x " + decimal(frame->minX()) + "  from " + source);
  }
  showingOverflowShield = true;
  overflowShieldFrame = *frame;
  return true;
}

void DodiRerCoverController::hideOverflowShield() {
  if (showingOverflowShield) DodiRerDiag::line("SHIELD hidden");
  if (overflowShieldPanel) overflowShieldPanel->orderOut();
  showingOverflowShield = false;
  overflowShieldFrame.reset();
  if (onOverflowShieldHidden) onOverflowShieldHidden();
}

DodiRerCoverPanel& DodiRerCoverController::ensureOverflowShieldPanel(const platform::Screen& screen) {
  if (overflowShieldPanel) {
    matchColour(*overflowShieldPanel, screen);
    return *overflowShieldPanel;
  }
  BarPatch made = makeBarPatchPanel(screen);
  startScreenFillerWatch();
  overflowShieldPanel = std::move(made.panel);
  overflowShieldView = made.view;
  return *overflowShieldPanel;
}

bool DodiRerCoverController::needsShieldBackdrop(const std::optional<platform::Rect>& frame) {
  // The packed cover has its own photo.
  if (tight || !platform::ScreenCapture::preflightAccess() || anyDisplayOption(displayOptionsNow())) return false;
  if (!shieldBackdrop || !backdropMatchesNow(*this, *shieldBackdrop)) return true;
  if (!frame || backdropHolds(*shieldBackdrop, *frame)) return shieldBackdrop->shotRevealed != desktopRevealed;
  return true;
}

void DodiRerCoverController::refreshShieldBackdrop(const platform::Screen& screen,
                                                   std::function<void(bool)> completion) {
  const auto answer = [&completion](bool stored) {
    if (completion) completion(stored);
  };
  if (shieldBackdropInFlight || !platform::ScreenCapture::preflightAccess()) return answer(false);
  if (!(screen.frame.maxY() - screen.visibleFrame.maxY() >= 1)) return answer(false);
  const auto height = barHeightPt(screen);
  const auto id = displayID(screen);
  if (!height || !id) return answer(false);
  const auto bounds = platform::Screens::displayBounds(*id);
  if (!bounds) return answer(false);
  shieldBackdropInFlight = true;
  const Rect band = Rect::make(bounds->minX(), bounds->minY(), bounds->width(), *height);
  platform::WeakRef<DodiRerCoverController> weak(this);
  capture.set(band, screen, captureExcludingCoverPanels(), false,
              [weak, band, completion = std::move(completion)](DodiRerCapture::SetResult result) {
                auto* self = weak.get();
                if (!self) return;
                self->shieldBackdropInFlight = false;
                if (!result) {
                  if (completion) completion(false);
                  return;
                }
                self->shieldBackdrop = ShieldBackdrop{result->background,
                                                      band,
                                                      result->scale,
                                                      self->currentMode(),
                                                      self->fill.storeStamp(),
                                                      displayOptionsNow(),
                                                      DodiRerDesktopReveal::readNow(),
                                                      platform::Clock::now()};
                if (completion) completion(true);
              });
}

void DodiRerCoverController::forgetShieldBackdrops() {
  shieldBackdrop.reset();
  shieldBackdropOtherState.reset();
}
