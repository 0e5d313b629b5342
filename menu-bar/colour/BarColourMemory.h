#pragma once

#include "menu-bar/capture/DodiRerBarMeasure.h"
#include "menu-bar/colour/ColourRecords.h"
#include "menu-bar/cover/DisplayID.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The bar colours the cover remembers, from which a cover or copy starts before any photo of its
// bar lands: per screen name in the user defaults, a bar's own flat colour, the colours it came
// up in at its last connects and after it stopped being the main screen, and column photos of
// such bars; per display for this process, the grey a bar was seen in and when a look last
// landed on it. The process-wide parts are static; a demotion waiting for its commit is this
// object's. Owned by the cover; main thread only.
class BarColourMemory {
 public:
  using DisplayID = cover::DisplayID;
  using BarKey = cover::BarKey;
  using BarPhoto = DodiRerBarMeasure::BarPhoto;
  using RGB = DodiRerBarMeasure::RGB;

  struct Needs {
    // The bars' last photos under each main (kept by the colour looks).
    const std::map<BarKey, BarPhoto>& barPhotos;
    // The display whose frame origin is (0, 0).
    std::function<std::optional<DisplayID>()> barHolderID;
    // Whether that display's bar shows the system's grey over the desktop picture, and whether
    // its remembered photos are all one flat colour.
    std::function<bool(DisplayID)> barOverWallpaper;
    std::function<bool(DisplayID)> barPhotosAllFlat;
  };

  explicit BarColourMemory(Needs needs);
  BarColourMemory(const BarColourMemory&) = delete;
  BarColourMemory& operator=(const BarColourMemory&) = delete;

  // --- A bar's own colours (BarColourMemory.cpp) ---
  // The flat bar colour remembered under the screen's name: exactly three integers, or none.
  [[nodiscard]] static std::optional<RGB> rememberedFlatColour(const platform::Screen& screen);
  // Remembers a flat colour for the screen, or forgets it with none; a change within the
  // tolerance writes nothing.
  static void rememberFlatColour(const std::optional<RGB>& colour, const platform::Screen& screen);
  // Remembers the flat colour of that display's bar from its last photo, or forgets it when the
  // photos are not flat; nothing for a grey bar or a photo too narrow to judge.
  void updateRememberedFlatColour(DisplayID id);
  // The colours the screen's bar came up in at its last connects, oldest first.
  [[nodiscard]] static std::vector<RGB> connectHistory(const platform::Screen& screen);
  // Adds the colour a bar came up in at its connect; again for the same appearance replaces it.
  static void rememberConnectColour(const RGB& colour, const platform::Screen& screen, DisplayID id);
  // What a cover on the screen starts in: the grey seen, else for a fresh screen what its
  // connects make likely, else its flat colour.
  [[nodiscard]] static std::optional<RGB> rememberedStartColour(const platform::Screen& screen);
  // Whether the display appeared within the last 90 s and no look landed since.
  [[nodiscard]] static bool awaitingFirstLook(DisplayID id);
  // Whether a look since the display appeared found its bar in `flatIn`.
  [[nodiscard]] bool lookFound(DisplayID id, const RGB& flatIn) const;
  // The grey each display's bar was last seen in, when looks last landed on it, and the
  // appearance whose connect colour is noted; shared by every cover of the process.
  [[nodiscard]] static std::map<DisplayID, RGB>& greySeen();
  [[nodiscard]] static std::map<DisplayID, platform::Date>& lookLanded();
  [[nodiscard]] static std::map<DisplayID, platform::Date>& connectNotedFor();

  // --- Bars that stopped being the main screen (BarColourMemoryDemoted.cpp) ---
  // Notes the display stopped being the main one; what it is seen in within 8 s is committed then.
  void noteDemoted(DisplayID id);
  // A bar seen in `colour` (its left column `column`) at `at`, kept when that is within 8 s of
  // its demotion.
  void seenWhileDemoted(DisplayID id, const RGB& colour, const platform::ImageRef& column, platform::Date at);
  [[nodiscard]] static std::vector<RGB> demotedHistory(const platform::Screen& screen);
  [[nodiscard]] static std::optional<RGB> likelyDemotedColour(const platform::Screen& screen);
  // Each row's mean colour, for a picture of a plausible bar height.
  [[nodiscard]] static std::optional<std::vector<int>> columnRows(const platform::ImageRef& image);
  static void rememberDemotedColumn(const std::vector<int>& rows, const RGB& colour, const platform::Screen& screen);
  // A photo made from the column remembered for that colour, placed for `frame`.
  [[nodiscard]] static std::optional<BarPhoto> rememberedDemotedPhoto(const RGB& colour,
                                                                      const platform::Screen& screen,
                                                                      const platform::Rect& frame);
  // Whether the column and the shown picture at `shownX` differ near their top or bottom.
  [[nodiscard]] static bool shadingDiffers(const platform::ImageRef& column, double columnHeightPt,
                                           const platform::ImageRef& shown, int shownX, double shownHeightPt);
  // The photo a cover on the screen starts from: the last photo unless the remembered colours
  // say the bar comes up otherwise.
  [[nodiscard]] static BarPhoto startingPhoto(const BarPhoto& photo, const platform::Screen& screen,
                                              const platform::Rect& frame, bool demoted);

  // The demotions waiting for their commit, and what their bars were seen in.
  [[nodiscard]] const std::map<DisplayID, platform::Date>& demotedAt() const { return demotedAt_; }
  [[nodiscard]] bool demotionsSettled() const {
    return demotedAt_.empty() && demotedSeen_.empty() && demotedSeenRows_.empty();
  }
  void setSeenWhileDemotedForTesting(DisplayID id, RGB colour, std::vector<int> rows) {
    demotedSeen_[id] = std::move(colour);
    demotedSeenRows_[id] = std::move(rows);
  }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // The commit of a demotion noted at `at`, 8 s later; a later demotion of the display wins.
  void commitDemotion(DisplayID id, platform::Date at);

  Needs needs_;
  std::map<DisplayID, platform::Date> demotedAt_;
  std::map<DisplayID, RGB> demotedSeen_;
  std::map<DisplayID, std::vector<int>> demotedSeenRows_;
  platform::Lifetime lifetime_;
};
