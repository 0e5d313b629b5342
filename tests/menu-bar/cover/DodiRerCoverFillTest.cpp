/*
 * Checks the picture that the cover fill draws for a stretch of the menu bar, and the gap it
 * reports when it cannot draw one. The helpers build a wallpaper store as nested property lists,
 * the fixture writes it where the fill looks, and draw asks for a region on the simulated screen.
 * Expected pixels come from the built-in strip tables, so the tests check how the fill uses those
 * tables and not the numbers in them. The fill keeps state between calls, its mode and a cached
 * picture, so the order of setMode, clearCache and draw matters within a test.
 */
#include <gtest/gtest.h>

#include "menu-bar/cover/DodiRerCoverFill.h"
#include "menu-bar/cover/DodiRerCoverTables.h"
#include "menu-bar/cover/WallpaperStore.h"
#include "platform/Base64.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Screen.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace {

using platform::Bytes;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

// The store holds property lists inside property lists: a choice's configuration is a data blob
// that is itself an encoded list, so the reader has to decode twice.
Bytes encoded(const Value& value) {
  const auto text = platform::PropertyList::write(value, platform::PropertyList::Format::binary);
  EXPECT_TRUE(text.has_value());
  return Bytes(text->begin(), text->end());
}

// A display's "individual" entry holding one choice.
Value individual(const std::string& provider, const ValueDictionary& configuration, ValueDictionary options = {}) {
  ValueDictionary content{
      {"Choices", ValueArray{ValueDictionary{{"Provider", provider}, {"Configuration", encoded(configuration)}}}},
      {"Shuffle", "$null"},
  };
  // The key is left out when there are no options, as for a plain colour, so the fill also meets
  // entries without it.
  if (!options.empty()) content["EncodedOptionValues"] = encoded(options);
  return ValueDictionary{{"Type", "individual"}, {"Desktop", ValueDictionary{{"Content", content}}}};
}

// The colour's name is a dictionary key with an empty dictionary as its value, so the reader has
// to take the key and not a string value.
Value colourEntry(const std::string& name) {
  return individual("com.apple.wallpaper.choice.color",
                    {{"type", "systemColor"}, {"systemColor", ValueDictionary{{name, ValueDictionary{}}}}});
}

// An image with its placement and a Display P3 fill colour.
Value imageEntry(const std::string& url, const std::string& placement, ValueArray fill) {
  // The colour space is an encoded list of its own, holding just the name, next to plain number
  // components.
  ValueDictionary color{{"components", fill}, {"colorSpace", encoded(Value("kCGColorSpaceDisplayP3"))}};
  ValueDictionary values{
      {"placement", ValueDictionary{{"picker", ValueDictionary{{"_0", ValueDictionary{{"id", placement}}}}}}},
      {"color", ValueDictionary{{"color", ValueDictionary{{"_0", ValueDictionary{{"color", color}}}}}}},
  };
  return individual("com.apple.wallpaper.choice.image",
                    {{"type", "imageFile"}, {"url", ValueDictionary{{"relative", url}}}}, {{"values", values}});
}

// The static set is decoded on the first call and shared by later ones. The chunks are joined in
// order first, since they form one Base64 text.
const DodiRerStripTable& builtInTable(BarMode mode) {
  static const DodiRerStripTable::Set set = [] {
    std::string text;
    for (std::string_view chunk : DodiRerCoverTables::packedBase64Chunks) text += chunk;
    return *DodiRerStripTable::decode(*platform::base64Decode(text));
  }();
  return set.at(mode);
}

// The bar over an sRGB byte colour at a pixel row, as the picture must hold it.
platform::Pixel expectedBar(BarMode mode, int row, int r, int g, int b) {
  // The lookup takes channels from 0 to 1 and returns them on the 0 to 255 scale, so only its
  // result is rounded and clamped to a byte.
  const auto bar = *builtInTable(mode).lookup(row, {r / 255.0f, g / 255.0f, b / 255.0f});
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); };
  // Pixel stores blue, green, red, alpha while the table gives red first, hence the reversed
  // indexes.
  return platform::Pixel{byte(bar[2]), byte(bar[1]), byte(bar[0]), 255};
}

// Turns either outcome into one line of text, so a table of cases can mix expected pictures and
// expected gaps and a failure prints the reason.
std::string describe(const DodiRerCoverFill::Outcome& outcome) {
  if (const auto* picture = outcome.asPicture()) {
    return "picture " + std::to_string((*picture)->width()) + "x" + std::to_string((*picture)->height());
  }
  return "gap " + coverFillGapText(*outcome.asGap());
}

class CoverFillTest : public testsupport::WorldTest {
 protected:
  // The base class sets up the simulated system first, because the list of screens is read from
  // it.
  void SetUp() override {
    WorldTest::SetUp();
    screen = platform::Screens::all().front();  // 1440 x 900 at 2x
    // The simulated system writes a store of its own; each case starts from none.
    (void)platform::Files::remove(DodiRerCoverFill::storePath());
  }

  // Files the entry under this screen's uuid and gives no system default. A failed ASSERT in here
  // returns only from this helper; the test itself goes on.
  void writeStore(const Value& entry) {
    const ValueDictionary root{{"Displays", ValueDictionary{{screen.uuid, entry}}}};
    const auto text = platform::PropertyList::write(root, platform::PropertyList::Format::binary);
    ASSERT_TRUE(text.has_value());
    const std::string& path = DodiRerCoverFill::storePath();
    ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(path), 0755).has_value());
    ASSERT_TRUE(platform::Files::writeAtomically(path, *text, 0644).has_value());
  }

  // Sets a whole-second time, so tests choose the file's age themselves and do not depend on how
  // fast two writes follow each other.
  void setStoreTime(long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, DodiRerCoverFill::storePath().c_str(), times, 0), 0);
  }

  DodiRerCoverFill::Outcome draw(CoverRegion region) { return fill.image(region, screen); }

  platform::Screen screen;
  DodiRerCoverFill fill;
};

// Sizes follow from points times 2: 330 pt by 32.5 pt gives 660 x 65 pixels, and 33 pt gives the
// 66 rows that are one too many. The screen's edges are inclusive, so 1440 passes and 1440.5 does
// not.
TEST_F(CoverFillTest, BandHeightAndStretchEdgesAgainstTheScreen) {
  writeStore(colourEntry("teal"));
  // NaN makes every ordering comparison false, so a check written as "too small or too large"
  // would let it through. The two NaN cases guard against that.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string outside = "gap " + coverFillGapText(CoverFillGap::noWallpaperSource("region outside the display"));
  const struct {
    const char* what;
    CoverRegion region;
    std::string expected;
  } cases[] = {
      {"65 rows, the last the tables hold", {820, 1150, 32.5}, "picture 660x65"},
      {"66 rows", {820, 1150, 33}, "gap " + coverFillGapText(CoverFillGap::barHeightNotMeasured(33))},
      {"10,000 rows", {820, 1150, 5000}, "gap " + coverFillGapText(CoverFillGap::barHeightNotMeasured(5000))},
      {"one point past the left edge", {-1, 300, 29}, outside},
      {"touching the right edge", {1140, 1440, 29}, "picture 600x58"},
      {"half a point past the right edge", {1140, 1440.5, 29}, outside},
      {"no width", {500, 500, 29}, outside},
      {"a height that is no number", {500, 600, nan}, outside},
      {"an edge that is no number", {nan, 600, 29}, outside},
      {"an edge too far to count", {-1e300, 600, 29}, outside},
      {"a band no bitmap holds",
       {500, 600, 1e300},
       "gap " + coverFillGapText(CoverFillGap::noWallpaperSource("context"))},
      {"no band", {500, 600, 0.2}, "gap " + coverFillGapText(CoverFillGap::noWallpaperSource("empty band"))},
  };
  // The band of 0.2 pt is only 0.4 pixel, which leaves no row to draw. It must end as a gap and
  // not as a picture of height 0.
  for (const auto& c : cases) EXPECT_EQ(describe(draw(c.region)), c.expected) << c.what;
}

TEST_F(CoverFillTest, ScreensWithoutUsablePixelsOrIdentity) {
  writeStore(colourEntry("teal"));
  const auto gapText = [](const char* what) {
    return "gap " + coverFillGapText(CoverFillGap::noWallpaperSource(what));
  };
  // A region that is valid on the unchanged screen, so a gap can only come from the screen's own
  // fields.
  const CoverRegion region{100, 200, 29};
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(platform::Screen&);
    std::string expected;
  };
  const Case cases[] = {
      {"no display number", [](platform::Screen& s) { s.number.reset(); }, gapText("display id")},
      {"an unknown display", [](platform::Screen& s) { s.number = 77; }, gapText("display id")},
      {"a width that is no number",
       [](platform::Screen& s) { s.frame.size.width = std::numeric_limits<double>::infinity(); }, gapText("context")},
      {"no height", [](platform::Screen& s) { s.frame.size.height = 0; }, gapText("context")},
      {"a scale that is no number",
       [](platform::Screen& s) { s.backingScaleFactor = std::numeric_limits<double>::quiet_NaN(); },
       gapText("context")},
  };
  for (const auto& c : cases) {
    // Works on a copy, so one case's damage does not carry over to the next.
    platform::Screen changed = screen;
    c.change(changed);
    EXPECT_EQ(describe(fill.image(region, changed)), c.expected) << c.what;
  }
}

TEST_F(CoverFillTest, SolidColourRowsFollowTheTableRowByRow) {
  writeStore(colourEntry("plum"));  // 205, 75, 147
  // The store and the region stay the same for both modes, so the second pass also shows that a
  // new mode is not answered with the first mode's picture.
  for (BarMode mode : {BarMode::dark, BarMode::light}) {
    fill.setMode(mode);
    // 980 - 700.25 is 279.75 pt, or 559.5 pixels. The picture must have 560 whole columns.
    const auto outcome = draw({700.25, 980, 29});
    ASSERT_TRUE(outcome.asPicture()) << describe(outcome);
    const platform::Image& picture = **outcome.asPicture();
    EXPECT_EQ(picture.width(), 560);
    EXPECT_EQ(picture.height(), 58);
    EXPECT_EQ(picture.scale(), 2);
    EXPECT_EQ(picture.colorSpace(), platform::ColorSpace::displayP3);
    for (int y = 0; y < picture.height(); ++y) {
      const platform::Pixel expected = expectedBar(mode, y, 205, 75, 147);
      // A solid colour has to give one value across a whole row. The fatal assertion stops at the
      // first wrong pixel, where a plain EXPECT could print thousands of lines.
      for (int x = 0; x < picture.width(); ++x) {
        ASSERT_EQ(picture.pixel(x, y), expected) << "row " << y << " column " << x;
      }
    }
  }
  EXPECT_EQ(fill.lastDescription(), "Displays/" + screen.uuid + " (individual) systemColor plum");
}

TEST_F(CoverFillTest, SamePictureUntilSomethingThatShapesItChanges) {
  writeStore(colourEntry("teal"));
  setStoreTime(1'700'000'000);
  const CoverRegion region{820, 1150, 29};
  const auto first = draw(region);
  ASSERT_TRUE(first.asPicture());
  const std::string stamp = fill.storeStamp();
  EXPECT_EQ(stamp.size(), 64u) << stamp;

  // Compares the picture pointers and not the pixels, so equality means that the very same image
  // came back from the cache.
  EXPECT_EQ(*draw(region).asPicture(), *first.asPicture()) << "nothing changed";

  // Same content with a time 100 seconds later: the stamp must follow what the store says and not
  // when it was written, or each rewrite would force a redraw.
  writeStore(colourEntry("teal"));
  setStoreTime(1'700'000'100);
  EXPECT_EQ(fill.storeStamp(), stamp) << "rewritten with the same content";
  EXPECT_EQ(*draw(region).asPicture(), *first.asPicture());

  fill.setMode(BarMode::light);
  const auto light = draw(region);
  ASSERT_TRUE(light.asPicture());
  EXPECT_NE(*light.asPicture(), *first.asPicture()) << "appearance switched";
  // The light picture must have taken its place in the cache, so asking again returns the same
  // object.
  EXPECT_EQ(*draw(region).asPicture(), *light.asPicture());

  fill.clearCache();
  // The new picture shows the same colours but is another object. The outcome in light still holds
  // the old one, so the two cannot share an address.
  EXPECT_NE(*draw(region).asPicture(), *light.asPicture()) << "cache cleared";

  writeStore(colourEntry("plum"));
  setStoreTime(1'700'000'200);
  EXPECT_NE(fill.storeStamp(), stamp) << "another wallpaper";
  // No clearCache before this draw: the changed store alone must be enough to retire the cached
  // picture. The mode is still light from above.
  const auto plum = draw(region);
  ASSERT_TRUE(plum.asPicture());
  EXPECT_EQ((*plum.asPicture())->pixel(0, 0), expectedBar(BarMode::light, 0, 205, 75, 147));
}

TEST_F(CoverFillTest, MissingOrBrokenStore) {
  const auto unreadable = "gap " + coverFillGapText(CoverFillGap::noWallpaperSource("store unreadable"));
  // With no file at all the stamp is made of zeros, so a store that appears later gives a
  // different one.
  EXPECT_EQ(fill.storeStamp(), "0.0/0");
  EXPECT_EQ(describe(draw({820, 1150, 29})), unreadable);
  EXPECT_FALSE(DodiRerCoverFill::wallpaperChoice(1).has_value());

  // The text is 10 bytes long and the time is set by hand, which is where the "1700000000.0/10"
  // below comes from.
  writeFile("Library/Application Support/com.apple.wallpaper/Store/Index.plist", "not a list");
  setStoreTime(1'700'000'000);
  EXPECT_EQ(fill.storeStamp(), "1700000000.0/10") << "the file stamp stands in for a signature";
  EXPECT_EQ(describe(draw({820, 1150, 29})), unreadable);
}

TEST_F(CoverFillTest, DisplayOptionsComeBeforeTheCache) {
  writeStore(colourEntry("teal"));
  // This first draw fills the cache. The two draws after it ask for the same region and must still
  // report the display option, not return the cached picture.
  ASSERT_TRUE(draw({820, 1150, 29}).asPicture());
  driver.setIncreaseContrast(true);
  EXPECT_EQ(describe(draw({820, 1150, 29})), "gap " + coverFillGapText(CoverFillGap::increasedContrast()));
  // Contrast is still on from the step above, so this also shows that reduced transparency is
  // reported first.
  driver.setReduceTransparency(true);
  EXPECT_EQ(describe(draw({820, 1150, 29})), "gap " + coverFillGapText(CoverFillGap::reducedTransparency()));
}

TEST_F(CoverFillTest, CentredPictureShowsTheFillColourAroundIt) {
  // A small screen (200 x 80 pixels), so that a 50 x 40 picture centred on it reaches into the
  // band: pixel columns 75 to 124, pixel rows 20 to 59.
  screen.frame = platform::Rect::make(0, 0, 100, 40);
  auto red = platform::Image::make(50, 40);
  // Blue, green, red, alpha: this is opaque red.
  red->fill(platform::Pixel{0, 0, 255, 255});
  const std::string png = platform::Paths::join(home(), "Pictures/red-dot.png");
  ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(png), 0755).has_value());
  ASSERT_TRUE(platform::PngCodec::write(*red, png, 0644).has_value());
  // The components 0, 1, 0, 1 are a pure green in Display P3. The picture is in that space too, so
  // they arrive unconverted as 0, 255, 0.
  writeStore(imageEntry("file://" + png, "Centered", ValueArray{0.0, 1.0, 0.0, 1.0}));

  // From 10 pt on: band columns 20 to 199, the top 40 rows.
  const auto outcome = draw({10, 100, 20});
  ASSERT_TRUE(outcome.asPicture()) << describe(outcome);
  const platform::Image& picture = **outcome.asPicture();
  EXPECT_EQ(fill.lastDescription(), "Displays/" + screen.uuid + " (individual) red-dot.png placement Centered");
  const auto green = [](int y) { return expectedBar(BarMode::dark, y, 0, 255, 0); };
  // The file has no profile: its sRGB red is drawn into the Display P3 picture as 234, 51, 35.
  const auto dot = [](int y) { return expectedBar(BarMode::dark, y, 234, 51, 35); };
  // The band starts at screen column 20, so the dot's columns 75 to 124 become 55 to 104 here, and
  // its first row is 20. The samples sit on both sides of these borders, where an error of one
  // pixel shows.
  const struct {
    int x, y;
    platform::Pixel expected;
  } samples[] = {
      {55, 0, green(0)},   {55, 19, green(19)},  {55, 20, dot(20)},  {104, 39, dot(39)},
      {54, 39, green(39)}, {105, 39, green(39)}, {0, 30, green(30)}, {179, 30, green(30)},
  };
  for (const auto& s : samples) EXPECT_EQ(picture.pixel(s.x, s.y), s.expected) << s.x << ", " << s.y;

  // The same file name with a new picture in it: a fresh request draws the new one.
  red->fill(platform::Pixel{255, 0, 0, 255});
  // The store still names the same path, so clearCache is called to make the next draw read the
  // file anew.
  ASSERT_TRUE(platform::PngCodec::write(*red, png, 0644).has_value());
  fill.clearCache();
  const auto blue = draw({10, 100, 20});
  ASSERT_TRUE(blue.asPicture()) << describe(blue);
  // The sRGB blue becomes 0, 0, 245 in Display P3. Column 55, row 20 is the dot's top left corner
  // in the band.
  EXPECT_EQ((*blue.asPicture())->pixel(55, 20), expectedBar(BarMode::dark, 20, 0, 0, 245));
}

TEST_F(CoverFillTest, WallpaperImagesItCannotOrMustNotRead) {
  const std::string folder = platform::Paths::join(home(), "Pictures");
  const std::string text = writeFile("Pictures/notes.png", "not a picture");
  const auto notReadable = "gap " + coverFillGapText(CoverFillGap::noWallpaperSource("image not readable"));
  const auto unreadable = "gap " + coverFillGapText(CoverFillGap::noWallpaperSource("image file unreadable"));
  // Two kinds of failure are kept apart: a URL that gives no absolute local path, and a path whose
  // content cannot be used. The last group holds a missing file, a folder, text with a .png name,
  // and a device that never ends, so reading it to the end would never return.
  const struct {
    std::string url;
    std::string expected;
  } cases[] = {
      {"https://example.com/wallpaper.png", notReadable},
      {"file:relative/wallpaper.png", notReadable},
      {"file://" + folder + "/missing.png", unreadable},
      {"file://" + folder, unreadable},
      {"file://" + text, unreadable},
      {"file:///dev/zero", unreadable},
  };
  for (const auto& c : cases) {
    writeStore(imageEntry(c.url, "Crop", ValueArray{0.0, 0.0, 0.0, 1.0}));
    // Drops what an earlier case may have left, so the result belongs to this URL.
    fill.clearCache();
    EXPECT_EQ(describe(draw({820, 1150, 29})), c.expected) << c.url;
  }
}

TEST_F(CoverFillTest, PictureDecodingStopsAtThePixelCapBeforeAllocating) {
  const auto png = platform::PngCodec::encode(*platform::Image::make(50, 40));
  ASSERT_TRUE(png.has_value());
  // The image has 2000 pixels. A limit of 1999 refuses it and 2000 accepts it, so the cap itself
  // is still allowed.
  EXPECT_FALSE(platform::PngCodec::decode(*png, 1, 50 * 40 - 1).has_value());
  EXPECT_TRUE(platform::PngCodec::decode(*png, 1, 50 * 40).has_value());
}

TEST_F(CoverFillTest, ChoiceOfADisplayOrTheSystemDefault) {
  const Value teal = colourEntry("teal");
  const Value black = colourEntry("black");
  // A new display makes the simulated system rewrite its store, so it comes first.
  const std::uint32_t other = driver.addDisplay(platform::Rect::make(1440, 0, 1920, 1080));
  // Only the first display has an entry of its own, so the second one can get its choice only from
  // SystemDefault.
  const ValueDictionary root{{"Displays", ValueDictionary{{screen.uuid, teal}}}, {"SystemDefault", black}};
  // Written as XML, where writeStore uses the binary format, so the reader has to accept both.
  writeFile("Library/Application Support/com.apple.wallpaper/Store/Index.plist",
            *platform::PropertyList::write(root, platform::PropertyList::Format::xml));
  // Takes the expected choices from the entry just built, along the same keys, so the test
  // compares whole lists without spelling them out.
  const auto choicesOf = [](const Value& entry) { return wallpaperDig(entry, {"Desktop", "Content", "Choices"}); };
  EXPECT_EQ(DodiRerCoverFill::wallpaperChoice(*screen.number), choicesOf(teal));
  EXPECT_EQ(DodiRerCoverFill::wallpaperChoice(other), choicesOf(black));
  EXPECT_EQ(DodiRerCoverFill::wallpaperChoice(999), choicesOf(black)) << "an unknown display";
}

}  // namespace
