#pragma once

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// What a display's desktop shows: the default vertical blend, one of the system's named
// colours, or a PNG picture fitted to the screen with a fill colour where it does not reach.
struct Wallpaper {
  enum class Kind { blend, colour, picture };
  // How a picture meets the screen, as the system's wallpaper settings name the choices.
  enum class Placement { crop, sizeToFit, fillScreen, centered, tile };

  Kind kind = Kind::blend;
  // The blend's top and bottom rows; a colour wallpaper is a blend with both ends the same.
  platform::Color top = platform::Color::rgb(52, 84, 140);
  platform::Color bottom = platform::Color::rgb(26, 120, 132);
  // A colour wallpaper's name in the store ("plum"); the store names only colours it offers.
  std::string colourName;
  // A picture: the PNG file's absolute path, its decoded pixels (the driver reads them), how
  // it is fitted and the fill colour.
  std::string path;
  platform::ImageRef image;
  Placement placement = Placement::fillScreen;
  platform::Color fill = defaultFill();

  static constexpr platform::Color defaultFill() { return platform::Color{0.2549, 0.4118, 0.6667, 1}; }
  static Wallpaper blend() { return {}; }
  static Wallpaper systemColour(std::string name, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  static Wallpaper picture(std::string pngPath, Placement placement, platform::Color fill = defaultFill());
};

// "Crop", "SizeToFit", "FillScreen", "Centered", "Tile"; none for any other text.
[[nodiscard]] std::optional<Wallpaper::Placement> wallpaperPlacementFromText(std::string_view text);
[[nodiscard]] std::string_view wallpaperPlacementText(Wallpaper::Placement placement);

// The blend's (or colour's) pixel at pixel row `row` of a display `rows` pixels tall.
[[nodiscard]] platform::Pixel wallpaperBlendPixel(const Wallpaper& wallpaper, double row, double rows);

// Where a picture of `imagePx` lands on a screen of `screenPx`, in screen pixels from the top
// left; none for a tiled picture (which repeats at its own pixel size from the top left) or
// when either size is empty.
[[nodiscard]] std::optional<platform::Rect> wallpaperPictureRect(Wallpaper::Placement placement,
                                                                 platform::Size imagePx, platform::Size screenPx);

// A picture wallpaper as a screen of `widthPx` x `heightPx` shows it: the fill colour, then
// the picture placed over it. Empty without a picture or a screen area.
[[nodiscard]] platform::ImageRef composeWallpaperPicture(const Wallpaper& wallpaper, int widthPx, int heightPx,
                                                         double scale);

}  // namespace sim
