#pragma once

#include "menu-bar/away/AwayRecords.h"
#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/cover/BarPatch.h"
#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/CoverHooks.h"
#include "menu-bar/cover/CoverOperations.h"
#include "menu-bar/cover/CoverPlanInputs.h"
#include "menu-bar/cover/CoverShowResult.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/cover/DodiRerCoverFill.h"
#include "menu-bar/cover/DodiRerStripTable.h"
#include "menu-bar/packed/TightCoverInputs.h"
#include "menu-bar/shield/ShieldBackdrop.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <vector>

class AwayPatch;
class AwayRedraws;
class BarBrightness;
class BarColourLooks;
class BarColourMemory;
class BarFilm;
class ClickThrough;
class CopyFullScreen;
class CopyPhotos;
class CopyWindows;
class HiddenBarLooks;
class FullScreenBarCover;
class FullScreenBarPicture;
class FirstPhotos;
class MenusEnds;
class GlyphRowMemory;
class PackedCover;
class PackedInkReading;
class PackedPictures;
class ScreenFillerWatch;
class SlideWatch;
class SolidBarPause;
class CoverWatches;
class DisplayChanges;
class DodiRerCoverPanel;
class DodiRerCoverView;
class OverflowShield;

// Owns everything the program lays over a menu bar: the main cover over the stretch of hidden
// icons (plain, painted from the wallpaper, or packed, from a photograph of the bar), the shield
// over the system's overflow arrow, the copies on other displays and the patch used while our
// icons are away. Its families are classes of their own, made here with what they need and
// reached through their accessors: the shield (shield/), the away patch, the hidden-bar looks and
// the redraws while away (away/), the packed cover's request and presentation, its pictures and
// its ink reading (packed/), the full-screen bar's picture and cover, the copies' full-screen bars
// and the solid-bar pause (full-screen/), the colour looks, brightness, colour memory and film
// (colour/), the menus' ends, first photos, glyph rows, copy photos and the copies' windows
// (copies/), the display changes (displays/), the watches and the click-through (cover/). What
// stays here is the plain cover, whose records the families read through accessors and change
// only through the needs they were made with. Two services it owns are lent by reference: the
// wallpaper fill (cover/DodiRerCoverFill.h) to the shield and the watches, the capture to every
// family; both keep their state private behind their calls. Made once by the manager, which
// fills in the hooks (cover/CoverHooks.h); the operations that photograph bars are chosen when it
// is made (cover/CoverOperations.h). Main thread only. Everything it hands to panels, timers and
// queues holds it weakly.
class DodiRerCoverController {
 public:
  using DisplayID = cover::DisplayID;
  using BarPhoto = DodiRerBarMeasure::BarPhoto;
  using GlyphSpan = DodiRerBarMeasure::GlyphSpan;
  using ButtonImages = cover::CoverHooks::ButtonImages;
  using BarPatch = cover::BarPatch;
  using TightLayoutAnswer = cover::TightLayoutAnswer;
  using TightDoneAnswer = cover::TightDoneAnswer;
  using Operations = cover::CoverOperations;

  DodiRerCoverController();
  explicit DodiRerCoverController(Operations operations);
  ~DodiRerCoverController();
  DodiRerCoverController(const DodiRerCoverController&) = delete;
  DodiRerCoverController& operator=(const DodiRerCoverController&) = delete;

  // --- The plain cover ---
  // Takes everything down in order and leaves the controller usable for the next show.
  void tearDown(std::source_location caller = std::source_location::current());
  // Puts the plain cover up over the stretch, or refuses and changes nothing on screen.
  [[nodiscard]] CoverShowResult show(const CoverPlanInputs& inputs);
  // Re-plans a cover that is up; a bar gone from the screen pauses the cover instead of hiding it.
  CoverShowResult replan(const CoverPlanInputs& inputs, bool keepCurrentOnRefusal);
  // Takes the main cover and the overflow shield down.
  void hide(std::source_location caller = std::source_location::current());
  // Takes the main cover down and leaves the overflow shield up.
  void hidePrimaryPanelPreservingOverflowShield(std::source_location caller = std::source_location::current());
  // The main cover's panel on `screen`, made when missing.
  DodiRerCoverPanel& ensurePanel(const platform::Screen& screen);
  [[nodiscard]] BarPatch makeBarPatchPanel(const platform::Screen& screen);
  // The display the cover lies on: the first whose frame meets the cover panel's.
  [[nodiscard]] std::optional<platform::Screen> coverPanelScreen() const;
  // Our windows a photograph of a bar leaves out: the cover, the shield and the away patch, only
  // those shown when `visibleOnly`.
  [[nodiscard]] std::vector<std::uint32_t> captureExcludingCoverPanels(bool visibleOnly = false) const;
  [[nodiscard]] BarMode currentMode() const;
  [[nodiscard]] std::optional<std::string> drawnGlyph(double x) const;
  // Whether the bar shows something other than its usual flat colour (the system's grey).
  [[nodiscard]] bool onMacOSGrey(const platform::Screen& screen, const std::optional<std::vector<int>>& colour) const;

  // --- Through the operations (cover/CoverOperations.h); `done` is not called once the cover is gone ---
  // Photographs the bar and shows the packed cover for `inputs`, adopting icons only the
  // photograph shows when `adoptUnlisted`; `done` gets the shown layout or why not, on a later turn.
  void showTight(const TightCoverInputs& inputs, bool adoptUnlisted, std::function<void(TightLayoutAnswer)> done);
  // Photographs the bar again and redraws the shown packed cover with its plan.
  void refreshTightPixels(std::function<void(TightLayoutAnswer)> done);
  // Photographs the background under the packed picture again.
  void refreshTightBackdrop(std::function<void(TightDoneAnswer)> done);
  // Redraws other applications' drawn icons `ids` while our icons are away.
  void redrawForeignWhileAway(const std::set<std::string>& ids, const std::set<std::string>& templateIDs,
                              std::function<void(cover::ForeignAwayRedraw)> done);

  // --- Steps across families, and the names launch/ and tools/ call ---
  // Looks again at the bars' colours after an application came to the front.
  void lookAfterActivation();
  // Watches the copies' bar colours for a while (seconds).
  void watchCopyColours(double seconds);
  // Re-places and repaints the cover after the displays woke.
  void screensWoke();
  // Records where the cover was placed, and tells the display changes.
  void placeCover(const platform::Rect& frame, const platform::Screen& screen);
  // Brings the copies in line with the cover.
  void syncMirrors();
  // Leaves a copy on the bar the cover is leaving, with the cover's view when `panel` is its own.
  void bridgeCopyBeforeCoverLeaves(DodiRerCoverPanel& panel, const platform::Screen& screen);
  // Puts the cover, the shield and the copies back on their bars after the displays changed.
  void pinToBar();
  // Films every bar now for `seconds` (`full`: the whole bar, else its right half) while
  // diagnostics are on; a request during a film only moves its end later.
  void filmBarsNow(bool full, double seconds);
  // After a screen change: a 25 s film of the bars' right halves while diagnostics are on and
  // their folder holds a FILM marker.
  void filmBarsIfAsked();

  // --- The families (see the class comment) ---
  [[nodiscard]] PackedCover& packed() { return *packed_; }
  [[nodiscard]] const PackedCover& packed() const { return *packed_; }
  [[nodiscard]] PackedPictures& packedPictures() { return *pictures_; }
  [[nodiscard]] const PackedPictures& packedPictures() const { return *pictures_; }
  [[nodiscard]] PackedInkReading& inkReading() { return *inkReading_; }
  [[nodiscard]] const PackedInkReading& inkReading() const { return *inkReading_; }
  [[nodiscard]] OverflowShield& shield() { return *shield_; }
  [[nodiscard]] const OverflowShield& shield() const { return *shield_; }
  [[nodiscard]] AwayPatch& awayPatch() { return *away_; }
  [[nodiscard]] const AwayPatch& awayPatch() const { return *away_; }
  [[nodiscard]] HiddenBarLooks& hiddenBarLooks() { return *hiddenLooks_; }
  [[nodiscard]] const HiddenBarLooks& hiddenBarLooks() const { return *hiddenLooks_; }
  [[nodiscard]] AwayRedraws& awayRedraws() { return *awayRedraws_; }
  [[nodiscard]] FullScreenBarPicture& fullScreenBar() { return *fullScreenBar_; }
  [[nodiscard]] const FullScreenBarPicture& fullScreenBar() const { return *fullScreenBar_; }
  [[nodiscard]] FullScreenBarCover& fullScreenCover() { return *fullScreenCover_; }
  [[nodiscard]] CopyFullScreen& copyFullScreen() { return *copyFullScreen_; }
  [[nodiscard]] const CopyFullScreen& copyFullScreen() const { return *copyFullScreen_; }
  [[nodiscard]] SolidBarPause& solidBarPause() { return *solidBarPause_; }
  [[nodiscard]] const SolidBarPause& solidBarPause() const { return *solidBarPause_; }
  [[nodiscard]] SlideWatch& slides() { return *slides_; }
  [[nodiscard]] const SlideWatch& slides() const { return *slides_; }
  [[nodiscard]] const ScreenFillerWatch& screenFillers() const { return *fillers_; }
  [[nodiscard]] BarColourLooks& colourLooks() { return *colourLooks_; }
  [[nodiscard]] const BarColourLooks& colourLooks() const { return *colourLooks_; }
  [[nodiscard]] BarBrightness& barBrightness() { return *brightness_; }
  [[nodiscard]] const BarBrightness& barBrightness() const { return *brightness_; }
  [[nodiscard]] BarColourMemory& colourMemory() { return *colourMemory_; }
  [[nodiscard]] const BarColourMemory& colourMemory() const { return *colourMemory_; }
  [[nodiscard]] BarFilm& film() { return *film_; }
  [[nodiscard]] MenusEnds& menusEnds() { return *menusEnds_; }
  [[nodiscard]] const MenusEnds& menusEnds() const { return *menusEnds_; }
  [[nodiscard]] FirstPhotos& firstPhotos() { return *firstPhotos_; }
  [[nodiscard]] const FirstPhotos& firstPhotos() const { return *firstPhotos_; }
  [[nodiscard]] GlyphRowMemory& glyphRows() { return *glyphRows_; }
  [[nodiscard]] CopyPhotos& copyPhotos() { return *copyPhotos_; }
  [[nodiscard]] const CopyPhotos& copyPhotos() const { return *copyPhotos_; }
  [[nodiscard]] CopyWindows& copyWindows() { return *copyWindows_; }
  [[nodiscard]] const CopyWindows& copyWindows() const { return *copyWindows_; }
  [[nodiscard]] DisplayChanges& displayChanges() { return *displays_; }
  [[nodiscard]] const DisplayChanges& displayChanges() const { return *displays_; }
  [[nodiscard]] CoverWatches& watches() { return *watches_; }
  [[nodiscard]] const CoverWatches& watches() const { return *watches_; }
  [[nodiscard]] ClickThrough& clickThrough() { return *clickThrough_; }

  // --- Hooks and providers, filled in once by the manager (cover/CoverHooks.h) ---
  cover::CoverHooks hooks;
  platform::Lifetime& lifetime() { return lifetime_; }

  // --- The plain cover's records, read by the families ---
  // The stretch the main cover is shown over; none while it is down.
  [[nodiscard]] const std::optional<CoverRegion>& shownRegion() const { return shownRegion_; }
  // Raised each time the main cover is taken down.
  [[nodiscard]] int takedowns() const { return takedowns_; }
  // What the plain cover was last planned from; none once the packed cover took over.
  [[nodiscard]] const std::optional<CoverPlanInputs>& lastInputs() const { return lastInputs_; }
  // Where the main cover was placed, and the display then.
  [[nodiscard]] const std::optional<platform::Rect>& placedFrame() const { return placedFrame_; }
  [[nodiscard]] const std::optional<cover::PlacedScreen>& placedScreen() const { return placedScreen_; }
  // How far a click on a copy is moved to land on the main cover.
  [[nodiscard]] platform::Point clickShift() const { return clickShift_; }
  // The main cover's panel and its content view; none until first shown.
  [[nodiscard]] DodiRerCoverPanel* panel() const { return panel_.get(); }
  [[nodiscard]] DodiRerCoverView* view() const { return view_; }
  // The photographing the families share.
  [[nodiscard]] DodiRerCapture& capture() { return capture_; }
  // Drops the plain cover's painted picture, so that the next show paints it afresh.
  void forgetPaintedFill() { fill_.clearCache(); }
  // The last photo of each bar under each main display, and the keys of those showing the grey.
  [[nodiscard]] const std::map<cover::BarKey, BarPhoto>& lastBarPhotos() const { return lastBarPhotos_; }
  [[nodiscard]] const std::set<cover::BarKey>& greyPhotoKeys() const { return greyPhotoKeys_; }
  std::optional<CoverRegion>& shownRegionForTesting() { return shownRegion_; }
  std::optional<CoverPlanInputs>& lastInputsForTesting() { return lastInputs_; }
  std::optional<platform::Rect>& placedFrameForTesting() { return placedFrame_; }
  std::optional<cover::PlacedScreen>& placedScreenForTesting() { return placedScreen_; }
  platform::Point& clickShiftForTesting() { return clickShift_; }
  std::optional<BarMode>& modeOverrideForTesting() { return modeOverride_; }
  DodiRerCoverFill& fillForTesting() { return fill_; }
  std::map<cover::BarKey, BarPhoto>& lastBarPhotosForTesting() { return lastBarPhotos_; }
  std::set<cover::BarKey>& greyPhotoKeysForTesting() { return greyPhotoKeys_; }

 private:
  // The screen of the packed cover's request while one exists, else the primary screen.
  [[nodiscard]] std::optional<platform::Screen> coverScreen() const;
  void hidePrimaryPanel(const std::string& site);
  void coverMouseDown(platform::Point point, bool rightClick);
  void coverMouseUp(platform::Point point, bool rightClick);
  // What the families keep of a bar's photo, for the copies, the shield and colour matching.
  void keepBarPhoto(const cover::BarKey& key, const BarPhoto& photo);
  void noteGreyPhoto(const cover::BarKey& key, bool grey);
  // Every cover panel that exists: the main cover, the shield, then the copies.
  [[nodiscard]] std::vector<DodiRerCoverPanel*> coverPanels() const;

  // The overflow shield's picture from the cover's own photos and copies, when one will do.
  [[nodiscard]] std::optional<cover::ShieldPicture> shieldPictureFromCover(const platform::Rect& frame, double bandPt,
                                                                           const platform::Screen& screen) const;

  // Paints the plain cover from the wallpaper; the shield and the watches share it.
  DodiRerCoverFill fill_;
  std::unique_ptr<DodiRerCoverPanel> panel_;
  DodiRerCoverView* view_ = nullptr;  // the panel's content view
  DodiRerCapture capture_;
  std::optional<CoverRegion> shownRegion_;
  int takedowns_ = 0;
  std::optional<CoverPlanInputs> lastInputs_;
  std::optional<platform::Rect> placedFrame_;
  std::optional<cover::PlacedScreen> placedScreen_;
  platform::Point clickShift_;
  // A bar mode that overrides the one measured from our button.
  std::optional<BarMode> modeOverride_;
  std::map<cover::BarKey, BarPhoto> lastBarPhotos_;
  std::set<cover::BarKey> greyPhotoKeys_;

  Operations operations_;
  std::unique_ptr<PackedPictures> pictures_;
  std::unique_ptr<PackedCover> packed_;
  std::unique_ptr<CopyWindows> copyWindows_;
  std::unique_ptr<BarFilm> film_;
  std::unique_ptr<OverflowShield> shield_;
  std::unique_ptr<AwayPatch> away_;
  std::unique_ptr<HiddenBarLooks> hiddenLooks_;
  std::unique_ptr<AwayRedraws> awayRedraws_;
  std::unique_ptr<ClickThrough> clickThrough_;
  std::unique_ptr<FullScreenBarPicture> fullScreenBar_;
  std::unique_ptr<FullScreenBarCover> fullScreenCover_;
  std::unique_ptr<MenusEnds> menusEnds_;
  std::unique_ptr<FirstPhotos> firstPhotos_;
  std::unique_ptr<CopyFullScreen> copyFullScreen_;
  std::unique_ptr<SolidBarPause> solidBarPause_;
  std::unique_ptr<CoverWatches> watches_;
  std::unique_ptr<BarColourMemory> colourMemory_;
  std::unique_ptr<BarColourLooks> colourLooks_;
  std::unique_ptr<BarBrightness> brightness_;
  std::unique_ptr<SlideWatch> slides_;
  std::unique_ptr<ScreenFillerWatch> fillers_;
  std::unique_ptr<PackedInkReading> inkReading_;
  std::unique_ptr<GlyphRowMemory> glyphRows_;
  std::unique_ptr<DisplayChanges> displays_;
  std::unique_ptr<CopyPhotos> copyPhotos_;
  platform::Lifetime lifetime_;
};
