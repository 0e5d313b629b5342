/*
 * Checks the logic behind the panel without opening one: the Paste As submenu and the parser of
 * its payloads, the merging of texts, preview and row geometry, row text with its truncation, and
 * the thumbnail cache. Entries are built in place and handed straight to the helpers, mostly
 * through tables of cases. The Paste As tests also write the list of enabled transforms to the
 * shared defaults, which has to happen before the menu item under test is built.
 */
#include "app/UnicodeText.h"
#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardMerge.h"
#include "clipboard/ClipboardPasteAsMenu.h"
#include "clipboard/ClipboardPreviewLayout.h"
#include "clipboard/ClipboardThumbCache.h"
#include "platform/Defaults.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace L = ClipboardPreviewLayout;
using platform::Rect;
using platform::Size;

class ClipboardPanelLogicTest : public testsupport::WorldTest {
 protected:
  // Leaves the kind at its default, which the tests here rely on being text. Tests of pictures and
  // files set the kind afterwards.
  static ClipboardEntry textEntry(std::string text) {
    ClipboardEntry entry;
    entry.id = platform::Uuid::random();
    entry.text = std::move(text);
    return entry;
  }
};

TEST_F(ClipboardPanelLogicTest, PasteAsListsEnabledTransformsWithSeparatorsOnlyBetweenFamilies) {
  const ClipboardEntry entry = textEntry("Hello");
  auto item = ClipboardPasteAsMenu::item(entry, {});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->title(), "Paste As");
  const platform::Menu& submenu = *item->submenu();
  int commands = 0;
  int separators = 0;
  for (std::size_t i = 0; i < submenu.numberOfItems(); ++i) {
    const platform::MenuItem& each = *submenu.item(i);
    if (each.isSeparatorItem()) {
      ++separators;
      // Never first, last or doubled.
      ASSERT_GT(i, 0u);
      // Has to hold before the next line reads item i + 1; a failed ASSERT leaves the test before
      // that read.
      ASSERT_LT(i + 1, submenu.numberOfItems());
      EXPECT_FALSE(submenu.item(i + 1)->isSeparatorItem());
      continue;
    }
    ++commands;
    // The represented object carries the choice as "uuid|transform". Reading it back with parse
    // checks that the menu and the parser agree on that form.
    const auto choice = ClipboardPasteAsMenu::parse(each.representedObject());
    ASSERT_TRUE(choice) << each.title();
    EXPECT_EQ(choice->id, entry.id);
    EXPECT_EQ(each.title(), label(choice->transform));
  }
  // Eight separators, none at an edge and none doubled, split the 29 commands into nine families.
  // Another transform raises the first count, and the second only if it opens a family of its own.
  EXPECT_EQ(commands, 29);
  EXPECT_EQ(separators, 8);
  // The cast throws unless the payload is exactly a std::string, so this fixes the stored type as
  // well as the text.
  EXPECT_EQ(std::any_cast<std::string>(submenu.item(0)->representedObject()), entry.id.uuidString() + "|trim");

  // Two transforms of one family: no separator.
  platform::Defaults::standard().set("settings.clipboardEnabledTransforms",
                                     platform::Value(platform::ValueArray{platform::Value("lower"), platform::Value("upper")}));
  // The item is built again so that the new setting can take effect. The count below takes in
  // separators too, so 2 means the two commands and nothing between them.
  item = ClipboardPasteAsMenu::item(entry, {});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->submenu()->numberOfItems(), 2u);
}

TEST_F(ClipboardPanelLogicTest, PasteAsIsAbsentForPicturesFilesAndWhenEveryTransformIsOff) {
  ClipboardEntry picture = textEntry("");
  picture.kind = ClipboardKind::image;
  ClipboardEntry files = textEntry("");
  files.kind = ClipboardKind::files;
  EXPECT_FALSE(ClipboardPasteAsMenu::item(picture, {}));
  EXPECT_FALSE(ClipboardPasteAsMenu::item(files, {}));
  // An empty list is not the same as no setting: without one every transform is offered, while
  // with an empty one there is no item at all, not even one with an empty submenu.
  platform::Defaults::standard().set("settings.clipboardEnabledTransforms", platform::Value(platform::ValueArray{}));
  EXPECT_FALSE(ClipboardPasteAsMenu::item(textEntry("text"), {}));
}

TEST_F(ClipboardPanelLogicTest, ParseTakesExactlyAUuidAndAKnownTransform) {
  const std::string id = platform::Uuid::random().uuidString();
  struct Case {
    const char* name;
    std::any object;
    bool parses;
  };
  // Splitting at the bars must leave exactly two non-empty parts, a valid uuid and a known
  // transform: "id|upper|more" leaves three and "id|" only one. A payload of another type, such as
  // 42 or an empty std::any, gives no choice and must not throw.
  const Case cases[] = {
      {"well formed", std::string(id + "|upper"), true},
      {"two bars", std::string(id + "|upper|more"), false},
      {"a number", 42, false},
      {"unknown transform", std::string(id + "|shout"), false},
      {"malformed uuid", std::string("not-a-uuid|upper"), false},
      {"empty first part", std::string("|upper"), false},
      // Empty parts are left out before the split counts: a leading bar separates nothing.
      {"leading bar", std::string("|" + id + "|upper"), true},
      {"empty second part", std::string(id + "|"), false},
      {"no bar", std::string(id), false},
      {"nothing", std::any(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipboardPasteAsMenu::parse(c.object).has_value(), c.parses) << c.name;
  // The table only tells whether parsing succeeds; this checks that the right transform comes out.
  EXPECT_EQ(ClipboardPasteAsMenu::parse(std::string(id + "|base64Encode"))->transform, ClipboardTransform::base64Encode);
}

TEST_F(ClipboardPanelLogicTest, MergedTextDropsEdgeLineBreaksAndBlankTexts) {
  struct Case {
    std::vector<std::string> texts;
    std::string merged;
  };
  // In the first case "a\n" is cut to "a", the blank text is dropped whole, and the separator
  // joins what is left into "a\nb". Dropping blanks before joining keeps separators from doubling.
  // Line breaks inside a text stay.
  const Case cases[] = {
      {{"a\n", "   ", "b"}, "a\nb"},
      {{}, ""},
      {{"  ", "\n\n", "\t"}, ""},
      {{"\r\n x \n", "y "}, " x \ny "},  // edge spaces stay, edge line breaks go
      {{"one\ntwo", "three"}, "one\ntwo\nthree"},
      // Every kind of line break goes from the edges, not only line feeds and returns.
      {{"a\u2028", "\u0085b\f", "\v\u2029c"}, "a\nb\nc"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipboardMerge::mergedText(c.texts, "\n"), c.merged);
}

TEST_F(ClipboardPanelLogicTest, KeepZoneBridgeIsTheGapOverTheSharedHeight) {
  struct Case {
    const char* name;
    Rect a;
    Rect b;
    std::optional<Rect> bridge;
  };
  // The bridge runs from the right edge of the left rectangle to the left edge of the other,
  // whichever argument comes first. In the first case x goes from 200 to 220 and the shared height
  // from 100 to 350, which gives 20 × 250. Without both a real gap and a real shared height there
  // is none: "one above the other" shares only the line y = 100.
  const Case cases[] = {
      {"popover left of table", Rect::make(0, 100, 200, 300), Rect::make(220, 50, 360, 300), Rect::make(200, 100, 20, 250)},
      {"table left of popover", Rect::make(400, 0, 100, 100), Rect::make(0, 50, 300, 100), Rect::make(300, 50, 100, 50)},
      {"touching", Rect::make(0, 0, 100, 100), Rect::make(100, 0, 100, 100), std::nullopt},
      {"overlapping", Rect::make(0, 0, 100, 100), Rect::make(50, 0, 100, 100), std::nullopt},
      {"one above the other", Rect::make(0, 0, 100, 100), Rect::make(200, 100, 100, 100), std::nullopt},
      {"empty", Rect::make(0, 0, 0, 100), Rect::make(200, 0, 100, 100), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(previewKeepZoneBridge(c.a, c.b), c.bridge) << c.name;
}

TEST_F(ClipboardPanelLogicTest, RowAndPreviewGeometry) {
  // The row's image: 22 high, proportional, capped at 34.
  EXPECT_DOUBLE_EQ(L::rowImageWidth(Size{44, 22}), 34);
  // The width is 22 × width / height, so 11 × 22 gives 11, and 3 × 0.5 would give 132 but stops at
  // the cap. Unlike previews, small pictures do grow: 1 × 1 becomes 22 wide.
  EXPECT_DOUBLE_EQ(L::rowImageWidth(Size{11, 22}), 11);
  EXPECT_DOUBLE_EQ(L::rowImageWidth(Size{32, 32}), 22);
  EXPECT_DOUBLE_EQ(L::rowImageWidth(Size{1, 1}), 22);
  EXPECT_DOUBLE_EQ(L::rowImageWidth(Size{3, 0.5}), 34);
  EXPECT_DOUBLE_EQ(L::textStart(true), 68);
  EXPECT_DOUBLE_EQ(L::textStart(false), 28);
  // Pictures fit 320 × 340 and are never enlarged.
  EXPECT_EQ(L::scaledToFit(Size{160, 100}, L::kPictureBound), (Size{160, 100}));
  EXPECT_EQ(L::scaledToFit(Size{640, 680}, L::kPictureBound), (Size{320, 340}));
  // The scale is 320 / 1000 = 0.32, so the height would be 3.2 and comes out as the whole number
  // 3.
  EXPECT_EQ(L::scaledToFit(Size{1000, 10}, L::kPictureBound), (Size{320, 3}));
  // A zero width has to come back as it is, with no infinite or undefined size from dividing by
  // it.
  EXPECT_EQ(L::scaledToFit(Size{0, 10}, L::kPictureBound), (Size{0, 10}));
  ClipboardEntry picture;
  picture.kind = ClipboardKind::image;
  // The preview adds 16 to the picture's width and 38 to its height: 160 × 100 gives 176 × 138.
  // When the size is unknown, 256 × 218 leaves room for a picture of 240 × 180.
  EXPECT_EQ(L::previewSize(picture, Size{160, 100}), (Size{176, 138}));
  EXPECT_EQ(L::previewSize(picture, std::nullopt), (Size{256, 218}));
  // File lists: 18 points a path plus 24, within 80 … 300.
  EXPECT_DOUBLE_EQ(L::filesPreviewHeight(1), 80);
  // 15 paths take 15 × 18 + 24 = 294, just under the upper bound; 16 would take 312 and are held
  // at 300. A single path needs 42 and is raised to 80.
  EXPECT_DOUBLE_EQ(L::filesPreviewHeight(15), 294);
  EXPECT_DOUBLE_EQ(L::filesPreviewHeight(16), 300);
  EXPECT_DOUBLE_EQ(L::filesPreviewHeight(40), 300);
}

TEST_F(ClipboardPanelLogicTest, RowTextAndTruncation) {
  EXPECT_EQ(L::rowText(textEntry(" \tone\ntwo\tthree  ")), "one two three");
  EXPECT_EQ(L::rowText(textEntry("    ")), "");
  // Every space separator goes from the ends, but no line break other than the line feed.
  EXPECT_EQ(L::rowText(textEntry("\u00A0\u3000one\u2003")), "one");
  EXPECT_EQ(L::rowText(textEntry("\fone\r\n")), "\fone\r");
  const std::string long91(91, 'x');
  // The ellipsis comes on top of the 90 characters, so a cut row has 91, while a text of exactly
  // 90 stays whole.
  EXPECT_EQ(L::rowText(textEntry(long91)), std::string(90, 'x') + "\u2026");
  EXPECT_EQ(L::rowText(textEntry(std::string(90, 'x'))), std::string(90, 'x'));
  EXPECT_EQ(L::rowText(textEntry(std::string(10000, 'y'))), std::string(90, 'y') + "\u2026");
  // Characters, not bytes: accented letters written as two scalars count once.
  std::string accented;
  for (int i = 0; i < 300; ++i) accented += "e\u0301";
  // Each accented letter is one byte for the "e" and two for the accent, so 90 characters are 270
  // bytes. A cut counted in bytes or scalars would fall much earlier.
  EXPECT_EQ(L::rowText(textEntry(accented)), accented.substr(0, 90 * 3) + "\u2026");
  EXPECT_EQ(L::rowText(textEntry(accented.substr(0, 90 * 3))), accented.substr(0, 90 * 3));
  ClipboardEntry picture;
  picture.kind = ClipboardKind::image;
  // Without a pixel size the dot goes too, so the row does not end in a dangling separator.
  EXPECT_EQ(L::rowText(picture), "Image");
  picture.imagePixelSize = "640\u00D7480";
  EXPECT_EQ(L::rowText(picture), "Image \u00B7 640\u00D7480");
  ClipboardEntry files;
  files.kind = ClipboardKind::files;
  files.paths = {"/a/one.txt", "/a/two.txt", "/a/three.txt"};
  EXPECT_EQ(L::rowText(files), "3 files");

  // One unit a character: graphemes go whole ("e" with a combining accent is one).
  const auto width = [](const std::string& text) { return static_cast<double>(UnicodeText::characterCount(text)); };
  struct Case {
    std::string text;
    double room;
    std::string shown;
  };
  // The ellipsis has to fit in the room: with 4 units, three letters and the ellipsis are shown.
  // Room of 0 gives nothing, but any room above it gives at least the ellipsis, even 0.5, which is
  // narrower than the ellipsis itself.
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdef", 4, "abc\u2026"},
      {"abcdef", 0, ""},
      {"abcdef", 0.5, "\u2026"},
      {"ae\u0301bcd", 3, "ae\u0301\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(L::truncate(c.text, c.room, width), c.shown) << c.text << " in " << c.room;
}

TEST_F(ClipboardPanelLogicTest, ThumbCacheKeepsPicturesWithinItsBudgetAndIconsAlways) {
  // Room for two 32 × 32 pictures (4 KiB each).
  ClipboardThumbCache cache(2 * 32 * 32 * 4);
  const auto picture = [] { return platform::Image::make(32, 32); };
  cache.insert("app:com.example.one", picture());
  cache.insert("a.png", picture());
  // The two pictures now fill the budget of 8192 bytes exactly. The icon under the "app:" key does
  // not count towards it.
  cache.insert("b.png", picture());
  ASSERT_TRUE(cache.find("a.png"));  // a is now the most recent
  // Another 4096 bytes need one picture to go, and it is the one unused for longest. Without the
  // lookup above that would have been a.png, not b.png.
  cache.insert("c.png", picture());
  EXPECT_TRUE(cache.find("a.png"));
  EXPECT_FALSE(cache.find("b.png"));
  EXPECT_TRUE(cache.find("c.png"));
  EXPECT_TRUE(cache.find("app:com.example.one"));
  EXPECT_EQ(cache.pictureBytes(), 2 * 32 * 32 * 4);
  // Too large alone: not kept, nothing else lost.
  cache.insert("huge.png", platform::Image::make(64, 64));
  EXPECT_FALSE(cache.find("huge.png"));
  // The 64 × 64 picture needs 16384 bytes, twice the whole budget. It must be refused before
  // anything is evicted for it, so a.png, c.png and the icon remain.
  EXPECT_EQ(cache.count(), 3u);
  // Drops the pictures that are not named and takes their bytes off the total. Icons stay without
  // being named.
  cache.retainPictures({"c.png"});
  EXPECT_FALSE(cache.find("a.png"));
  EXPECT_TRUE(cache.find("c.png"));
  EXPECT_TRUE(cache.find("app:com.example.one"));
  EXPECT_EQ(cache.pictureBytes(), 32 * 32 * 4);
}

}  // namespace
