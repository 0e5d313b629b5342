#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BarColourMemory;
class ControlCenterWatch;
class DodiRerCoverPanel;
class DodiRerCoverView;
namespace platform {
class Timer;
class WorkItem;
}  // namespace platform

// The cover's looks at the bars' colours: quick looks, one fast shot of each bar known to be
// flat after the events that make the system recolour bars, and the copies' colour watch, which
// for a while photographs the bar under each copy and learns where the system draws its grey
// bar. A bar off the picture shown on it gets a fresh flat photo and the cover or that copy is
// repainted. Made and owned by the cover, which passes in what the looks need of it; main
// thread only.
class BarColourLooks {
 public:
  using DisplayID = cover::DisplayID;
  using BarKey = cover::BarKey;
  using RGB = DodiRerBarMeasure::RGB;

  struct Needs {
    DodiRerCapture& capture;
    // The copies on other displays, and the bars' photos under each main with the keys of those
    // that show the system's grey; the looks keep a photo, and say whether it shows the grey.
    const std::map<DisplayID, cover::Mirror>& copies;
    const std::map<BarKey, DodiRerBarMeasure::BarPhoto>& barPhotos;
    const std::set<BarKey>& greyPhotoKeys;
    std::function<void(const BarKey&, const DodiRerBarMeasure::BarPhoto&)> keepBarPhoto;
    std::function<void(const BarKey&, bool grey)> noteGreyPhoto;
    // The cover's panel, or null; the packed cover is up, has a placed frame, is paused for a
    // solid bar; the cover's display is gone; a photograph may be taken now.
    std::function<DodiRerCoverPanel*()> coverPanel;
    std::function<bool()> packedCoverUp;
    std::function<bool()> coverPlaced;
    std::function<bool()> suspendedForSolidBar;
    std::function<bool()> mainScreenGone;
    std::function<bool()> canPhotograph;
    // The packed picture shown bright, and the one its colour is read from (its background when
    // there is one); the display the packed photograph was shot on.
    std::function<platform::ImageRef()> brightPicture;
    std::function<platform::ImageRef()> colourPicture;
    std::function<std::optional<DisplayID>()> packedShotScreen;
    // The windows a photograph of a bar leaves out.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    // The display whose frame origin is (0, 0).
    std::function<std::optional<DisplayID>()> barHolderID;
    std::function<bool(DisplayID)> fullScreenWindowFills;
    std::function<std::optional<double>(double atX, double width)> barHeightPt;
    // The bars' remembered colours, and what a landed look teaches them.
    BarColourMemory& memory;
    // Repaints the cover onto the fresh photo of its bar under `main` and shows it.
    std::function<void(DisplayID screen, DisplayID main)> repaintCover;
    // Drops the copy's picture made from its own bar, and syncs the copies.
    std::function<void(DisplayID)> dropOwnCopyPicture;
    // Photographs the copy's bar on `copy` for a copy of the cover on `main` afresh.
    std::function<void(const platform::Screen& copy, const platform::Screen& main, std::function<void()> done)>
        reshootCopy;
  };

  explicit BarColourLooks(Needs needs);
  ~BarColourLooks();
  BarColourLooks(const BarColourLooks&) = delete;
  BarColourLooks& operator=(const BarColourLooks&) = delete;

  // --- Quick looks (BarColourLooksQuick.cpp) ---
  // Looks at the bars' colours after each delay (seconds), for `why`; `only` limits the looks
  // to those displays. A second burst replaces a pending one.
  void quickColourLooks(const std::vector<double>& after, const std::string& why,
                        const std::optional<std::set<DisplayID>>& only);
  // One look now. `done` runs once the look has dealt with every display and scheduled its
  // repeat; it is not run once the looks are gone.
  void quickColourLook(const std::string& why, const std::optional<std::set<DisplayID>>& only,
                       std::function<void()> done);
  // Whether the remembered photos of that display's bar are all one flat colour.
  [[nodiscard]] bool barPhotosAllFlat(DisplayID id) const;

  // --- The copies' colour watch (BarColourLooksWatch.cpp, BarColourLooksCopy.cpp) ---
  // Watches the copies' bar colours for a while (seconds).
  void watchCopyColours(double seconds);
  // The one setter of the grey bars, which starts or stops the Control Center poll when their
  // emptiness changes.
  void setBarOverWallpaper(std::set<DisplayID> ids);

  // --- Events worth a look while the system's grey bar is up (BarColourLooks.cpp) ---
  void lookAfterActivation();
  void lookAfterClickWithGreyUp();
  void controlCenterPanelClosed();

  // The displays whose bar shows the system's grey over the desktop picture.
  [[nodiscard]] const std::set<DisplayID>& barOverWallpaper() const { return barOverWallpaper_; }
  // Whether a copy's bar was last seen in another colour than the main bar's.
  [[nodiscard]] const std::map<BarKey, bool>& barColourDiffers() const { return barColourDiffers_; }
  // Control Center's panel (colour/ControlCenterWatch.h), polled while some bar is grey.
  [[nodiscard]] const ControlCenterWatch& controlCenter() const { return *controlCenter_; }

  [[nodiscard]] const std::vector<std::shared_ptr<platform::WorkItem>>& pendingLooks() const { return quickLooks_; }
  [[nodiscard]] const std::shared_ptr<platform::WorkItem>& lookRetry() const { return quickLookRetry_; }
  [[nodiscard]] const std::shared_ptr<platform::Timer>& colourWatch() const { return colourWatch_; }
  [[nodiscard]] platform::Date colourWatchEnds() const { return colourWatchEnds_; }
  [[nodiscard]] platform::Date colourWatchHardEnd() const { return colourWatchHardEnd_; }
  [[nodiscard]] platform::Date greyWatchEnds() const { return greyWatchEnds_; }
  [[nodiscard]] int colourWatchTicks() const { return colourWatchTicks_; }
  [[nodiscard]] const std::map<DisplayID, int>& colourReshoots() const { return colourReshoots_; }
  [[nodiscard]] const std::set<DisplayID>& copyMismatch() const { return copyMismatch_; }

  // Seams for tests that start from a state the looks left.
  void setBarOverWallpaperForTesting(std::set<DisplayID> ids) { barOverWallpaper_ = std::move(ids); }
  void setBarColourDiffersForTesting(const BarKey& key, bool differs) { barColourDiffers_[key] = differs; }
  void setBarColourDiffersForTesting(std::map<BarKey, bool> differs) { barColourDiffers_ = std::move(differs); }
  void setGreyWatchEndsForTesting(platform::Date at) { greyWatchEnds_ = at; }
  void setColourReshootsForTesting(std::map<DisplayID, int> reshoots) { colourReshoots_ = std::move(reshoots); }
  void setCopyMismatchForTesting(std::set<DisplayID> ids) { copyMismatch_ = std::move(ids); }
  void forgetLookRetryForTesting() { quickLookRetry_.reset(); }
  void stopColourWatchForTesting();

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // What one look carries from screen to screen while it waits for its shots.
  struct QuickLook;
  // What a look noted of its target before the shot.
  struct QuickTarget {
    bool cover = false;
    platform::Rect frame;
    platform::ImageRef picture;
    std::optional<RGB> colour;
    DodiRerCoverPanel* copyPanel = nullptr;
  };
  void quickLookNext(const std::shared_ptr<QuickLook>& look);
  void quickShotLanded(const std::shared_ptr<QuickLook>& look, const platform::Screen& screen, DisplayID id,
                       const platform::Rect& rect, double barHeight, const QuickTarget& target,
                       const platform::ImageRef& picture);
  void quickLookEnd(const std::shared_ptr<QuickLook>& look);

  // One pass of the copies' colour watch.
  void checkCopyColours();
  // One pick of the watch for the colour look of the copies.
  struct CopyPick {
    DisplayID id = 0;
    platform::Screen screen;
    platform::Rect frame;
    platform::ImageRef shown;
  };
  // Visits the picks one after another; clears colourCheckInFlight_ at the end.
  void lookAtCopyColours(std::vector<CopyPick> picks, RGB coverColour);
  struct CopyLook;
  void copyLookNext(const std::shared_ptr<CopyLook>& look);
  void copyBarSeen(const std::shared_ptr<CopyLook>& look, const CopyPick& pick, const platform::Rect& strip,
                   const DodiRerCoverPanel* copyPanel, const DodiRerCoverView* copyView,
                   const DodiRerCapture::SetResult& result);
  void copyColoursSeen(const std::shared_ptr<CopyLook>& look, const CopyPick& pick, const RGB& bar, const RGB& shown,
                       const platform::ImageRef& desktopPhoto);

  Needs needs_;
  std::unique_ptr<ControlCenterWatch> controlCenter_;
  std::vector<std::shared_ptr<platform::WorkItem>> quickLooks_;
  std::shared_ptr<platform::WorkItem> quickLookRetry_;
  std::set<DisplayID> quickShotInFlight_;
  bool greyQuickInFlight_ = false;
  platform::Date greyWatchEnds_ = platform::kDistantPast;
  std::shared_ptr<platform::Timer> colourWatch_;
  platform::Date colourWatchEnds_ = platform::kDistantPast;
  platform::Date colourWatchHardEnd_ = platform::kDistantPast;
  std::map<BarKey, bool> barColourDiffers_;
  int colourWatchTicks_ = 0;
  bool colourCheckInFlight_ = false;
  std::map<DisplayID, int> colourReshoots_;
  std::set<DisplayID> copyMismatch_;
  std::set<DisplayID> barOverWallpaper_;
  // The displays whose bars were repainted for their shading.
  std::map<DisplayID, cover::ShadingRepaint> shadingRepainted_;
  platform::Lifetime lifetime_;
};
