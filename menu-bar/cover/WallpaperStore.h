#pragma once

#include "menu-bar/cover/CoverRefusal.h"
#include "platform/Geometry.h"
#include "platform/Value.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Reads, never writes, the system's wallpaper store and Spaces preferences: which wallpaper a
// display shows, and where an image of it lands on the screen.

// A colour in sRGB.
struct WallpaperRGB8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const WallpaperRGB8&, const WallpaperRGB8&) = default;
};

// How an image is fitted to the screen.
enum class WallpaperPlacement { crop, sizeToFit, fillScreen, centered, tile };
// "Crop", "SizeToFit", "FillScreen", "Centered", "Tile"; any other text gives none.
[[nodiscard]] std::optional<WallpaperPlacement> wallpaperPlacementFromRaw(std::string_view raw);
[[nodiscard]] std::string_view wallpaperPlacementRaw(WallpaperPlacement placement);

// The wallpaper that shows: a solid colour, or an image file with its placement and the colour
// painted where the image leaves the screen uncovered. `described` says where it came from, for
// the log; equality compares every field, `wallpaperSameWallpaper` all but `described`.
struct WallpaperChoice {
  struct Solid {
    WallpaperRGB8 srgb;
    std::string described;
    friend bool operator==(const Solid&, const Solid&) = default;
  };
  struct Image {
    std::string url;  // a file: URL naming an absolute path
    WallpaperPlacement placement = WallpaperPlacement::crop;
    std::vector<double> fillComponents;
    std::string fillColorSpace;  // a system colour-space name such as "kCGColorSpaceGenericRGB"
    std::string described;
    friend bool operator==(const Image&, const Image&) = default;
  };
  std::variant<Solid, Image> value;

  static WallpaperChoice solid(WallpaperRGB8 srgb, std::string described) {
    return {Solid{srgb, std::move(described)}};
  }
  static WallpaperChoice image(std::string url, WallpaperPlacement placement, std::vector<double> fillComponents,
                               std::string fillColorSpace, std::string described) {
    return {Image{std::move(url), placement, std::move(fillComponents), std::move(fillColorSpace),
                  std::move(described)}};
  }

  const Solid* asSolid() const { return std::get_if<Solid>(&value); }
  const Image* asImage() const { return std::get_if<Image>(&value); }
  const std::string& described() const;

  friend bool operator==(const WallpaperChoice&, const WallpaperChoice&) = default;
};

// The fill colour when the store names none.
struct WallpaperFill {
  std::vector<double> components;
  std::string colorSpace;
};

// The store's 19 named solid colours.
[[nodiscard]] const std::map<std::string, WallpaperRGB8>& wallpaperSystemColors();
// Generic RGB 0.2549, 0.4118, 0.6667, alpha 1.
[[nodiscard]] const WallpaperFill& wallpaperDefaultFill();

// Turns a store value that holds an encoded property list into the decoded value; none otherwise.
using WallpaperPlistDecoder = std::function<std::optional<platform::Value>(const platform::Value&)>;
// The decoder the cover uses: a data value parsed as a binary or XML property list within the
// parser's size and depth limits.
[[nodiscard]] std::optional<platform::Value> wallpaperDecodeEmbeddedPlist(const platform::Value& value);

// <home>/Library/Application Support/com.apple.wallpaper/Store/Index.plist
[[nodiscard]] std::string wallpaperStorePath();
// The parsed store; a missing, oversized, unparsable or non-dictionary file is
// noWallpaperSource "store unreadable".
[[nodiscard]] std::expected<platform::ValueDictionary, CoverFillGap> wallpaperReadStore(const std::string& path);

// The absolute path a file: URL names; none for another scheme, a remote host, a relative path
// or a URL that is not well formed.
[[nodiscard]] std::optional<std::string> wallpaperFileURLPath(std::string_view url);

// The UUIDs of the Spaces the display has, from the "com.apple.spaces" preferences; none when
// they cannot be told.
[[nodiscard]] std::optional<std::set<std::string>> liveSpaceUUIDs(const std::string& displayUUID, bool isMainDisplay);
// The same decision on an already read list of monitor dictionaries.
[[nodiscard]] std::optional<std::set<std::string>> liveSpaceUUIDs(const platform::ValueArray& monitors,
                                                                  const std::string& displayUUID, bool isMainDisplay);

// The wallpaper of the display, every live Space agreeing; or why it cannot be reproduced.
[[nodiscard]] std::expected<WallpaperChoice, CoverFillGap> wallpaperStoreChoice(
    const platform::ValueDictionary& root, const std::string& displayUUID,
    const std::optional<std::set<std::string>>& liveSpaceUUIDs, const WallpaperPlistDecoder& decodePlists);

// Follows `path` through nested dictionaries; none where a step is missing or not a dictionary.
[[nodiscard]] std::optional<platform::Value> wallpaperDig(const std::optional<platform::Value>& value,
                                                          const std::vector<std::string>& path);

// Where the image lands, in screen pixels from the top left.
[[nodiscard]] std::expected<platform::Rect, CoverFillGap> wallpaperImageRect(WallpaperPlacement placement,
                                                                            platform::Size imagePx,
                                                                            platform::Size screenPx);
