#pragma once

#include "menu-bar/away/AwayRecords.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/replay/DrawnIconRecords.h"
#include "platform/Appearance.h"
#include "platform/Icon.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AwayWait;
namespace platform {
class StatusButton;
}

// Keeping the packed picture current while our icons stand on another display's bar: the cover
// redraws single icons in the picture it has, ours from their live images and other
// applications' from the bar our icons are on, in bursts that retry and look once more late.
// Made and owned by the manager, which passes in what the redraws need of the hide, the cover
// and the away wait; main thread only.
class AwayGlyphRedraws {
 public:
  using Layout = DodiRerTightCoverPlan::Layout;

  // What the redraws need of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> collapsed;
    std::function<bool()> sweepSettling;
    std::function<bool()> roomHeld;
    std::function<bool()> tightInFlight;
    std::function<bool()> packedLayoutShowing;
    std::function<bool()> barAwayOnOtherScreen;
    std::function<const std::map<std::string, replay::TightRoute>&()> drawnRoutes;
    // The widths of our own status buttons now.
    std::function<std::map<const platform::StatusButton*, double>()> ownButtonWidths;
    std::function<bool()> hasCover;
    // The image of our button the cover's photograph holds, none when it holds none.
    std::function<std::optional<platform::Icon>(const platform::StatusButton* button)> photographedOwnImage;
    // The cover's redraw of one of our icons; the layout now shown, or none.
    std::function<std::optional<Layout>(const std::string& id, const platform::StatusButton* button,
                                        const platform::Icon& was, const platform::Icon& now, double nowLength,
                                        std::optional<platform::AppearanceName> appearance,
                                        const std::vector<std::string>& templateIDs)>
        redrawOwnIcon;
    // The cover's redraw of other applications' icons from the bar our icons are on.
    std::function<void(const std::set<std::string>& ids, const std::set<std::string>& templateIDs,
                       std::function<void(cover::ForeignAwayRedraw)> done)>
        redrawForeign;
    std::function<void(const Layout& layout)> publishDrawnAnchors;
    // The planned move, the foreign bursts and the late look's token.
    AwayWait& awayWait;
  };

  explicit AwayGlyphRedraws(Needs needs);
  ~AwayGlyphRedraws();
  AwayGlyphRedraws(const AwayGlyphRedraws&) = delete;
  AwayGlyphRedraws& operator=(const AwayGlyphRedraws&) = delete;

  void redrawOwnIconsWhileAway();
  // `retry` keeps the current burst; `lookOnly` looks at the hidden bars without ids to redraw.
  void redrawForeignIconsWhileAway(bool retry, bool lookOnly);

  // Other applications' drawn icons `keys` changed while our icons are away; one a redraw is
  // photographing for stays to redraw again.
  void noteForeignChanged(const std::vector<std::string>& keys);
  void forgetForeignChanges();

  [[nodiscard]] const std::set<std::string>& foreignChanged() const { return foreignChanged_; }
  [[nodiscard]] const std::set<std::string>& foreignChangedDuringShot() const { return foreignChangedDuringShot_; }
  [[nodiscard]] bool foreignInFlight() const { return foreignInFlight_; }
  [[nodiscard]] int foreignTries() const { return foreignTries_; }
  void setForeignChangedForTesting(std::set<std::string> ids) { foreignChanged_ = std::move(ids); }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // What one foreign redraw answered.
  void foreignRedrawAnswered(const cover::ForeignAwayRedraw& answer);
  // One late look at the hidden bars, 65 s from now, for the current burst of foreign redraws;
  // a burst gets at most one, and a newer burst voids it.
  void scheduleHiddenBarRelook();
  // Our drawn icons whose buttons show a template image now.
  [[nodiscard]] std::vector<std::string> ownTemplateIDs() const;

  Needs needs_;
  std::set<std::string> foreignChanged_;
  std::set<std::string> foreignChangedDuringShot_;
  bool foreignInFlight_ = false;
  int foreignTries_ = 0;
  platform::Lifetime lifetime_;
};
