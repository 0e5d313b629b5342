/*
 * Turns a name into a picture in two steps: a look (symbol and hue) is chosen, then drawTile()
 * paints it as a shaded rounded tile with a white glyph. Applications get their look from a word
 * table or, failing that, from a hash of the lowered name, while settings extensions use a table
 * of their own and fall back to a grey gear. Nothing is cached or random, so a picture depends on
 * the name and the side alone, and each call draws it anew.
 */
#include "platform/sim/AppIconArt.h"

#include "platform/Canvas.h"
#include "platform/SymbolCatalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace sim {
namespace {

using platform::Color;
using platform::Rect;

constexpr double kScale = 2;
// The tile inside the icon's square, as the system's icon grid leaves a margin around it: 3
// points of a 32-point icon.
constexpr double kTileInsetShare = 3.0 / 32.0;
// The corner radius as a share of the tile's width, not the icon's: a 32-point icon has a 26-point
// tile and a radius of about 5.8.
constexpr double kCornerShare = 0.2237;
constexpr double kGlyphShare = 0.5;
// A hue that is no hue: the grey tile of system utilities.
constexpr int kGrey = -1;

// Glyphs for names that say what the application is.
struct Known {
  // Must be in lower case, as it is compared with a lowered name.
  const char* word;
  AppIconArt::Look look;
};
// Words are looked for anywhere in the name and the first match in this order wins. "Photo Notes"
// gets the look of "notes", which stands before "photo", and "Bitmap" matches "map". Moving or
// adding a row can therefore change the icons of other names.
constexpr std::array kKnownApplications{
    Known{"mail", {"envelope.fill", 212}},     Known{"safari", {"safari", 200}},
    Known{"calendar", {"calendar", 2}},        Known{"music", {"music.note", 350}},
    Known{"notes", {"note.text", 46}},         Known{"preview", {"photo.fill", 205}},
    Known{"terminal", {"terminal.fill", kGrey}}, Known{"activity", {"gauge", 140}},
    Known{"finder", {"macwindow", 210}},       Known{"keynote", {"chart.bar.fill", 218}},
    Known{"photo", {"photo.fill", 30}},        Known{"message", {"paperplane", 130}},
    Known{"clock", {"clock.fill", kGrey}},     Known{"book", {"book.fill", 28}},
    Known{"map", {"globe", 150}},              Known{"code", {"chevron.left.forwardslash.chevron.right", 235}},
};

// The panes' extensions, by the start of their bundle's name.
constexpr std::array kKnownExtensions{
    Known{"wi-fi", {"wifi", 212}},
    Known{"bluetooth", {"antenna.radiowaves.left.and.right", 212}},
    Known{"network", {"network", 212}},
    Known{"sound", {"speaker.wave.2", 350}},
    Known{"displays", {"display", 212}},
    Known{"notifications", {"bell.badge", 2}},
    Known{"focus", {"moon", 250}},
    Known{"keyboard", {"keyboard", kGrey}},
    Known{"trackpad", {"hand.point.up.left", kGrey}},
    Known{"mouse", {"computermouse", kGrey}},
    Known{"accessibility", {"accessibility", 212}},
    Known{"securityprivacy", {"lock.shield", 212}},
    Known{"appearance", {"paintbrush", kGrey}},
    Known{"desktop", {"dock.rectangle", kGrey}},
    Known{"controlcenter", {"switch.2", kGrey}},
    Known{"wallpaper", {"photo", 192}},
    Known{"screentime", {"hourglass", 268}},
    Known{"softwareupdate", {"gearshape", kGrey}},
    Known{"spotlight", {"magnifyingglass", kGrey}},
    Known{"siri", {"sparkles", 300}},
    Known{"storage", {"internaldrive", kGrey}},
};

// Glyphs and hues for every other name; their counts share no factor, so names that land on
// one glyph still part by colour.
constexpr std::array kGlyphs{
    "star.fill",  "heart.fill", "bolt.fill",    "leaf.fill",      "flame.fill",       "cloud.fill",     "camera.fill",
    "book.fill",  "gamecontroller.fill",        "paintbrush.fill", "hammer.fill",     "cart.fill",      "globe",
    "airplane",   "music.note", "sparkles",     "wand.and.stars", "lock.fill",        "bag.fill",       "tag.fill",
    "flag.fill",  "clock.fill", "chart.bar.fill", "doc.fill",     "folder.fill",      "person.2.fill",  "cpu",
    "brain",      "lightbulb",
};
// With 29 glyphs and 13 hues there are 377 looks. Changing the length or order of either list
// gives new icons to names that the word table doesn't catch.
constexpr std::array kHues{0, 24, 44, 92, 140, 170, 194, 214, 238, 266, 296, 328, kGrey};

// Works byte by byte. The lambda takes an unsigned char because std::tolower is undefined for
// negative values, which the bytes of non-ASCII text may be.
std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The multiplication wraps at 32 bits, which is well defined for unsigned numbers. The cast stops
// a negative char from being sign-extended, so the hash doesn't depend on whether char is signed.
// std::hash would not promise the same value from one library to another.
std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// Hue, saturation and value to RGB: the hue picks one of six 60-degree sectors, `c` is the
// strongest channel, `x` the middle one, and `m` lifts all three. Hue 212 at 0.5 and 0.96 gives h
// = 3.53, c = 0.48, x = 0.224 and m = 0.48, so the colour is (0.48, 0.704, 0.96).
Color fromHue(int hue, double saturation, double value) {
  // Tested first, since -1 would otherwise land in sector 0 and come out red.
  if (hue == kGrey) return Color{value * 0.72, value * 0.72, value * 0.74, 1};
  const double h = std::fmod(hue, 360.0) / 60.0;
  const double c = value * saturation;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  const double m = value - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return Color{r + m, g + m, b + m, 1};
}

platform::ImageRef drawTile(AppIconArt::Look look, double side) {
  const int pixels = static_cast<int>(std::round(side * kScale));
  platform::Canvas canvas(pixels, pixels, kScale);
  const double inset = side * kTileInsetShare;
  const Rect tile = Rect::make(inset, inset, side - 2 * inset, side - 2 * inset);
  const double radius = tile.width() * kCornerShare;
  {
    // Lighter at the top, deeper at the foot, one pixel row at a time.
    auto saved = canvas.save();
    // The rows below are plain rectangles; this clip is what rounds the corners of the fill.
    canvas.clipRoundedRect(tile, radius);
    // Half a point is one pixel at this scale, so the 26-point tile of a 32-point icon is filled
    // in 52 rows.
    const double step = 1 / kScale;
    for (double y = tile.minY(); y < tile.maxY(); y += step) {
      const double t = (y - tile.minY()) / tile.height();
      canvas.fillRect(Rect::make(tile.minX(), y, tile.width(), step), fromHue(look.hue, 0.5 + 0.25 * t, 0.96 - 0.2 * t));
    }
  }
  canvas.strokeRoundedRect(tile, radius, Color::black(0.12), 0.5);
  const auto glyph = platform::SymbolCatalogue::symbol(look.symbol, tile.width() * kGlyphShare, platform::FontWeight::semibold, kScale);
  // Without a picture for the symbol the tile is still returned, just bare.
  if (glyph && glyph->image) {
    const platform::Size size = glyph->size();
    canvas.drawImageTinted(*glyph->image, Rect::make((side - size.width) / 2, (side - size.height) / 2, size.width, size.height),
                           Color::white());
  }
  return canvas.finish();
}

}  // namespace

AppIconArt::Look AppIconArt::lookFor(std::string_view name) {
  const std::string key = lowered(name);
  for (const Known& known : kKnownApplications) {
    if (key.find(known.word) != std::string::npos) return known.look;
  }
  const std::uint32_t hash = fnv1a(key);
  // The remainder picks the glyph and the quotient the hue, so the two vary separately. A hash of
  // 100 gives glyph 100 % 29 = 13, the airplane, and hue entry 100 / 29 = 3, which is 92.
  return Look{kGlyphs[hash % kGlyphs.size()], kHues[(hash / kGlyphs.size()) % kHues.size()]};
}

platform::ImageRef AppIconArt::applicationIcon(std::string_view name, double side) {
  // The bounds keep the bitmap between 16 and 1024 pixels a side.
  return drawTile(lookFor(name), std::clamp(side, 8.0, 512.0));
}

platform::ImageRef AppIconArt::settingsExtensionIcon(std::string_view name) {
  const std::string key = lowered(name);
  for (const Known& known : kKnownExtensions) {
    // Here the word must begin the name, unlike the search for applications, so a word in the
    // middle of an extension's name doesn't count.
    if (key.starts_with(known.word)) return drawTile(known.look, kIconSide);
  }
  return drawTile(Look{"gearshape", kGrey}, kIconSide);
}

}  // namespace sim
