#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/copies/CopyRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerTightPlan.h"
#include "menu-bar/packed/TightState.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CopyFullScreen;
class DodiRerCapture;
class DodiRerCoverPanel;
class FirstPhotos;
class GlyphRowMemory;
class MenusEnds;
struct DodiRerCaptureSet;

// The copies' own photos: each display whose bar differs from the cover's is photographed, the
// photo painted into the copy's shape and the packed picture recoloured onto it; and a copy's
// picture relaid onto the row its own display draws our icons in. Made and owned by the cover,
// which passes in its records and what this needs of it; main thread only.
class CopyPhotos {
 public:
  using DisplayID = cover::DisplayID;
  using BarPhoto = DodiRerBarMeasure::BarPhoto;
  using GlyphSpan = DodiRerBarMeasure::GlyphSpan;
  using Pictures = std::map<DisplayID, cover::OwnMirrorPicture>;

  struct Needs {
    DodiRerCapture& capture;
    FirstPhotos& firstPhotos;
    CopyFullScreen& copyFullScreen;
    MenusEnds& menusEnds;
    GlyphRowMemory& glyphRows;
    const std::map<cover::BarKey, BarPhoto>& barPhotos;
    std::function<void(const cover::BarKey&, const BarPhoto&)> keepBarPhoto;
    // The main cover's panel and the packed cover with its pictures.
    const std::unique_ptr<DodiRerCoverPanel>& coverPanel;
    const std::optional<cover::TightState>& packed;
    const platform::ImageRef& bright;
    const platform::ImageRef& dim;
    const platform::ImageRef& background;
    const platform::ImageRef& dimBackground;

    std::function<bool()> mainScreenGone;
    std::function<std::optional<platform::Screen>()> coverPanelScreen;
    // Where the menus end on each bar, as the menus' reader tells it.
    std::function<std::vector<double>()> menusEndsReading;
    std::function<bool(const platform::Screen&)> barIsDimmed;
    std::function<bool(const platform::Screen&, const std::optional<std::vector<int>>&)> onSystemGrey;
    // Our windows a photograph of a bar leaves out.
    std::function<std::vector<std::uint32_t>()> windowsToExclude;
    std::function<void()> syncCopies;
    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    std::function<std::optional<DisplayID>()> barHolderID;
    std::function<std::optional<platform::Screen>(DisplayID)> screenWithID;
    // A bar's height read off the windows at that display's top, and off any bar at `atX`
    // `width` wide (with the heights seen before).
    std::function<std::optional<double>(const platform::Screen&)> screenBarHeightPt;
    std::function<std::optional<double>(double atX, double width)> barHeightPt;
    std::function<std::string(const std::optional<std::vector<int>>&)> colourText;
  };

  // What a shot for a copy knew when it was taken, for the painting and recolouring after it.
  struct OwnPhotoShot {
    platform::Screen screen;
    platform::Screen main;
    cover::TightState state;
    DisplayID id = 0;
    bool dimmed = false;
    platform::ImageRef picture, other, plain;
    platform::Rect planned;
    std::optional<double> menusEnd;
    platform::ImageRef fitted, fittedPlain;
    platform::Rect frame;  // the fitted frame
    platform::Rect rect;   // photographed, global points from the top left
    double top = 0;
    double T0 = 0;  // the top of the first display
  };

  // A copy's picture with its icons moved onto the row its own display draws them in.
  struct Relaid {
    platform::ImageRef image;
    double widenedPt = 0;
    std::vector<GlyphSpan> glyphs;
  };

  explicit CopyPhotos(Needs needs);
  ~CopyPhotos();
  CopyPhotos(const CopyPhotos&) = delete;
  CopyPhotos& operator=(const CopyPhotos&) = delete;

  // The copies' own pictures by display; the copies' sync shows them, others drop them.
  [[nodiscard]] const Pictures& pictures() const { return pictures_; }
  void forget(DisplayID id) { pictures_.erase(id); }
  void forgetAll() { pictures_.clear(); }
  // Tests put pictures of their own in, or change one.
  [[nodiscard]] Pictures& picturesForTesting() { return pictures_; }
  // The run of shots now going; a newer run ends the older ones.
  [[nodiscard]] int generation() const { return generation_; }
  int startNewGeneration() { return ++generation_; }

  // Photographs every display that wants a picture of its own, one after another.
  void refreshOwnMirrorPictures();
  // Photographs one display's bar for its copy of the cover on `main`, under run `generation`;
  // `done` runs when this shot and its repeats are over (not once this is gone).
  void shootOwnMirror(const platform::Screen& screen, const platform::Screen& main, const cover::TightState& state,
                      int generation, int tries, std::function<void()> done);
  void keepOwnMirrorPhoto(const OwnPhotoShot& shot, const DodiRerCaptureSet& set);
  [[nodiscard]] std::optional<Relaid> relaidOntoOwnRow(const platform::ImageRef& picture, const platform::Rect& placed,
                                                       double layoutMaxX,
                                                       const std::vector<DodiRerTightPlan::Placement>& drawn,
                                                       const platform::Screen& onto, bool quiet, double widenUpToPt);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  Pictures pictures_;
  int generation_ = 0;
  platform::Lifetime lifetime_;
};
