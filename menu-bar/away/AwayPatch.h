#pragma once

#include "menu-bar/away/AwayRecords.h"
#include "menu-bar/cover/BarPatch.h"
#include "menu-bar/cover/DisplayID.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DodiRerCapture;
namespace platform {
class Window;
struct Screen;
}  // namespace platform

// The cover's patch over the stretch of the first screen's bar where hidden icons would show
// while our own icons sit on another display's bar, painted from a photograph of that stretch.
// Made and owned by the cover, which passes in what the patch needs of it; main thread only.
class AwayPatch {
 public:
  struct Needs {
    DodiRerCapture& capture;
    // A new patch panel on that screen.
    std::function<cover::BarPatch(const platform::Screen&)> makePanel;
    std::function<void(platform::Window&, const platform::Screen&)> matchColour;
    std::function<std::optional<double>(const platform::Screen&)> barHeightPt;
    std::function<std::optional<cover::DisplayID>(const platform::Screen&)> displayID;
    // The packed cover is up; the full-screen bar picture is shown; the cover is paused for a
    // solid bar; the packed cover keeps a dimmed background.
    std::function<bool()> packedCoverUp;
    std::function<bool()> fullScreenCoverShown;
    std::function<bool()> suspendedForSolidBar;
    std::function<bool()> hasDimmedBackground;
    std::function<bool()> desktopRevealed;
    // The system greys that screen's bar now (a click's prediction first, then the window server).
    std::function<bool(const platform::Screen&)> barIsDimmed;
    // The windows a photograph of the bar leaves out.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    // A position for the log.
    std::function<std::string(double)> decimalText;
  };

  explicit AwayPatch(Needs needs);
  ~AwayPatch();
  AwayPatch(const AwayPatch&) = delete;
  AwayPatch& operator=(const AwayPatch&) = delete;

  // Photographs the stretch minX...maxX (global points) of `screen`'s bar and shows it in the
  // patch, then records the span; `noCoverYet` while the hide waits and is not on. `done`
  // learns whether the patch is shown; a failed photograph leaves the patch as it was. `done`
  // is not called once the patch is gone.
  void show(double minX, double maxX, const platform::Screen& screen, bool noCoverYet, std::function<void(bool)> done);
  // Takes the patch down when it is shown.
  void takeDown();
  // Closes the panel and forgets the span; a later show makes a new panel.
  void retirePanel();

  [[nodiscard]] DodiRerCoverPanel* panel() const { return panel_.get(); }
  [[nodiscard]] DodiRerCoverView* view() const { return view_; }
  // The stretch covered while the patch is shown.
  [[nodiscard]] const std::optional<cover::AwayPatchSpan>& span() const { return span_; }

  // A seam for tests that start from a patch already shown.
  void setSpanForTesting(const std::optional<cover::AwayPatchSpan>& span) { span_ = span; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  std::unique_ptr<DodiRerCoverPanel> panel_;
  DodiRerCoverView* view_ = nullptr;  // the panel's content view
  std::optional<cover::AwayPatchSpan> span_;
  platform::Lifetime lifetime_;
};
