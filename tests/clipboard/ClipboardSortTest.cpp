/*
 * Checks how clipboard entries are ordered, shortened to one line and searched. Ordering is tested
 * on bare sort items and previews on single texts and entries; the display tests then run both
 * together through a store in a temporary home. Those tests compare preview lines instead of
 * entries, so a change to the preview format fails them as well.
 */
#include "clipboard/ClipboardHistoryStore.h"
#include "clipboard/ClipboardSort.h"
#include "clipboard/ClipboardSummaryLogic.h"
#include "tests/clipboard/ClipboardTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace clipboardtest {
namespace {

using ::testing::ElementsAre;
using Item = ClipboardSortItem<std::string>;

TEST(ClipboardOrderTest, SnippetsThenPinsThenHistoryEachByTheMode) {
  // After the id come pinned, snippet, last copy, first copy and number of copies. "old-recopied"
  // has the latest last copy (1300) but the earliest first copy (500), so it leads the history by
  // recency and ends it by first copy. An entry that is both pinned and a snippet stays among the
  // snippets.
  const std::vector<Item> items = {
      {"pinned10", true, false, 1000, 1000, 1},
      {"at11", false, false, 1100, 1100, 3},
      {"at12", false, false, 1200, 1200, 5},
      {"snippet9", false, true, 900, 900, 1},
      {"old-recopied", false, false, 1300, 500, 5},
      {"pinned-snippet", true, true, 800, 800, 1},
  };
  EXPECT_THAT(clipboardOrdered(items, ClipboardSortMode::recency),
              ElementsAre("snippet9", "pinned-snippet", "pinned10", "old-recopied", "at12", "at11"));
  EXPECT_THAT(clipboardOrdered(items, ClipboardSortMode::firstCopy),
              ElementsAre("snippet9", "pinned-snippet", "pinned10", "at12", "at11", "old-recopied"));
  // "old-recopied" and "at12" both have 5 copies. The later last copy, 1300 against 1200, decides,
  // not the input order, in which "at12" comes first.
  EXPECT_THAT(clipboardOrdered(items, ClipboardSortMode::frequency),
              ElementsAre("snippet9", "pinned-snippet", "pinned10", "old-recopied", "at12", "at11"));
  // Ties keep the input order.
  const std::vector<Item> ties = {{"first", false, false, 5, 5, 2}, {"second", false, false, 5, 5, 2}};
  for (const auto mode : allCases<ClipboardSortMode>()) EXPECT_THAT(clipboardOrdered(ties, mode), ElementsAre("first", "second"));
}

TEST(ClipboardSummaryLogicTest, PreviewsAreOneShortLine) {
  struct Case {
    std::string text;
    std::string preview;
  };
  const std::string sixtyFour(64, 'x');
  const std::string accented = "e\u0301";  // one character, two scalars
  std::string accentedRun;
  // 65 characters are one over the limit, though they make 130 scalars and 195 bytes. The expected
  // cut keeps 64 whole pairs, so no letter loses its accent.
  for (int i = 0; i < 65; ++i) accentedRun += accented;
  std::string accentedCut;
  for (int i = 0; i < 64; ++i) accentedCut += accented;
  const auto repeated = [](const std::string& character, int times) {
    std::string run;
    for (int i = 0; i < times; ++i) run += character;
    return run;
  };
  const std::string heavy = "e" + repeated("\u0301", 10);  // one character of 21 bytes
  // At most 64 characters are kept and the ellipsis is added after them, so 64 letters stay as
  // they are and a 65th is replaced by the ellipsis. Tabs and line feeds become spaces, and white
  // space at the ends is gone from the result.
  const Case cases[] = {
      {sixtyFour, sixtyFour},
      {sixtyFour + "y", sixtyFour + "\u2026"},
      {std::string(200, 'z'), std::string(64, 'z') + "\u2026"},
      {"a\tb\nc", "a b c"},
      {"  \t padded \n", "padded"},
      {accentedRun, accentedCut + "\u2026"},
      // A mark after 64 plain letters joins the last one: still 64 characters.
      {sixtyFour + "\u0301", sixtyFour + "\u0301"},
      // Longer than the window looked at first, in two-byte letters (the window's end splitting
      // one) and in heavy characters.
      {"a" + repeated("\u00E9", 400), "a" + repeated("\u00E9", 63) + "\u2026"},
      {repeated(heavy, 65), repeated(heavy, 64) + "\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipboardSummaryLogic::textPreview(c.text), c.preview);

  ClipboardEntry picture;
  picture.kind = ClipboardKind::image;
  EXPECT_EQ(ClipboardSummaryLogic::preview(picture), "Image");
  picture.imagePixelSize = "640×480";
  EXPECT_EQ(ClipboardSummaryLogic::preview(picture), "Image · 640×480");
  const auto summary = ClipboardSummaryLogic::summary(picture, "/pics/A.png");
  EXPECT_EQ(summary.imagePath, "/pics/A.png");
  EXPECT_EQ(summary.sourceBundleID, std::nullopt);
  ClipboardEntry files;
  files.kind = ClipboardKind::files;
  files.paths = {"/a/x.txt", "/b/y.txt"};
  files.sourceBundleID = "com.example.finder";
  const auto filesSummary = ClipboardSummaryLogic::summary(files, std::nullopt);
  EXPECT_EQ(filesSummary.preview, "2 files");
  EXPECT_EQ(filesSummary.firstPath, "/a/x.txt");
  // The entry has a source, but the summary of a file list leaves it out and carries the first
  // path instead.
  EXPECT_EQ(filesSummary.sourceBundleID, std::nullopt);
}

class ClipboardDisplayTest : public ClipboardWorldTest {
 protected:
  // Entries are told apart only by their preview lines, so a test should give its entries texts
  // that preview differently.
  static std::vector<std::string> shown(const std::vector<ClipboardEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(ClipboardSummaryLogic::preview(entry));
    return out;
  }
};

TEST_F(ClipboardDisplayTest, QueriesMatchWithoutCaseOrDiacriticsOverEachKindsText) {
  ClipboardHistoryStore store(1000);
  store.record("un \u00E9t\u00E9 chaud", 1, std::nullopt);
  store.record("Caf\u00E9 noir", 2, std::nullopt);
  // The seeds 1 and 2 make the bytes of the two pictures differ, so the store is given two
  // distinct images of the same real size. The size shown comes from the string, not from the PNG.
  store.recordImage(png(1, 1, 1), "1920×1080", 3, std::nullopt);
  store.recordImage(png(1, 1, 2), "800×600", 4, std::nullopt);
  store.recordFiles({"/Users/me/alpha.txt", "/Users/me/beta.txt"}, 5, std::nullopt);
  store.record("text", 6, std::nullopt);
  (void)store.addSnippet("snippet text", 0);

  struct Case {
    std::optional<std::string> query;
    std::vector<std::string> shown;
  };
  // Pictures are found by the line they show, so "Image · 1" finds 1920×1080 and not 800×600.
  // Files are found by their paths, although their line says only "2 files"; that query holds the
  // end of one path and the start of the next. A query of white space alone lists everything, just
  // as no query does. Results keep the display order, so the snippet comes before the newer
  // "text".
  const Case cases[] = {
      {"\u00C9T\u00C9", {"un \u00E9t\u00E9 chaud"}},
      {"cafe", {"Caf\u00E9 noir"}},
      {"Image \u00B7 1", {"Image · 1920×1080"}},
      {"image", {"Image · 800×600", "Image · 1920×1080"}},
      {"alpha.txt /Users", {"2 files"}},
      {"TEXT", {"snippet text", "text"}},
      {"  \n", {"snippet text", "text", "2 files", "Image · 800×600", "Image · 1920×1080", "Caf\u00E9 noir",
                "un \u00E9t\u00E9 chaud"}},
      {std::nullopt, {"snippet text", "text", "2 files", "Image · 800×600", "Image · 1920×1080", "Caf\u00E9 noir",
                      "un \u00E9t\u00E9 chaud"}},
      {"nowhere", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(store.displayEntries(c.query, ClipboardSortMode::recency)), c.shown) << c.query.value_or("(none)");
  }
}

TEST_F(ClipboardDisplayTest, WithoutAModeTheSettingOrdersAtEveryCall) {
  ClipboardHistoryStore store(1000);
  // Recorded twice, this stays one entry with two copies, first at 1 and last at 2. "once" is
  // newer by both times, so only frequency puts "often" first.
  store.record("often", 1, std::nullopt);
  store.record("often", 2, std::nullopt);
  store.record("once", 3, std::nullopt);
  struct Case {
    std::optional<std::string> setting;
    std::vector<std::string> shown;
  };
  // "alphabetic" is not a known mode and falls back to recency; sorting by letters would put
  // "often" first. It follows "frequency" to show that the previous order is not kept, and the
  // repeated "frequency" shows that the setting is read anew at each call.
  const Case cases[] = {
      {std::nullopt, {"once", "often"}},
      {"frequency", {"often", "once"}},
      {"alphabetic", {"once", "often"}},
      {"firstCopy", {"once", "often"}},
      {"frequency", {"often", "once"}},
  };
  for (const Case& c : cases) {
    // A case without a setting writes nothing, and a written value lasts into the cases after it,
    // so the case without one must stay first.
    if (c.setting) setSetting("settings.clipboardSortMode", *c.setting);
    EXPECT_EQ(shown(store.displayEntries(std::nullopt, std::nullopt)), c.shown) << c.setting.value_or("(none)");
  }
}

}  // namespace
}  // namespace clipboardtest
