#pragma once

#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/DodiRerStripTable.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// Paints the empty bar over a stretch of a screen from the wallpaper the system shows there and
// the built-in bar-colour tables, without photographing anything. Declines with a gap where the
// picture could not be exact. Main thread only; the cover controller owns one for its life.
class DodiRerCoverFill {
 public:
  // A picture of the empty bar, or why none can be made.
  struct Outcome {
    std::variant<platform::ImageRef, CoverFillGap> value;

    static Outcome picture(platform::ImageRef image) { return {std::move(image)}; }
    static Outcome gap(CoverFillGap gap) { return {std::move(gap)}; }
    const platform::ImageRef* asPicture() const { return std::get_if<platform::ImageRef>(&value); }
    const CoverFillGap* asGap() const { return std::get_if<CoverFillGap>(&value); }
  };

  // The picture of the region's band on that screen: opaque, Display P3, its top row the top
  // pixel row of the screen. The same image object while nothing that shapes it changed.
  [[nodiscard]] Outcome image(const CoverRegion& region, const platform::Screen& screen);
  // Equal stamps mean the same wallpaper setting; "0.0/0" without a store. Reads and signs the
  // store only when its modification time or size changed.
  [[nodiscard]] std::string storeStamp();
  // The raw "Choices" object the store holds for the display, else the system default's.
  [[nodiscard]] static std::optional<platform::Value> wallpaperChoice(std::uint32_t displayID);
  [[nodiscard]] static const std::string& storePath();

  // The appearance to draw; the owner sets it to the bar's before each request.
  [[nodiscard]] BarMode mode() const { return mode_; }
  void setMode(BarMode mode) { mode_ = mode; }
  // The owner clears it to force a fresh picture.
  void clearCache() { cached_.reset(); }
  const std::optional<std::string>& lastDescription() const { return lastDescription_; }

 private:
  BarMode mode_ = BarMode::dark;
  struct Cached {
    std::string key;
    platform::ImageRef image;
  };
  // The top rows of the screen's wallpaper, as wide as the screen; row 0 the top of the screen.
  struct Band {
    platform::ImageRef picture;
    std::string described;
  };
  // The last band drawn and what shaped it, so a replan over an unchanged photograph does not
  // decode the whole file again.
  struct BandMemo {
    std::string shapedBy;
    Band band;
  };
  const DodiRerStripTable::Set* tables();
  std::variant<Band, CoverFillGap> wallpaperPixels(const platform::Screen& screen, int rows);

  bool tablesBuilt_ = false;
  std::optional<DodiRerStripTable::Set> tables_;
  std::optional<Cached> cached_;
  std::optional<BandMemo> bandMemo_;
  std::optional<std::string> lastDescription_;
  std::optional<std::string> lastRawStamp_;
  std::optional<std::string> lastContentStamp_;
};
