#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/Value.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace cover {

// A new copy's picture shown before its first photograph.
struct EarlyCopy {
  platform::ImageRef base;
  platform::ImageRef photo;
  platform::Rect planned;
  platform::ImageRef image;
  platform::Rect frame;
};

}  // namespace cover

// A copy's own picture: which copies want one, holding a new copy out of sight until its first
// photo, the early copy painted onto that bar's last photo meanwhile, and fitting a picture to
// a bar. Made and owned by the cover, which passes in what this needs of it; main thread only.
class FirstPhotos {
 public:
  using DisplayID = cover::DisplayID;
  using BarPhoto = DodiRerBarMeasure::BarPhoto;
  using RGB = DodiRerBarMeasure::RGB;

  // The main picture repainted onto a bar's photo, continued below its band where that bar is
  // taller: the colours either side of the repaint's start are for the log.
  struct Painted {
    platform::ImageRef image;
    platform::Rect frame;
    std::optional<RGB> bar;
    std::optional<RGB> photo;
    std::optional<int> belowRows;  // set when continued below the band
  };

  struct Needs {
    std::function<std::optional<DisplayID>(const platform::Screen&)> displayID;
    // The display whose frame origin is (0, 0).
    std::function<std::optional<DisplayID>()> barHolderID;
    // Whether that bar was seen to differ in colour from the main one, when it was looked at.
    std::function<std::optional<bool>(const cover::BarKey&)> recordedDiffers;
    // The last photo of that bar under that main display, or null.
    std::function<const BarPhoto*(const cover::BarKey&)> lastBarPhoto;
    std::function<std::optional<RGB>(const platform::Screen&)> rememberedStartColour;
    std::function<std::optional<BarPhoto>(const RGB&, const platform::Screen&, const platform::Rect&)>
        rememberedDemotedPhoto;
    // `base` repainted onto `photo` for `frame` on `screen`; none when it will not do.
    std::function<std::optional<Painted>(const platform::ImageRef& base, const platform::Rect& frame,
                                         const platform::Screen& screen, const BarPhoto& photo)>
        paintOnto;
    // Where the front application's menus end on that bar now.
    std::function<std::optional<double>(const platform::Screen&)> menusEndOnBar;
    std::function<bool(DisplayID)> hasOwnPicture;
    // Makes that display's copy fully transparent, when it has a panel.
    std::function<void(DisplayID)> hideCopy;
    std::function<void()> refreshOwnPictures;
    std::function<void()> syncCopies;
    std::function<void(double seconds)> watchCopyColours;
  };

  explicit FirstPhotos(Needs needs);
  FirstPhotos(const FirstPhotos&) = delete;
  FirstPhotos& operator=(const FirstPhotos&) = delete;

  // Whether the copy on `screen` wants a picture from a photo of its own bar rather than the
  // main picture, given the main display's wallpaper choice.
  [[nodiscard]] bool wantsOwnPicture(const platform::Screen& screen, const platform::Screen& main,
                                     const std::optional<platform::Value>& mainChoice) const;
  // Keeps a new copy out of sight until its first own photo, at most 8 s; once per display.
  void holdCopyForFirstPhoto(DisplayID id);
  // The copy's own photo came: it is no longer held.
  void firstPhotoCame(DisplayID id) { holdUntil_.erase(id); }
  [[nodiscard]] bool holdsForFirstPhoto(DisplayID id) const { return holdUntil_.contains(id); }
  struct FramedPicture {
    platform::ImageRef image;
    platform::Rect frame;
  };
  // The main picture repainted onto that bar's last photo (or its remembered colour) for a copy
  // that has no photo of its own yet; kept while the picture, photo and frame stay.
  [[nodiscard]] std::optional<FramedPicture> earlyCopy(DisplayID id, const platform::Screen& screen,
                                                      const platform::Screen& main, const platform::ImageRef& base,
                                                      const platform::Rect& frame);
  struct FittedPicture {
    platform::ImageRef picture;
    platform::ImageRef plain;
    platform::Rect frame;
  };
  // A copy's picture trimmed to its screen and its left edge moved to where the menus end.
  [[nodiscard]] std::optional<FittedPicture> fitToBar(const platform::ImageRef& picture,
                                                     const platform::ImageRef& plain, const platform::Rect& frame,
                                                     const platform::Screen& screen, std::optional<double> menusEnd);
  // The plain picture a copy drawn from the packed cover may use: the background only when it
  // has the bright picture's size.
  [[nodiscard]] static platform::ImageRef plainForCopy(const platform::ImageRef& bright,
                                                      const platform::ImageRef& background);

  // A seam for tests that start from a copy already held.
  void setHoldUntilForTesting(DisplayID id, platform::Date until) { holdUntil_[id] = until; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void tryFirstPhoto(DisplayID id);

  Needs needs_;
  std::map<DisplayID, platform::Date> holdUntil_;
  std::set<DisplayID> held_;
  std::map<DisplayID, cover::EarlyCopy> earlyCopies_;
  platform::Lifetime lifetime_;
};
