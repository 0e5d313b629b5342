#pragma once

#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class DodiRerCoverPanel;

// How bright each bar is drawn and when the cover's colours are taken again: which bar the
// system draws dimmed (a click's prediction first, then the window server, then where our
// buttons are), whether a dark bar's grey darkens the cover's photo, the revealed desktop and
// what it does to each bar, and the re-shoots that recolour the packed picture onto its bar
// without planning it again. Made and owned by the cover, which passes in what it needs of
// the cover's panel, pictures and copies; main thread only.
class BarBrightness {
 public:
  using DisplayID = cover::DisplayID;
  using PredictedBar = cover::PredictedBar;

  // A re-shot bar under the cover: the packed picture recoloured onto it, the plain bar built
  // from the photo (and the taller one when the cover paints below its band), on which screen,
  // under which main, at which panel frame.
  struct Reshot {
    platform::ImageRef recoloured, plain, below;
    platform::Screen on;
    DisplayID id = 0;
    DisplayID main = 0;
    platform::Rect frame;
  };

  struct Needs {
    DodiRerCapture& capture;
    // The cover's panel, or null; the screen of the packed cover's request, none while there is
    // no packed cover; the display the cover was placed on.
    std::function<DodiRerCoverPanel*()> coverPanel;
    std::function<std::optional<platform::Screen>()> packedScreen;
    std::function<std::optional<DisplayID>()> placedScreenID;
    // The bar is dark; the cover's display is gone; paused for a solid bar; the full-screen
    // bar's picture is on the cover.
    std::function<bool()> darkBar;
    std::function<bool()> mainScreenGone;
    std::function<bool()> suspendedForSolidBar;
    std::function<bool()> fullScreenCoverShown;
    // The screen whose bar holds our buttons, none when unknown.
    std::function<std::optional<platform::Screen>()> activeBarScreen;
    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    // The display whose frame origin is (0, 0).
    std::function<std::optional<DisplayID>()> barHolderID;
    // The packed picture shown bright and its background, the rows it is painted down to, and
    // whether and when its photograph was taken with the desktop revealed.
    std::function<platform::ImageRef()> brightPicture;
    std::function<platform::ImageRef()> backgroundPicture;
    std::function<int()> shownRows;
    std::function<bool()> shotRevealed;
    std::function<platform::Date()> shotAt;
    std::function<bool(const platform::Screen&, const std::optional<std::vector<int>>&)> onMacOSGrey;
    // The windows a photograph of the cover's bar leaves out, and the copies' windows.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    std::function<std::vector<std::uint32_t>()> copyWindows;
    std::function<std::string(const std::optional<std::vector<int>>&)> colourText;
    // What the brightness asks of the cover: a look at the grey bars after a click, the copies
    // swapped and refreshed, the cover's picture for `screen` put on its view, the dimmed
    // picture made on a darkened bar, a re-shot picture taken, the packed cover and the shield
    // shown again, the shield told of the reveal, and the cover back on its bar.
    std::function<void()> lookAfterClickWithGreyUp;
    std::function<void()> swapCopyBrightness;
    std::function<void()> refreshCopies;
    std::function<void(const platform::Screen&)> showPictureFor;
    std::function<void(const platform::ImageRef& bright, const platform::ImageRef& photo)> dimOnDarkenedBar;
    std::function<void(const Reshot&)> takeReshot;
    std::function<void()> showPacked;
    std::function<void()> redrawShield;
    std::function<void(bool revealed, platform::Date at)> shieldFollowsReveal;
    std::function<void(DisplayID)> coverShownOnItsBar;
  };

  explicit BarBrightness(Needs needs);
  BarBrightness(const BarBrightness&) = delete;
  BarBrightness& operator=(const BarBrightness&) = delete;

  // --- Dimmed bars (BarBrightness.cpp) ---
  // Dimmed while another display holds the active bar.
  [[nodiscard]] bool barIsDimmed(const platform::Screen& screen) const;
  // Whether the dimmed picture for that screen is drawn on a darkened bar.
  [[nodiscard]] bool darkensWhenDimmed(const std::optional<platform::Screen>& screen) const;
  // Whether that bar wants the picture made for a revealed desktop.
  [[nodiscard]] bool revealPictureWanted(const platform::Screen& screen) const;
  // Repaints the copies, then the cover, in the picture its bar wants now.
  void redrawBrightness();
  // Once per display on a dark bar: photographs the real bar beside the cover while it is
  // dimmed and learns whether the system's grey darkens the cover's photo.
  void lookIfGreyBarDims();
  // "<display>/<dark|light>/<grey>": what the revealed desktop's effect on a bar is learned under.
  [[nodiscard]] std::string revealKey(const platform::Screen& screen) const;

  // --- Re-shoots of the cover's colours (BarBrightnessReshoot.cpp) ---
  // Photographs the bar under the cover again and recolours the packed picture onto it; a
  // fresh request (`tries` 0) supersedes every earlier one. With `lookAgainUntil`, looks again
  // 1.5 s after it ends until then.
  void reshootCoverColours(DisplayID id, DisplayID main, int tries, std::optional<platform::Date> lookAgainUntil);
  // A new packed picture: re-shoots under way are dropped.
  void supersedeReshoots() { ++reshootGeneration_; }
  [[nodiscard]] int reshootGeneration() const { return reshootGeneration_; }

  // --- The active bar and the revealed desktop (BarBrightnessActiveBar.cpp) ---
  // Told of every mouse-down (global points); a click on another display's bar moves the cover.
  void clickMovesActiveBar(platform::Point global);
  // Redraws the pictures and copies bright or dimmed for the bar that now holds our buttons.
  void followActiveBar();
  // Repaints for a revealed or returned desktop; answers whether anything changed.
  bool followDesktopReveal();
  // Told the screen whose bar holds our buttons while they are away from the main bar.
  void ourButtonsAway(const platform::Screen& on);
  // The display whose bar counts as the active one until `until`, and forgetting it.
  void predictActiveBar(DisplayID id, platform::Date until) { predictedActiveBar_ = PredictedBar{id, until}; }
  void forgetPrediction() { predictedActiveBar_.reset(); }

  [[nodiscard]] const std::optional<PredictedBar>& predictedActiveBar() const { return predictedActiveBar_; }
  [[nodiscard]] bool desktopRevealed() const { return desktopRevealed_; }
  [[nodiscard]] platform::Date revealChangedAt() const { return revealChangedAt_; }
  // Whether the revealed desktop darkens a bar, per revealKey.
  [[nodiscard]] const std::map<std::string, bool>& revealDarkens() const { return revealDarkens_; }
  // Whether the system's grey darkens the cover's photo, per display.
  [[nodiscard]] const std::map<DisplayID, bool>& greyBarDims() const { return greyBarDims_; }

  // Seams for tests that start from a state the brightness left.
  void setPredictedActiveBarForTesting(std::optional<PredictedBar> bar) { predictedActiveBar_ = bar; }
  void setDesktopRevealedForTesting(bool revealed) { desktopRevealed_ = revealed; }
  void setRevealChangedAtForTesting(platform::Date at) { revealChangedAt_ = at; }
  void setRevealDarkensForTesting(const std::string& key, bool darkens) { revealDarkens_[key] = darkens; }
  void setGreyBarDimsForTesting(DisplayID id, bool dims) { greyBarDims_[id] = dims; }
  void forgetGreyBarDimsForTesting() { greyBarDims_.clear(); }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // Looks again 1.5 s after a re-shoot of run `generation` until `until`, while the cover's
  // display is gone and the cover is still on `id` under `main`.
  void lookAgainAtCoverColours(DisplayID id, DisplayID main, int generation, platform::Date until);
  [[nodiscard]] bool coverVisible() const;

  Needs needs_;
  std::optional<PredictedBar> predictedActiveBar_;
  std::optional<DisplayID> lastActiveBarID_;
  std::map<DisplayID, bool> greyBarDims_;
  bool desktopRevealed_ = false;
  platform::Date revealChangedAt_ = platform::kDistantPast;
  std::map<std::string, bool> revealDarkens_;
  int reshootGeneration_ = 0;
  platform::Lifetime lifetime_;
};
