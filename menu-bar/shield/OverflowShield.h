#pragma once

#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/BarPatch.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/shield/ShieldBackdrop.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DodiRerCapture;
class DodiRerCoverFill;
namespace platform {
class Window;
struct Screen;
}  // namespace platform

// The cover's panel over the system's overflow arrow, showing the empty bar at the arrow's
// place, and the photograph of the whole bar band it may be cut from. Made and owned by the
// cover, which passes in what the shield needs of it; main thread only.
class OverflowShield {
 public:
  struct Needs {
    DodiRerCoverFill& fill;
    DodiRerCapture& capture;
    // A new patch panel for the shield on that screen.
    std::function<cover::BarPatch(const platform::Screen&)> makePanel;
    std::function<void(platform::Window&, const platform::Screen&)> matchColour;
    std::function<std::optional<double>(const platform::Screen&)> barHeightPt;
    std::function<std::optional<cover::DisplayID>(const platform::Screen&)> displayID;
    std::function<BarMode()> currentMode;
    // The plain cover is up; the packed cover is up.
    std::function<bool()> plainCoverUp;
    std::function<bool()> packedCoverUp;
    std::function<bool()> desktopRevealed;
    std::function<bool()> fullScreenCoverShown;
    // A picture of the frame's band from what the cover itself shows or photographed last.
    std::function<std::optional<cover::ShieldPicture>(const platform::Rect& frame, double bandPt,
                                                      const platform::Screen&)>
        pictureFromCover;
    // The windows a photograph of the bar leaves out.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    std::function<void()> onHidden;
  };

  explicit OverflowShield(Needs needs);
  ~OverflowShield();
  OverflowShield(const OverflowShield&) = delete;
  OverflowShield& operator=(const OverflowShield&) = delete;

  // Covers the system's overflow arrow at `frame` (global points) on `screen`'s bar with a
  // picture of the empty bar. False when refused, with the reason in lastRefusal(); a shield
  // that was up stays only when `preserveExistingOnFailure`.
  bool show(const std::optional<platform::Rect>& frame, const platform::Screen& screen, bool preserveExistingOnFailure);
  void hide();
  // Shows the shield again where it stands, on `screen`, when it is up.
  void redrawOn(const platform::Screen& screen);
  // Forgets that the shield is shown without touching its panel: the plain cover has its own edge.
  void markNotShowing() { showing_ = false; }
  // The shield's panel, made once and kept; recoloured for the screen it goes to.
  DodiRerCoverPanel& ensurePanel(const platform::Screen& screen);
  // Closes the panel; a later show makes a new one.
  void retirePanel();

  // Whether a fresh backdrop photo should be taken before showing the shield over `frame`.
  // The wallpaper stamp is read afresh, hence not const.
  [[nodiscard]] bool needsBackdrop(const std::optional<platform::Rect>& frame);
  // Photographs the screen's whole bar band into the backdrop, one at a time; `completion`
  // learns whether it was stored. It is not called once the shield is gone.
  void refreshBackdrop(const platform::Screen& screen, std::function<void(bool)> completion);
  // The screens were rearranged: the shield photographs the bar anew.
  void forgetBackdrops();
  // The desktop was revealed or came back at `now`: the backdrop kept for the other state
  // comes back, and either is dropped when it no longer holds.
  void followDesktopReveal(bool revealed, platform::Date now);

  // The full-screen bar picture goes up (`visible`) or down over the shield. The shield's
  // panel when it takes part in the fade, else none.
  DodiRerCoverPanel* followFullScreenCover(bool visible, const platform::ImageRef& fullScreenFill);
  // The desktop picture saved while a full-screen bar picture was shown goes back.
  void restoreDesktopContents();

  // After the displays changed: the shown panel follows its display to `frame`, given where
  // it now lies.
  void notePlaced(const platform::Rect& frame, const cover::PlacedScreen& screen);

  [[nodiscard]] DodiRerCoverPanel* panel() const { return panel_.get(); }
  [[nodiscard]] DodiRerCoverView* view() const { return view_; }
  [[nodiscard]] bool isShowing() const { return showing_; }
  // The arrow's frame while the shield is up.
  [[nodiscard]] const std::optional<platform::Rect>& frame() const { return frame_; }
  [[nodiscard]] const std::string& lastRefusal() const { return lastRefusal_; }
  [[nodiscard]] const std::optional<platform::Rect>& placedFrame() const { return placedFrame_; }
  [[nodiscard]] const std::optional<cover::PlacedScreen>& placedScreen() const { return placedScreen_; }
  [[nodiscard]] const std::optional<DodiRerGlyphBoxes::FootFade>& footFade() const { return footFade_; }
  [[nodiscard]] const std::optional<cover::ShieldBackdrop>& backdrop() const { return backdrop_; }
  [[nodiscard]] const std::optional<cover::ShieldBackdrop>& otherStateBackdrop() const { return otherStateBackdrop_; }
  [[nodiscard]] bool backdropInFlight() const { return backdropInFlight_; }
  // The desktop picture saved while the full-screen bar picture is shown.
  [[nodiscard]] const platform::ImageRef& desktopContents() const { return desktopContents_; }

  // Seams for tests that start from a shield in a given state.
  void setShowingForTesting(bool showing) { showing_ = showing; }
  void setFrameForTesting(const std::optional<platform::Rect>& frame) { frame_ = frame; }
  void setBackdropsForTesting(std::optional<cover::ShieldBackdrop> backdrop,
                              std::optional<cover::ShieldBackdrop> otherState) {
    backdrop_ = std::move(backdrop);
    otherStateBackdrop_ = std::move(otherState);
  }

  platform::Lifetime& lifetime() { return lifetime_; }

  // The top rows (`bandPt` tall) of a photographed region cut at the frame; none unless the
  // region holds the frame's strip and the crop fits.
  [[nodiscard]] static platform::ImageRef cropRegion(const platform::ImageRef& image, const platform::Rect& region,
                                                     double scale, const platform::Rect& frame, double bandPt);

 private:
  [[nodiscard]] bool backdropMatchesNow(const cover::ShieldBackdrop& backdrop) const;
  [[nodiscard]] platform::ImageRef fromBackdrop(const platform::Rect& frame, double bandPt) const;

  Needs needs_;
  std::unique_ptr<DodiRerCoverPanel> panel_;
  DodiRerCoverView* view_ = nullptr;  // the panel's content view
  std::optional<DodiRerGlyphBoxes::FootFade> footFade_;
  bool showing_ = false;
  std::string lastRefusal_;
  std::optional<platform::Rect> frame_;
  std::optional<platform::Rect> placedFrame_;
  std::optional<cover::PlacedScreen> placedScreen_;
  std::optional<cover::ShieldBackdrop> backdrop_;
  std::optional<cover::ShieldBackdrop> otherStateBackdrop_;
  bool backdropInFlight_ = false;
  platform::ImageRef desktopContents_;
  platform::Lifetime lifetime_;
};
