#pragma once

#include "menu-bar/away/AwayRecords.h"
#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/packed/TightState.h"
#include "platform/Appearance.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DodiRerCapture;
class HiddenBarLooks;
struct DodiRerCaptureSet;
namespace platform {
class StatusButton;
}  // namespace platform

// Redraws inside the packed picture while our icons stand on another display's bar, where the
// covered bar cannot be photographed again: our own icon redrawn from its images, and other
// applications' icons copied from a photo of the bar ours are on (or of one of its hidden bar
// windows). Made and owned by the cover, which passes in what the redraws need of it; main
// thread only.
class AwayRedraws {
 public:
  using DisplayID = cover::DisplayID;
  using ButtonImages = std::map<const platform::StatusButton*, platform::Icon>;
  using LayoutAnswer = std::expected<DodiRerTightCoverPlan::Layout, TightCoverGap>;

  struct Needs {
    DodiRerCapture& capture;
    HiddenBarLooks& hiddenLooks;
    // The cover's stretch while it is up, the packed cover's request and its photograph, and
    // what our own icons looked like in that photograph.
    const std::optional<CoverRegion>& shownRegion;
    const std::optional<cover::TightState>& packed;
    const std::optional<cover::TightPhoto>& packedPhoto;
    const ButtonImages& ownImagesInPhoto;
    // The display under the cover panel; none without a panel.
    std::function<std::optional<platform::Screen>()> coverScreen;
    // The display whose bar holds our icons; none when unknown.
    std::function<std::optional<platform::Screen>()> activeBarScreen;
    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    std::function<std::optional<double>(double atX, double width)> barHeightPt;
    // The windows a photograph of the other bar leaves out: every cover panel and copy.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    // Names what the next presentation or photograph is for, in the cover's lines.
    std::function<void(const std::string&)> nameShot;
    // Our icons' images to be taken as those in the next picture shown.
    std::function<void(const ButtonImages&)> noteOwnImagesAtShot;
    // The cover's presentation of an edited photograph.
    std::function<LayoutAnswer(const DodiRerCaptureSet&, cover::TightState&, bool refuseDimmed, bool adoptUnlisted)>
        present;
  };

  // One look at a display's hidden bar windows: its pick, the strip hash of every window
  // photographed, and the hidden-bar epoch it began in.
  struct HiddenBarLook {
    cover::HiddenBarPick pick;
    std::map<std::uint32_t, std::uint64_t> baselines;
    int epoch = 0;
  };

  explicit AwayRedraws(Needs needs);
  ~AwayRedraws();
  AwayRedraws(const AwayRedraws&) = delete;
  AwayRedraws& operator=(const AwayRedraws&) = delete;

  // Redraws our own icon `id` (its button is `key`) in the packed picture, from the image the
  // photograph holds (`was`) to the current one at `nowLength` points wide; the packed layout
  // now shown, or none when nothing was redrawn. `templateIDs` are our other drawn icons whose
  // images are templates. Answers at once.
  [[nodiscard]] std::optional<DodiRerTightCoverPlan::Layout> redrawOwnIcon(
      const std::string& id, const platform::StatusButton* key, const platform::Icon& was, const platform::Icon& now,
      double nowLength, std::optional<platform::AppearanceName> appearance, const std::vector<std::string>& templateIDs);
  // Photographs the bar our icons are on and redraws other applications' drawn icons `ids` from
  // it (no ids: only a look at the hidden bars). `templateIDs` are our own drawn icons whose
  // images are templates. `done` gets the answer on a later turn and is not called once the
  // redraws are gone. Refusals, photos that failed or were dropped and unproven hidden-bar looks
  // answer as such.
  void photographForeignWhileAway(const std::set<std::string>& ids, const std::set<std::string>& templateIDs,
                                  std::function<void(cover::ForeignAwayRedraw)> done);
  // The common half of a foreign redraw: realigns the packed layout to the other bar's photo,
  // copies the icons `redrawIDs` into the packed photo and presents it. `label` names a hidden
  // bar window in the lines; a drawn answer reports `ids` less the `wanted` ones not redrawn.
  [[nodiscard]] cover::ForeignAwayRedraw redrawForeignFromPhoto(
      const platform::ImageRef& photo, double scale, const platform::Rect& stretch, const platform::Screen& away,
      DisplayID awayID, double dx, const std::set<std::string>& ids, const std::set<std::string>& wanted,
      const std::set<std::string>& redrawIDs, const std::set<std::string>& templateIDs, const std::string& label);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // Looks at the other display's hidden bar windows (each photographed twice) and picks one the
  // system has been seen to redraw since the baselines, for the wanted ids; `dx` moves the
  // packed layout onto that bar. `done` is not called once the redraws are gone.
  void hiddenBarPick(const platform::Rect& region, const platform::Screen& away, DisplayID awayID,
                     const DodiRerTightCoverPlan::Layout& layout, double dx, const std::set<std::string>& wanted,
                     std::function<void(HiddenBarLook)> done);

  Needs needs_;
  platform::Lifetime lifetime_;
};
