#include "menu-bar/cover/DodiRerCoverFill.h"

#include "menu-bar/cover/DodiRerCoverTables.h"
#include "menu-bar/cover/WallpaperStore.h"
#include "menu-bar/cover/WallpaperStoreSignature.h"
#include "platform/Base64.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Workspace.h"
#include "platform/posix/PngCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

using platform::Value;

// Wallpaper files are read whole; these bound what a file from outside can make us hold.
constexpr std::size_t kMaxImageFileBytes = 256u * 1024 * 1024;
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;
// The widest bitmap we draw the band into (also cairo's largest surface side).
constexpr long long kLargestContextSide = 32767;
// Beyond this a double no longer converts safely to a pixel count or offset.
constexpr double kLargestPixelValue = 1 << 30;

// The whole number nearest to `value`, halves away from zero; none when it is not finite or
// too large to be a pixel count.
std::optional<int> nearestPixels(double value) {
  if (!std::isfinite(value) || std::abs(value) > kLargestPixelValue) return std::nullopt;
  return static_cast<int>(std::round(value));
}

// Appends the shortest text that reads back as the same double: plain decimals from 0.0001 up
// to 2^53, exponents beyond, and always a fraction or an exponent ("2.0", "1e+16").
void appendShortest(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  const double magnitude = std::abs(value);
  const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
  char buffer[64];
  const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  if (error != std::errc()) return;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  if (plain && text.find('.') == std::string_view::npos) out += ".0";
}

std::string shortestText(double value) {
  std::string text;
  appendShortest(text, value);
  return text;
}

// The stored colour-space names whose colours have one grey channel; every other name is read
// as red, green and blue. Pictures here are not colour-managed, so the components are drawn as
// they are.
bool isGreySpace(const std::string& name) {
  return name == "kCGColorSpaceGenericGray" || name == "kCGColorSpaceGenericGrayGamma2_2" ||
         name == "kCGColorSpaceLinearGray" || name == "kCGColorSpaceExtendedGray" ||
         name == "kCGColorSpaceExtendedLinearGray";
}

// The colour the components give (channels then alpha); none when their count does not suit the space.
std::optional<platform::Color> fillColour(const std::vector<double>& components, const std::string& space) {
  const std::size_t channels = isGreySpace(space) ? 1 : 3;
  if (components.size() != channels + 1) return std::nullopt;
  double clamped[4] = {};
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (!std::isfinite(components[i])) return std::nullopt;
    clamped[i] = std::clamp(components[i], 0.0, 1.0);
  }
  if (channels == 1) return platform::Color{clamped[0], clamped[0], clamped[0], clamped[1]};
  return platform::Color{clamped[0], clamped[1], clamped[2], clamped[3]};
}

// A regular file's picture, within the byte and pixel caps; PNG only.
std::optional<platform::ImageRef> readWallpaperImage(const std::string& url) {
  const auto path = wallpaperFileURLPath(url);
  if (!path) return std::nullopt;
  const auto bytes = platform::Files::read(*path, kMaxImageFileBytes);
  if (!bytes) return std::nullopt;
  auto image = platform::PngCodec::decode(*bytes, 1, kMaxImagePixels);
  if (!image || (*image)->isEmpty()) return std::nullopt;
  return *image;
}

// The raw stamp: modification time in seconds since 1970 and size; 0.0/0 when there is no file.
std::string rawStamp(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "0.0/0";
  const double seconds = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
  return shortestText(seconds) + "/" + std::to_string(static_cast<long long>(info.st_size));
}

// Which file a path names now and its version: device, inode, size and modification time.
std::optional<std::string> fileIdentity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// Everything a band depends on besides the screen's size and the rows: the choice itself and,
// for a picture, the version of its file. None when the file cannot be looked at.
std::optional<std::string> bandSource(const WallpaperChoice& choice) {
  if (const auto* solid = choice.asSolid()) {
    return "solid " + std::to_string(solid->srgb.r) + "," + std::to_string(solid->srgb.g) + "," +
           std::to_string(solid->srgb.b) + " " + solid->described;
  }
  const auto& image = *choice.asImage();
  const auto path = wallpaperFileURLPath(image.url);
  const auto identity = path ? fileIdentity(*path) : std::nullopt;
  if (!identity) return std::nullopt;
  std::string source = "image " + image.url + "|" + *identity + "|" +
                       std::string(wallpaperPlacementRaw(image.placement)) + "|" + image.fillColorSpace + "|" +
                       image.described;
  for (double component : image.fillComponents) source += "|" + shortestText(component);
  return source;
}

// Blue, green and red of a stored pixel as one number, for telling repeats.
std::uint32_t colourBits(const std::uint8_t* pixel) {
  return static_cast<std::uint32_t>(pixel[0]) | static_cast<std::uint32_t>(pixel[1]) << 8 |
         static_cast<std::uint32_t>(pixel[2]) << 16;
}

// Nearest byte, halves up (the table's answers are never negative).
std::uint8_t nearestByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f); }

CoverFillGap noSource(std::string what) { return CoverFillGap::noWallpaperSource(std::move(what)); }

}  // namespace

const std::string& DodiRerCoverFill::storePath() {
  // Follows the home, which tests change between cases; the real program's never moves.
  static std::string home;
  static std::string path;
  std::string current = platform::Paths::home();
  if (path.empty() || current != home) {
    home = std::move(current);
    path = wallpaperStorePath();
  }
  return path;
}

DodiRerCoverFill::Outcome DodiRerCoverFill::image(const CoverRegion& region, const platform::Screen& screen) {
  // These change how the system draws the bar, so no table fits; they come before the cache.
  if (platform::Workspace::accessibilityDisplayShouldReduceTransparency()) {
    return Outcome::gap(CoverFillGap::reducedTransparency());
  }
  if (platform::Workspace::accessibilityDisplayShouldIncreaseContrast()) {
    return Outcome::gap(CoverFillGap::increasedContrast());
  }

  const double scale = screen.backingScaleFactor;
  std::string key;
  key.reserve(256);
  key += storeStamp();
  key += '|';
  key += barModeRaw(mode_);
  key += '|';
  appendShortest(key, scale);
  key += '|';
  appendShortest(key, screen.frame.minX());
  key += ',';
  appendShortest(key, screen.frame.width());
  key += '|';
  appendShortest(key, region.minX);
  key += ',';
  appendShortest(key, region.maxX);
  key += ',';
  appendShortest(key, region.bandPt);
  if (cached_ && cached_->key == key) return Outcome::picture(cached_->image);

  const DodiRerStripTable::Set* set = tables();
  const auto table = set ? set->find(mode_) : DodiRerStripTable::Set::const_iterator{};
  if (!set || table == set->end()) return Outcome::gap(noSource("tables unavailable"));

  const auto rows = nearestPixels(region.bandPt * scale);
  // A band no bitmap can hold: the region's fault when its height is no number, else the scale's.
  if (!rows) return Outcome::gap(noSource(std::isfinite(region.bandPt) ? "context" : "region outside the display"));

  auto band = wallpaperPixels(screen, *rows);
  if (auto* gap = std::get_if<CoverFillGap>(&band)) return Outcome::gap(std::move(*gap));
  const Band& wallpaper = std::get<Band>(band);

  const auto width = nearestPixels((region.maxX - region.minX) * scale);
  const auto x0 = nearestPixels((region.minX - screen.frame.minX()) * scale);
  const bool insideBand = width && x0 && *width >= 1 && *rows >= 1 && *x0 >= 0 &&
                          static_cast<long long>(*x0) + *width <= wallpaper.picture->width();
  if (!insideBand) return Outcome::gap(noSource("region outside the display"));

  const DodiRerStripTable& strip = table->second;
  // The tables end at a pixel row; a taller band is not measured, whatever its colours.
  if (!strip.lookup(*rows - 1, {0, 0, 0})) return Outcome::gap(CoverFillGap::barHeightNotMeasured(region.bandPt));

  auto picture = platform::Image::make(*width, *rows, scale, platform::ColorSpace::displayP3);
  const std::size_t from = static_cast<std::size_t>(*x0) * 4;
  for (int y = 0; y < *rows; ++y) {
    const std::uint8_t* in = wallpaper.picture->row(y) + from;
    std::uint8_t* out = picture->mutableRow(y);
    // Both rows of a pair read one table row, so a colour repeated from the row above repeats
    // its answer; along a row, wallpapers repeat colours too (a solid one throughout).
    const bool pairsWithAbove = y % 2 == 1;
    const std::uint8_t* inAbove = pairsWithAbove ? wallpaper.picture->row(y - 1) + from : nullptr;
    const std::uint8_t* outAbove = pairsWithAbove ? picture->row(y - 1) : nullptr;
    std::uint32_t lastIn = 0;
    platform::Pixel lastOut;
    bool haveLast = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(*width) * 4; i += 4) {
      const std::uint32_t colour = colourBits(in + i);
      if (inAbove && colour == colourBits(inAbove + i)) {
        std::memcpy(out + i, outAbove + i, 4);
        continue;
      }
      if (!haveLast || colour != lastIn) {
        const auto bar = strip.lookup(y, {in[i + 2] / 255.0f, in[i + 1] / 255.0f, in[i] / 255.0f});
        if (!bar) return Outcome::gap(CoverFillGap::barHeightNotMeasured(region.bandPt));
        lastOut = platform::Pixel{nearestByte((*bar)[2]), nearestByte((*bar)[1]), nearestByte((*bar)[0]), 255};
        lastIn = colour;
        haveLast = true;
      }
      std::memcpy(out + i, &lastOut, 4);
    }
  }

  platform::ImageRef made = std::move(picture);
  cached_ = Cached{std::move(key), made};
  lastDescription_ = wallpaper.described;
  return Outcome::picture(std::move(made));
}

std::string DodiRerCoverFill::storeStamp() {
  const std::string& path = storePath();
  std::string raw = rawStamp(path);
  if (lastRawStamp_ && *lastRawStamp_ == raw && lastContentStamp_) return *lastContentStamp_;
  std::string stamp = raw;
  if (const auto bytes = platform::Files::read(path, platform::PropertyList::kMaxBytes)) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    if (auto signature = WallpaperStoreSignature::signature({data, bytes->size()})) stamp = std::move(*signature);
  }
  lastRawStamp_ = std::move(raw);
  lastContentStamp_ = stamp;
  return stamp;
}

std::optional<Value> DodiRerCoverFill::wallpaperChoice(std::uint32_t displayID) {
  auto root = wallpaperReadStore(storePath());
  if (!root) return std::nullopt;
  const std::optional<Value> store = Value(std::move(*root));
  if (const auto uuid = platform::Screens::displayUUID(displayID)) {
    if (auto found = wallpaperDig(store, {"Displays", *uuid, "Desktop", "Content", "Choices"})) return found;
  }
  return wallpaperDig(store, {"SystemDefault", "Desktop", "Content", "Choices"});
}

const DodiRerStripTable::Set* DodiRerCoverFill::tables() {
  if (!tablesBuilt_) {
    // Built once, an unusable result included: the built-in text cannot get better later.
    tablesBuilt_ = true;
    std::string text;
    for (std::string_view chunk : DodiRerCoverTables::packedBase64Chunks) text += chunk;
    const auto bytes = platform::base64Decode(text);
    if (bytes && bytes->size() == DodiRerStripTable::kPackedBytes) tables_ = DodiRerStripTable::decode(*bytes);
  }
  if (!tables_ || tables_->empty()) return nullptr;
  return &*tables_;
}

std::variant<DodiRerCoverFill::Band, CoverFillGap> DodiRerCoverFill::wallpaperPixels(const platform::Screen& screen,
                                                                                     int rows) {
  if (rows < 1) return noSource("empty band");
  if (!screen.number) return noSource("display id");
  const std::uint32_t displayID = *screen.number;
  const auto displayUUID = platform::Screens::displayUUID(displayID);
  if (!displayUUID || displayUUID->empty()) return noSource("display id");

  const auto root = wallpaperReadStore(storePath());
  if (!root) return root.error();
  const bool isMainDisplay = displayID == platform::Screens::mainDisplayID();
  const auto live = liveSpaceUUIDs(*displayUUID, isMainDisplay);
  auto choice = wallpaperStoreChoice(*root, *displayUUID, live, wallpaperDecodeEmbeddedPlist);
  if (!choice) return choice.error();

  const double scale = screen.backingScaleFactor;
  const auto widthPx = nearestPixels(screen.frame.width() * scale);
  const auto heightPx = nearestPixels(screen.frame.height() * scale);
  if (!widthPx || !heightPx || *widthPx <= 0 || *heightPx <= 0) return noSource("context");
  if (*widthPx > kLargestContextSide) return noSource("context");
  // Only the rows the tables reach are ever read; a taller band is declined after the region check.
  const int drawnRows = std::min(rows, static_cast<int>(2 * DodiRerStripTable::kRows));

  auto source = bandSource(*choice);
  if (source)
    *source += "|" + std::to_string(*widthPx) + "x" + std::to_string(*heightPx) + "|" + std::to_string(drawnRows);
  if (source && bandMemo_ && bandMemo_->shapedBy == *source) return bandMemo_->band;

  // Holds only the top `rows` pixel rows of the screen, top row first.
  platform::Canvas canvas(*widthPx, drawnRows, 1, platform::ColorSpace::displayP3);
  const platform::Rect whole = platform::Rect::make(0, 0, *widthPx, drawnRows);
  if (const auto* solid = choice->asSolid()) {
    canvas.fillRect(whole, platform::Color::rgb(solid->srgb.r, solid->srgb.g, solid->srgb.b));
  } else if (const auto* image = choice->asImage()) {
    const auto picture = readWallpaperImage(image->url);
    if (!picture) return noSource("image file unreadable");
    // Shows wherever a centred or fitted picture leaves the screen bare.
    if (const auto fill = fillColour(image->fillComponents, image->fillColorSpace)) canvas.fillRect(whole, *fill);
    const auto placed = wallpaperImageRect(
        image->placement,
        platform::Size{static_cast<double>((*picture)->width()), static_cast<double>((*picture)->height())},
        platform::Size{static_cast<double>(*widthPx), static_cast<double>(*heightPx)});
    if (!placed) return placed.error();
    // The placement is measured from the screen's top-left, and so is the canvas.
    canvas.drawImage(**picture, *placed);
  }
  platform::ImageRef pixels = canvas.finish();
  if (!pixels || pixels->width() != *widthPx || pixels->height() != drawnRows) return noSource("context data");
  Band band{std::move(pixels), choice->described()};
  if (source) bandMemo_ = BandMemo{std::move(*source), band};
  return band;
}
