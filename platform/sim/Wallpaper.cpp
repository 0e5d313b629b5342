/*
 * Turns a wallpaper description into pixels. Blend and colour wallpapers are computed a row at a
 * time by wallpaperBlendPixel(); pictures go through composeWallpaperPicture(), which lays down
 * the fill, then either tiles or draws into the rectangle from wallpaperPictureRect(). Sizes are
 * in screen pixels until the canvas step, which divides by the scale. The picture() factory stores
 * a path and leaves the image null, so pixels must be put in `image` before composing gives a
 * result.
 */
#include "platform/sim/Wallpaper.h"

#include "platform/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace sim {
namespace {

// Read in both directions by the two text functions, so a new placement needs a row here to be
// parsed or named.
constexpr std::array<std::pair<Wallpaper::Placement, std::string_view>, 5> kPlacementTexts{{
    {Wallpaper::Placement::crop, "Crop"},
    {Wallpaper::Placement::sizeToFit, "SizeToFit"},
    {Wallpaper::Placement::fillScreen, "FillScreen"},
    {Wallpaper::Placement::centered, "Centered"},
    {Wallpaper::Placement::tile, "Tile"},
}};

// Mixes components in the 0 to 1 range and rounds to the nearest byte: from 0 to 1 at t = 0.5 is
// 127.5, stored as 128.
std::uint8_t channel(double from, double to, double t) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(from + (to - from) * t, 0.0, 1.0) * 255.0));
}

// NaN and infinities become 0 before the clamp, since a NaN would pass through it and has no
// defined rounding.
std::uint8_t byteOf(double component) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(component) ? component : 0.0, 0.0, 1.0) * 255));
}

// Repeats the picture at its pixel size from the top left, over the fill: one band of tiles,
// then copies of its rows, so even a one-pixel picture costs a row copy per row.
void tile(platform::Image& target, const platform::Image& picture) {
  const int band = std::min(picture.height(), target.height());
  // Steps by the picture's width, which must be above zero for the loop to end; the caller turns
  // empty pictures away.
  for (int x = 0; x < target.width(); x += picture.width()) {
    target.blit(picture, platform::PixelRect{0, 0, picture.width(), band}, x, 0, platform::BlitMode::sourceOver);
  }
  // With a band of 3 rows, row 7 copies row 1. Source rows all lie in the finished band, so they
  // already hold the fill under any transparent pixels.
  for (int y = band; y < target.height(); ++y) {
    std::memcpy(target.mutableRow(y), target.row(y % band), target.bytesPerRow());
  }
}

}  // namespace

Wallpaper Wallpaper::systemColour(std::string name, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  Wallpaper wallpaper;
  wallpaper.kind = Kind::colour;
  wallpaper.colourName = std::move(name);
  wallpaper.top = platform::Color::rgb(red, green, blue);
  wallpaper.bottom = wallpaper.top;
  return wallpaper;
}

Wallpaper Wallpaper::picture(std::string pngPath, Placement placement, platform::Color fill) {
  Wallpaper wallpaper;
  wallpaper.kind = Kind::picture;
  wallpaper.path = std::move(pngPath);
  wallpaper.placement = placement;
  wallpaper.fill = fill;
  return wallpaper;
}

std::optional<Wallpaper::Placement> wallpaperPlacementFromText(std::string_view text) {
  for (const auto& [placement, name] : kPlacementTexts) {
    // The match is exact and case-sensitive: "crop" gives none.
    if (name == text) return placement;
  }
  return std::nullopt;
}

std::string_view wallpaperPlacementText(Wallpaper::Placement placement) {
  for (const auto& [candidate, name] : kPlacementTexts) {
    if (candidate == placement) return name;
  }
  // Stands for a value outside the table, and does not parse back to a placement.
  return "?";
}

platform::Pixel wallpaperBlendPixel(const Wallpaper& wallpaper, double row, double rows) {
  // Dividing by rows - 1 makes the last row reach the bottom colour exactly: row 2 of 5 gives 0.5.
  // A single row takes the top colour, avoiding a division by zero.
  const double t = rows > 1 ? std::clamp(row / (rows - 1), 0.0, 1.0) : 0;
  return platform::Pixel{channel(wallpaper.top.blue, wallpaper.bottom.blue, t),
                         channel(wallpaper.top.green, wallpaper.bottom.green, t),
                         channel(wallpaper.top.red, wallpaper.bottom.red, t), 255};
}

std::optional<platform::Rect> wallpaperPictureRect(Wallpaper::Placement placement, platform::Size imagePx,
                                                   platform::Size screenPx) {
  const double iw = imagePx.width;
  const double ih = imagePx.height;
  const double sw = screenPx.width;
  const double sh = screenPx.height;
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
  if (!(iw > 0) || !(ih > 0) || !(sw > 0) || !(sh > 0)) return std::nullopt;
  // A 400 x 200 picture on a 1000 x 1000 screen is scaled by 5 for a crop, giving 2000 x 1000 at x
  // = -500, and by 2.5 to fit, giving 1000 x 500 at y = 250.
  const auto centred = [&](double scale) {
    return platform::Rect::make((sw - iw * scale) * 0.5, (sh - ih * scale) * 0.5, iw * scale, ih * scale);
  };
  // The larger ratio covers the screen on both axes, and the overhang is split evenly between
  // opposite sides.
  const double coverScale = std::max(sw / iw, sh / ih);
  switch (placement) {
    case Wallpaper::Placement::crop: return centred(coverScale);
    case Wallpaper::Placement::sizeToFit: return centred(std::min(sw / iw, sh / ih));
    case Wallpaper::Placement::fillScreen: return platform::Rect::make(0, 0, sw, sh);
    // Only a picture larger than the screen both ways is scaled, and then as a crop.
    case Wallpaper::Placement::centered: return centred(iw > sw && ih > sh ? coverScale : 1.0);
    case Wallpaper::Placement::tile: break;
  }
  return std::nullopt;
}

platform::ImageRef composeWallpaperPicture(const Wallpaper& wallpaper, int widthPx, int heightPx, double scale) {
  if (!wallpaper.image || wallpaper.image->isEmpty() || widthPx < 1 || heightPx < 1) return nullptr;
  if (!std::isfinite(scale) || scale <= 0) return nullptr;
  auto composed = platform::Image::make(widthPx, heightPx, scale);
  const platform::Color fill = wallpaper.fill;
  composed->fill(platform::Image::premultiplied(byteOf(fill.red), byteOf(fill.green), byteOf(fill.blue),
                                                byteOf(fill.alpha)));
  const platform::Image& picture = *wallpaper.image;
  // Tiling has no single rectangle, so it is handled before wallpaperPictureRect(), which would
  // return none for it.
  if (wallpaper.placement == Wallpaper::Placement::tile) {
    tile(*composed, picture);
    return composed;
  }
  const auto rect = wallpaperPictureRect(wallpaper.placement, {double(picture.width()), double(picture.height())},
                                         {double(widthPx), double(heightPx)});
  if (!rect) return composed;
  platform::Canvas canvas(composed);
  // The canvas works in points while the rectangle is in pixels: at scale 2, a width of 3000
  // pixels is drawn as 1500 points.
  canvas.drawImage(picture, platform::Rect::make(rect->minX() / scale, rect->minY() / scale, rect->width() / scale,
                                       rect->height() / scale));
  canvas.finish();
  return composed;
}

}  // namespace sim
