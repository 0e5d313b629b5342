/*
 * Turns a list of displays into a binary property list on disk and a matching Spaces preference.
 * Each display with a uuid goes through contentFor, which picks a provider and, for a blend, first
 * makes sure its PNG exists; individual wraps the result and write gathers the entries under one
 * root. Parts of an entry are themselves encoded property lists held as bytes, so encoded is used
 * at several depths. Errors travel up as strings and the first one ends the write, and the Spaces
 * preference is touched only after the store is in place.
 */
#include "platform/sim/WallpaperStoreWriter.h"

#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Value.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimPasteboard.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>
#include <map>
#include <png.h>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

constexpr const char* kStoreFolder = "Library/Application Support/com.apple.wallpaper/Store";
// Beside the store rather than in it, so that writing a picture is no change to the store's folder.
constexpr const char* kBlendFolder = "Library/Application Support/com.apple.wallpaper";
constexpr const char* kColourProvider = "com.apple.wallpaper.choice.color";
constexpr const char* kPictureProvider = "com.apple.wallpaper.choice.image";

// Not synced to the disk: the simulated system's files need not outlive a power cut, and a sync
// per test world would cost more than the rest of its set-up.
std::expected<void, std::string> replaceByRename(const std::string& path, std::string_view bytes) {
  auto written = platform::Files::writeAtomically(path, bytes, platform::Files::kPlainFile,
                                                  platform::Files::Durability::renameOnly);
  // Keeps only the message of the file error, so that callers can pass on or prefix a plain
  // string.
  if (!written) return std::unexpected(written.error().message);
  return {};
}

// Makes a complete binary property list of the value and returns it as bytes, which the callers
// embed in an outer property list as data. The outer list therefore holds an opaque blob here, not
// a nested dictionary.
std::expected<platform::Bytes, std::string> encoded(const Value& value) {
  const auto text = platform::PropertyList::write(value, platform::PropertyList::Format::binary);
  if (!text) return std::unexpected("property list: " + platform::PropertyList::description(text.error()));
  return platform::Bytes(text->begin(), text->end());
}

std::string hexColour(const platform::Color& colour) {
  // Six digits and the closing null need seven bytes, so eight are enough as long as each channel
  // stays at two digits; the clamp below guarantees that.
  char text[8];
  // Rounds to the nearest step after clamping: 0.5 becomes 127.5, then 128, and prints as 80.
  // Alpha is left out of the text.
  const auto byte = [](double c) { return static_cast<unsigned>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
  std::snprintf(text, sizeof text, "%02X%02X%02X", byte(colour.red), byte(colour.green), byte(colour.blue));
  return text;
}

struct PixelSize {
  int width = 0;
  int height = 0;
};

// Converts the frame from points to whole pixels: 1440 by 900 at scale 2 gives 2880 by 1800. A
// size is returned only when both sides lie between 1 and 32767.
std::optional<PixelSize> pixelSizeOf(const Display& display) {
  const double width = std::round(display.frame.width() * display.scale);
  const double height = std::round(display.frame.height() * display.scale);
  // The test is written as a negated conjunction so that a NaN side, for which every comparison is
  // false, is refused too. It must come before the casts, since converting an out-of-range double
  // to int is undefined.
  if (!(width >= 1 && height >= 1 && width <= 32767 && height <= 32767)) return std::nullopt;
  return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

// Collects libpng's output in memory.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the string that encodeBlend registers with png_set_write_fn, and it must
  // outlive the writing.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// An opaque RGB PNG of the blend. Each row differs from the one above by at most one step, so
// the "up" filter and the fastest deflate make a small file quickly; the general encoder
// takes half a second over a display's worth of pixels.
std::expected<std::string, std::string> encodeBlend(const Wallpaper& wallpaper, PixelSize size) {
  // With no error handlers given, libpng uses its own, which end in the jump that encodeBlend
  // catches below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::unexpected(std::string("blend picture: libpng"));
  png_infop info = png_create_info_struct(png);
  std::string out;
  // One RGB row, three bytes per pixel, so 2880 pixels take 8640 bytes. Both this buffer and the
  // output string are built before setjmp, so a jump back never skips their destructors.
  std::vector<png_byte> row(static_cast<std::size_t>(size.width) * 3);
  // libpng reports failures by jumping back here; nothing below owns anything but `png`.
  if (!info || setjmp(png_jmpbuf(png))) {
    // Also reached when creating the info struct failed; libpng accepts a pointer to a null info
    // here.
    png_destroy_write_struct(&png, &info);
    return std::unexpected(std::string("blend picture: libpng"));
  }
  png_set_write_fn(png, &out, appendToString, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < size.height; ++y) {
    // The colour depends on the row alone, so it is computed once per row and then copied across
    // the whole width.
    const platform::Pixel pixel = wallpaperBlendPixel(wallpaper, y, size.height);
    for (std::size_t x = 0; x < row.size(); x += 3) {
      row[x] = pixel.r;
      row[x + 1] = pixel.g;
      row[x + 2] = pixel.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Encoded once per process for each size and pair of colours: every test's fresh home gets the
// same bytes.
std::expected<std::string, std::string> blendPng(const Wallpaper& wallpaper, PixelSize size) {
  // Allocated once and never deleted, so no destructor runs for it at exit.
  static auto* cache = new std::map<std::string, std::string>();
  // The key holds everything that shapes the picture here: two colours of six digits each, then
  // the size, as in "FF00000000FF2880x1800".
  const std::string key = hexColour(wallpaper.top) + hexColour(wallpaper.bottom) + std::to_string(size.width) + "x" +
                          std::to_string(size.height);
  if (const auto found = cache->find(key); found != cache->end()) return found->second;
  auto png = encodeBlend(wallpaper, size);
  // A failure is returned without being cached, so the next call tries again.
  if (!png) return png;
  // Checked before the insertion, so the map can grow to 17 pictures; the next new one empties it
  // and starts again at one. This bounds the memory at the price of encoding some pictures again.
  if (cache->size() > 16) cache->clear();
  return (*cache)[key] = std::move(*png);
}

// The blend's PNG under the home, written when it is not there yet.
std::expected<std::string, std::string> blendFile(const Wallpaper& wallpaper, const Display& display,
                                                  const std::string& home) {
  const auto size = pixelSizeOf(display);
  if (!size) return std::unexpected(std::string("display has no pixel size"));
  const std::string folder = platform::Paths::join(home, kBlendFolder);
  // Colours and pixel size are part of the name, so a changed blend or display size leads to a new
  // file and an existing one never has to be compared or overwritten for that reason.
  const std::string path = platform::Paths::join(folder, "Blend " + hexColour(wallpaper.top) + "-" +
                                                             hexColour(wallpaper.bottom) + " " +
                                                             std::to_string(size->width) + "x" +
                                                             std::to_string(size->height) + ".png");
  // A missing or empty file counts as absent and is written again. Any other file of this name is
  // taken as it is, without reading its contents.
  if (platform::Files::size(path).value_or(0) > 0) return path;
  const auto png = blendPng(wallpaper, *size);
  if (!png) return std::unexpected(png.error());
  if (auto made = platform::Files::createFolders(folder, platform::Files::kPlainFolder); !made) {
    return std::unexpected(made.error().message);
  }
  if (auto written = replaceByRename(path, *png); !written) return std::unexpected(written.error());
  return path;
}

// Builds the option values of a picture entry: the placement as text, and the fill colour as red,
// green, blue and alpha. The colour space name is encoded on its own first, so it sits as bytes
// inside a structure that contentFor encodes once more.
std::expected<Value, std::string> colourOptions(const platform::Color& fill, Wallpaper::Placement placement) {
  const auto space = encoded(Value("kCGColorSpaceSRGB"));
  if (!space) return std::unexpected(space.error());
  const ValueDictionary colour{{"components", ValueArray{fill.red, fill.green, fill.blue, fill.alpha}},
                               {"colorSpace", *space}};
  const ValueDictionary values{
      {"placement",
       ValueDictionary{{"picker", ValueDictionary{{"_0", ValueDictionary{{"id", std::string(
                                                                                     wallpaperPlacementText(placement))}}}}}}},
      {"color", ValueDictionary{{"color", ValueDictionary{{"_0", ValueDictionary{{"color", colour}}}}}}},
  };
  return Value(ValueDictionary{{"values", values}});
}

// The "Content" of one display's entry: its one choice, no shuffling.
std::expected<Value, std::string> contentFor(const Display& display, const std::string& home) {
  const Wallpaper& wallpaper = display.wallpaper;
  std::string provider = kPictureProvider;
  ValueDictionary configuration;
  std::optional<Value> options;
  // A plain colour is stored by its name with an empty dictionary as its value, and gets no option
  // values; the other kinds point to a file and carry placement and fill.
  if (wallpaper.kind == Wallpaper::Kind::colour) {
    provider = kColourProvider;
    configuration = {{"type", "systemColor"}, {"systemColor", ValueDictionary{{wallpaper.colourName, ValueDictionary{}}}}};
  } else {
    std::string path = wallpaper.path;
    Wallpaper::Placement placement = wallpaper.placement;
    // A blend has no file of its own, so one is made at this display's size and the wallpaper's
    // own placement is overridden. The fill colour is still passed on below.
    if (wallpaper.kind == Wallpaper::Kind::blend) {
      auto blend = blendFile(wallpaper, display, home);
      if (!blend) return std::unexpected(blend.error());
      path = std::move(*blend);
      placement = Wallpaper::Placement::fillScreen;
    }
    configuration = {{"type", "imageFile"}, {"url", ValueDictionary{{"relative", WallpaperStoreWriter::fileURL(path)}}}};
    auto made = colourOptions(wallpaper.fill, placement);
    if (!made) return std::unexpected(made.error());
    options = std::move(*made);
  }
  const auto config = encoded(configuration);
  if (!config) return std::unexpected(config.error());
  ValueDictionary content{
      {"Choices", ValueArray{ValueDictionary{{"Provider", provider}, {"Configuration", *config}, {"Files", ValueArray{}}}}},
      {"Shuffle", "$null"},
  };
  // The key is added only for pictures; for a colour it is absent rather than empty.
  if (options) {
    const auto encodedOptions = encoded(*options);
    if (!encodedOptions) return std::unexpected(encodedOptions.error());
    content["EncodedOptionValues"] = *encodedOptions;
  }
  return Value(std::move(content));
}

Value individual(const Value& content) {
  return ValueDictionary{{"Type", "individual"}, {"Desktop", ValueDictionary{{"Content", content}}}};
}

// One Space per display, named after the display's place in the list.
std::string spaceUUID(std::size_t index) {
  char text[64];
  // Counts from one in upper-case hexadecimal, padded to 12 digits: index 0 ends in 000000000001
  // and index 9 in 00000000000A. The same place in the list thus gives the same identifier on
  // every run.
  std::snprintf(text, sizeof text, "5BACE000-0000-4000-8000-%012zX", index + 1);
  return text;
}

// Lists one monitor for each display with a uuid, giving the same Space as both its whole list and
// its current one.
void writeSpaces(const std::vector<Display>& displays) {
  ValueArray monitors;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    // A skipped display still uses up its index, so the later ones keep the identifiers of their
    // places: with the second display skipped, the third still gets number 3.
    if (displays[i].uuid.empty()) continue;
    const ValueDictionary space{{"uuid", spaceUUID(i)}, {"type", 0}};
    monitors.push_back(ValueDictionary{
        {"Display Identifier", displays[i].uuid}, {"Spaces", ValueArray{space}}, {"Current Space", space}});
  }
  const Value configuration = ValueDictionary{{"Management Data", ValueDictionary{{"Monitors", monitors}}}};
  auto& spaces = platform::Defaults::suite("com.apple.spaces");
  // Setting the preference only when it differs avoids a needless write to the defaults.
  if (spaces.object("SpacesDisplayConfiguration") == configuration) return;
  spaces.set("SpacesDisplayConfiguration", configuration);
}

}  // namespace

std::string WallpaperStoreWriter::storePath(const std::string& home) {
  return platform::Paths::join(platform::Paths::join(home, kStoreFolder), "Index.plist");
}

std::string WallpaperStoreWriter::fileURL(std::string_view absolutePath) { return fileURLForPath(absolutePath); }

std::expected<void, std::string> WallpaperStoreWriter::write(const std::vector<Display>& displays,
                                                             const std::string& home) {
  ValueDictionary byDisplay;
  // Filled by the first display that has a uuid, which need not be the first in the list.
  std::optional<Value> systemDefault;
  for (const Display& display : displays) {
    if (display.uuid.empty()) continue;
    auto content = contentFor(display, home);
    if (!content) return std::unexpected(content.error());
    const Value entry = individual(*content);
    if (!systemDefault) systemDefault = entry;
    byDisplay[display.uuid] = entry;
  }
  // With no usable display the store is still written, with an empty "Displays" and no
  // "SystemDefault".
  ValueDictionary root{{"Displays", byDisplay}};
  if (systemDefault) root["SystemDefault"] = *systemDefault;
  const auto bytes = platform::PropertyList::write(root, platform::PropertyList::Format::binary);
  if (!bytes) return std::unexpected("store: " + platform::PropertyList::description(bytes.error()));

  const std::string path = storePath(home);
  const auto before = platform::Files::read(path, platform::PropertyList::kMaxBytes);
  // A store that is missing or cannot be read counts as changed. The comparison is of encoded
  // bytes, not of parsed values.
  if (!before || *before != *bytes) {
    if (auto made = platform::Files::createFolders(platform::Files::parentFolder(path), platform::Files::kPlainFolder);
        !made) {
      return std::unexpected("store folder: " + made.error().message);
    }
    if (auto written = replaceByRename(path, *bytes); !written) return std::unexpected("store: " + written.error());
  }
  // Runs even when the store was left alone, since the preference may be out of step on its own
  // account.
  writeSpaces(displays);
  return {};
}

}  // namespace sim
