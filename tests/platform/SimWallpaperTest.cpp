/*
 * Checks that a simulated wallpaper is told the same way by the property list store on disk, the
 * Spaces defaults and the pixels the renderer draws. Tests change a wallpaper or display through
 * the driver, read the store afresh, walk it down to a display's choice, unpack the property lists
 * nested in it, and compare them with the rendered desktop. The lookup helpers return pointers
 * into the value they were given, so the root must stay in a local for as long as those are used.
 */
#include "platform/sim/Wallpaper.h"

#include "platform/ColorConversion.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/PropertyList.h"
#include "platform/WindowServer.h"
#include "platform/posix/PngCodec.h"
#include "platform/sim/BarMaterial.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/WallpaperStoreWriter.h"
#include "tests/support/TestWorld.h"

#include <cstring>
#include <sys/stat.h>

using namespace platform;
using sim::DesktopRenderer::Filter;
using sim::Wallpaper;

namespace {

// Follows the keys down through nested dictionaries. A null start, a missing key or a value that
// is not a dictionary gives null, so one lookup can be fed straight into the next. The result
// points into the given value and lives no longer than it.
const Value* dig(const Value* value, std::initializer_list<std::string> path) {
  for (const auto& key : path) {
    const auto* dictionary = value ? value->as<ValueDictionary>() : nullptr;
    if (!dictionary || !dictionary->contains(key)) return nullptr;
    value = &dictionary->at(key);
  }
  return value;
}

// Parts of the store are property lists serialized into a byte value inside the outer one, and
// need this second parse. Null, a value that is not bytes, or bytes that do not parse give a
// default Value.
Value decoded(const Value* data) {
  const auto* bytes = data ? data->as<Bytes>() : nullptr;
  if (!bytes) return Value();
  auto parsed = PropertyList::parse(std::span<const std::uint8_t>(*bytes));
  return parsed ? *parsed : Value();
}

// Enough of a file: URL's decoding for the writer's own URLs.
std::string pathOf(const std::string& url) {
  std::string path;
  for (std::size_t i = std::string("file://").size(); i < url.size(); ++i) {
    // Two characters must follow the percent sign: for %20 they are read in base 16 as 32, a
    // space. The extra step of 2 and the loop's own step together pass all three characters.
    if (url[i] == '%' && i + 2 < url.size()) {
      path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += url[i];
    }
  }
  return path;
}

// Pixel is initialised blue first, so the usual red, green, blue order is turned round here.
Pixel opaque(int r, int g, int b) { return Pixel{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}; }
// A picture (sRGB, as a file without a profile reads) as the built-in Display P3 panel shows it.
Pixel onBuiltIn(Pixel p) { return ColorConversion::converted(p, ColorSpace::sRGB, ColorSpace::displayP3); }

class SimWallpaperTest : public testsupport::WorldTest {
 protected:
  // Reads the file anew on each call; a value taken before a change keeps the old contents. A file
  // that cannot be read fails the test and gives a default Value.
  Value store() {
    auto bytes = Files::read(sim::WallpaperStoreWriter::storePath(home()));
    EXPECT_TRUE(bytes.has_value());
    auto parsed = bytes ? PropertyList::parse(*bytes) : std::unexpected(PropertyList::Error::notAPropertyList);
    return parsed ? *parsed : Value();
  }
  // The one choice and the content it sits in, for a display's entry.
  const Value* content(const Value& root, const std::string& uuid) {
    const Value* entry = dig(&root, {"Displays", uuid});
    const Value* type = dig(entry, {"Type"});
    // An entry of another type counts as having no content, so the lookups that follow give null
    // as well.
    if (!type || *type != Value("individual")) return nullptr;
    return dig(entry, {"Desktop", "Content"});
  }
  const Value* choice(const Value* content) {
    const Value* choices = dig(content, {"Choices"});
    const auto* list = choices ? choices->as<ValueArray>() : nullptr;
    // Exactly one choice is accepted; an empty list or a second choice gives null.
    return list && list->size() == 1 ? &list->front() : nullptr;
  }
  // Counts from zero, unlike the display number the driver takes: what setWallpaper(1, ...)
  // changes is found under uuid(0).
  std::string uuid(std::size_t index) { return driver.desktop().displays()[index].uuid; }
  // The desktop picture alone, as the display shows it at its own scale.
  std::shared_ptr<Image> desktopPicture(std::size_t index = 0) {
    const auto& display = driver.desktop().displays()[index];
    // AppKit measures upwards from the bottom of the first display, while window bounds run down
    // from its top, so the first display's height is needed whichever display is asked for.
    const Rect global = ScreenSpace::globalFromAppKit(display.frame, driver.desktop().displays()[0].frame.height());
    std::uint32_t paper = 0;
    for (const auto& w : WindowServer::windowList(WindowListOption::all)) {
      // Each display has its own desktop window; comparing the bounds picks the one that covers
      // this display.
      if (w.layer == WindowLayer::desktop && w.bounds == global) paper = w.number;
    }
    return sim::DesktopRenderer::renderArea(driver.desktop(), index, global, display.scale,
                                            Filter{Filter::Kind::including, {paper}, false});
  }
  std::string writePng(const std::string& name, const Image& image) {
    const std::string path = home() + "/" + name;
    EXPECT_TRUE(PngCodec::write(image, path, Files::kPlainFile).has_value());
    return path;
  }
};

TEST_F(SimWallpaperTest, TheDefaultDesktopIsStoredAsAFillScreenPictureOfTheBlendItself) {
  const Value root = store();
  const Value* inner = content(root, uuid(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(*dig(inner, {"Shuffle"}), Value("$null"));
  ASSERT_NE(dig(&root, {"SystemDefault"}), nullptr);
  // The system default is compared as a whole entry with the display's, not just by its picture.
  EXPECT_EQ(*dig(&root, {"SystemDefault"}), *dig(&root, {"Displays", uuid(0)}));
  const Value* picked = choice(inner);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(*dig(picked, {"Provider"}), Value("com.apple.wallpaper.choice.image"));
  const Value configuration = decoded(dig(picked, {"Configuration"}));
  EXPECT_EQ(*dig(&configuration, {"type"}), Value("imageFile"));
  const Value options = decoded(dig(inner, {"EncodedOptionValues"}));
  EXPECT_EQ(*dig(&options, {"values", "placement", "picker", "_0", "id"}), Value("FillScreen"));

  const std::string url = *dig(&configuration, {"url", "relative"})->as<std::string>();
  auto png = PngCodec::read(pathOf(url));
  ASSERT_TRUE(png.has_value()) << url;
  const auto shown = desktopPicture();
  // 1440 x 900 points at scale 2. The size is asserted because the loop below reads 1800 rows from
  // both images.
  ASSERT_EQ((*png)->width(), 2880);
  ASSERT_EQ((*png)->height(), 1800);
  // The file as the display shows it: drawn into the display's space.
  const ImageRef file = ColorConversion::inSpace(*png, shown->colorSpace());
  int differing = 0;
  for (int y = 0; y < 1800; ++y) {
    // Differing rows are counted, so a mismatch gives one failure with its extent and not one for
    // each row.
    differing += std::memcmp(file->row(y), shown->row(y), file->bytesPerRow()) != 0;
  }
  EXPECT_EQ(differing, 0);

  // One live Space per display, named by the display's identifier.
  const auto spaces = Defaults::suite("com.apple.spaces").object("SpacesDisplayConfiguration");
  ASSERT_TRUE(spaces.has_value());
  const Value* monitors = dig(&*spaces, {"Management Data", "Monitors"});
  ASSERT_TRUE(monitors && monitors->as<ValueArray>());
  ASSERT_EQ(monitors->as<ValueArray>()->size(), 1u);
  const Value& monitor = monitors->as<ValueArray>()->front();
  EXPECT_EQ(*dig(&monitor, {"Display Identifier"}), Value(uuid(0)));
  EXPECT_EQ(dig(&monitor, {"Spaces"})->as<ValueArray>()->size(), 1u);
}

TEST_F(SimWallpaperTest, DisplayChangesRewriteTheStoreOnlyWhenItsBytesChange) {
  const std::string path = sim::WallpaperStoreWriter::storePath(home());
  // Replacing a file gives it a new inode while writing into it keeps the old one, so this notices
  // a rewrite only because the writer puts a new file in place.
  const auto inode = [&] {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const auto before = inode();
  // A notch changes the display but nothing the store records, so the file must be left alone.
  driver.setNotch(1, 180, 33);
  EXPECT_EQ(inode(), before);

  driver.addDisplay(Rect::make(1440, 0, 800, 600), 1, "Side");
  EXPECT_NE(inode(), before);
  const Value root = store();
  const Value configuration = decoded(dig(choice(content(root, uuid(1))), {"Configuration"}));
  auto png = PngCodec::read(pathOf(*dig(&configuration, {"url", "relative"})->as<std::string>()));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ((*png)->width(), 800);
  // Compared without a colour conversion, unlike on the built-in display: the added one shows the
  // file's values unchanged.
  EXPECT_EQ((*png)->pixel(5, 300), desktopPicture(1)->pixel(5, 300));
  const auto monitors = Defaults::suite("com.apple.spaces").object("SpacesDisplayConfiguration");
  EXPECT_EQ(dig(&*monitors, {"Management Data", "Monitors"})->as<ValueArray>()->size(), 2u);
}

TEST_F(SimWallpaperTest, ANamedColourFillsTheDesktopAndNamesItselfInTheStore) {
  ASSERT_TRUE(driver.setWallpaper(1, Wallpaper::systemColour("plum", 205, 75, 147)).has_value());
  const Value root = store();
  const Value* picked = choice(content(root, uuid(0)));
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(*dig(picked, {"Provider"}), Value("com.apple.wallpaper.choice.color"));
  // The colour's name is a key with an empty dictionary under it; the red, green and blue values
  // are not part of the stored configuration.
  EXPECT_EQ(decoded(dig(picked, {"Configuration"})),
            Value(ValueDictionary{{"type", "systemColor"}, {"systemColor", ValueDictionary{{"plum", ValueDictionary{}}}}}));
  const auto shown = desktopPicture();
  // Top, middle and bottom rows. The colour is expected exactly as given, with no conversion from
  // sRGB as a picture would get.
  for (const int y : {0, 900, 1799}) EXPECT_EQ(shown->pixel(100, y), opaque(205, 75, 147)) << y;
}

TEST_F(SimWallpaperTest, APictureIsStoredByItsURLWithPlacementAndFill) {
  auto green = Image::make(100, 50);
  green->fill(opaque(0, 200, 0));
  // The space and the percent sign both need escaping, so the stored URL differs from the path and
  // a percent sign left as it is would show.
  const std::string path = writePng("Lake View 100%.png", *green);
  const Color fill{1, 0, 0, 1};
  ASSERT_TRUE(driver.setWallpaper(1, Wallpaper::picture(path, Wallpaper::Placement::centered, fill)).has_value());

  const Value root = store();
  const Value* inner = content(root, uuid(0));
  const Value configuration = decoded(dig(choice(inner), {"Configuration"}));
  const std::string url = *dig(&configuration, {"url", "relative"})->as<std::string>();
  EXPECT_EQ(url, sim::WallpaperStoreWriter::fileURL(path));
  EXPECT_TRUE(url.ends_with("/Lake%20View%20100%25.png")) << url;
  const Value options = decoded(dig(inner, {"EncodedOptionValues"}));
  EXPECT_EQ(*dig(&options, {"values", "placement", "picker", "_0", "id"}), Value("Centered"));
  const Value* colour = dig(&options, {"values", "color", "color", "_0", "color"});
  // Red, green, blue and alpha as fractions from 0 to 1; the colour space beside them is one more
  // nested property list.
  EXPECT_EQ(*dig(colour, {"components"}), Value(ValueArray{1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(decoded(dig(colour, {"colorSpace"})), Value("kCGColorSpaceSRGB"));

  // 100 x 50 pixels in the middle of 2880 x 1800; the fill everywhere else.
  const auto shown = desktopPicture();
  EXPECT_EQ(shown->pixel(1440, 900), onBuiltIn(opaque(0, 200, 0)));
  // The picture is drawn pixel for pixel despite the display's scale of 2, so it spans 1390 to
  // 1490 across and 875 to 925 down. This sample is just inside its top left corner; the next two
  // are just outside its left and top edges.
  EXPECT_EQ(shown->pixel(1391, 876), onBuiltIn(opaque(0, 200, 0)));
  EXPECT_EQ(shown->pixel(1388, 900), onBuiltIn(opaque(255, 0, 0)));
  EXPECT_EQ(shown->pixel(1440, 873), onBuiltIn(opaque(255, 0, 0)));
  EXPECT_EQ(shown->pixel(10, 10), onBuiltIn(opaque(255, 0, 0)));
}

TEST_F(SimWallpaperTest, EveryPlacementLandsWhereTheStoreReaderPutsThePicture) {
  driver.resizeDisplay(1, Size{200, 100});  // 400 x 200 pixels
  // Four times as wide as high on a screen only twice as wide, so the placements differ: covering
  // needs the larger scale, 200 / 20 = 10, and fitting the smaller, 400 / 80 = 5.
  auto wide = Image::make(80, 20);
  wide->fill(opaque(0, 200, 0));
  const std::string widePath = writePng("wide.png", *wide);
  const Pixel green = onBuiltIn(opaque(0, 200, 0));
  const Pixel red = onBuiltIn(opaque(255, 0, 0));
  using P = Wallpaper::Placement;
  // Samples near an edge keep about two pixels away from it on either side, which pins the
  // placement without depending on how the edge itself is blended.
  struct Case {
    P placement;
    std::vector<std::pair<Point, Pixel>> samples;  // pixel positions
  } cases[] = {
      {P::crop, {{{0, 0}, green}, {{399, 199}, green}}},                                    // 800 x 200 at (-200, 0)
      {P::sizeToFit, {{{5, 48}, red}, {{5, 52}, green}, {{395, 147}, green}, {{5, 152}, red}}},  // 400 x 100 at (0, 50)
      {P::fillScreen, {{{0, 0}, green}, {{399, 199}, green}}},
      {P::centered, {{{158, 100}, red}, {{162, 92}, green}, {{237, 107}, green}, {{242, 100}, red}}},  // 80 x 20 at (160, 90)
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(driver.setWallpaper(1, Wallpaper::picture(widePath, c.placement, Color{1, 0, 0, 1})).has_value());
    const auto shown = desktopPicture();
    for (const auto& [at, expected] : c.samples) {
      EXPECT_EQ(shown->pixel(int(at.x), int(at.y)), expected) << wallpaperPlacementText(c.placement) << " " << at.x << "," << at.y;
    }
  }

  // A tile repeats at its own pixel size from the top left, however the screen is scaled.
  auto tile = Image::make(3, 2);
  tile->fill(opaque(0, 200, 0));
  // One blue pixel marks the top left of each repeat, so a shifted or scaled tile puts blue in the
  // wrong place.
  tile->setPixel(0, 0, opaque(0, 0, 255));
  ASSERT_TRUE(driver.setWallpaper(1, Wallpaper::picture(writePng("tile.png", *tile), P::tile)).has_value());
  const auto shown = desktopPicture();
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    // Blue is due where both remainders are zero: (3, 2) is blue and (4, 2) green. As 400 is 133 x
    // 3 + 1, the last column starts a tile that is cut off.
    for (int x = 0; x < 400; ++x) wrong += shown->pixel(x, y) != (x % 3 == 0 && y % 2 == 0 ? onBuiltIn(opaque(0, 0, 255)) : green);
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SimWallpaperTest, RefusalsLeaveTheDesktopAndTheStoreAsTheyWere) {
  const std::string before = readFile(sim::WallpaperStoreWriter::storePath(home()));
  const std::string text = writeFile("not-a-picture.png", "plain text");
  Wallpaper nameless = Wallpaper::systemColour("", 1, 2, 3);
  // Each row has one reason to be refused: an unknown display, a colour without a name, a relative
  // path, a missing file, and a file that is there but holds no picture.
  const std::pair<std::uint32_t, Wallpaper> refused[] = {
      {7, Wallpaper::systemColour("plum", 205, 75, 147)},
      {1, nameless},
      {1, Wallpaper::picture("relative.png", Wallpaper::Placement::crop)},
      {1, Wallpaper::picture(home() + "/missing.png", Wallpaper::Placement::crop)},
      {1, Wallpaper::picture(text, Wallpaper::Placement::crop)},
  };
  for (const auto& [display, wallpaper] : refused) {
    const auto outcome = driver.setWallpaper(display, wallpaper);
    EXPECT_FALSE(outcome.has_value()) << wallpaper.path;
    // The error may be read only when there is no value, and the expectation above does not stop
    // the test if one is there.
    if (!outcome) {
      EXPECT_FALSE(outcome.error().empty());
    }
  }
  EXPECT_EQ(driver.desktop().displays()[0].wallpaper.kind, Wallpaper::Kind::blend);
  // The whole file is compared byte for byte, so a refused wallpaper cannot have left a partial
  // change in the store.
  EXPECT_EQ(readFile(sim::WallpaperStoreWriter::storePath(home())), before);
}

TEST(SimWallpaperStore, FileURLsEncodeEveryByteOutsideTheSafeSet) {
  // Escaping works on bytes, not characters: the two UTF-8 bytes of the accented letter become
  // %C3%A9. Slashes stay as they are, and so do the hyphen, underscore, dot and tilde.
  EXPECT_EQ(sim::WallpaperStoreWriter::fileURL("/Users/me/A b/100%/\xC3\xA9-x_y~.png"),
            "file:///Users/me/A%20b/100%25/%C3%A9-x_y~.png");
  // Left as they are, the question mark would start a query and the hash a fragment, and the path
  // would end early.
  EXPECT_EQ(sim::WallpaperStoreWriter::fileURL("/a?b#c"), "file:///a%3Fb%23c");
}

// The renderer's bar is the material's per-channel blend, exactly, so tables made from the
// material can reproduce it.
TEST_F(SimWallpaperTest, TheBarIsTheMaterialsBlendRowByRowOverAnyColour) {
  driver.setNotch(1, 180, 33);  // a 33-point bar: every row of the material
  for (const bool dark : {false, true}) {
    driver.setDarkMode(dark);
    const auto tone = dark ? sim::BarMaterial::Tone::dark : sim::BarMaterial::Tone::light;
    // Only the first element names its type; the list's type is deduced from it and the other
    // braces convert to it. The last two colours have three different channels, so a swapped
    // channel shows.
    for (const auto& [r, g, b] : {std::tuple{0, 0, 0}, {255, 255, 255}, {205, 75, 147}, {1, 128, 254}}) {
      ASSERT_TRUE(driver.setWallpaper(1, Wallpaper::systemColour("c", r, g, b)).has_value());
      const auto bar = sim::DesktopRenderer::renderArea(driver.desktop(), 0, Rect::make(400, 0, 4, 33), 2, {});
      ASSERT_TRUE(bar);
      for (int y = 0; y < 65; ++y) {  // the foot line is on the last pixel row
        // The material has one row for each point and the picture two for each at scale 2: pixel
        // rows 0 and 1 use row 0, and pixel row 64 uses row 32.
        const auto row = sim::BarMaterial::row(tone, y / 2);
        const Pixel expected = opaque(sim::BarMaterial::veiledByte(std::uint8_t(r), row.tint[0], row.alpha),
                                      sim::BarMaterial::veiledByte(std::uint8_t(g), row.tint[1], row.alpha),
                                      sim::BarMaterial::veiledByte(std::uint8_t(b), row.tint[2], row.alpha));
        // Stops at the first wrong pixel, and the message names the mode, the red value and the
        // row.
        for (int x = 0; x < 8; ++x) ASSERT_EQ(bar->pixel(x, y), expected) << dark << " " << r << " row " << y;
      }
    }
  }
}

}  // namespace
