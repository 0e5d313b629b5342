/*
 * Checks how an app row shortens its title, first by calling truncate with a table of widths, then
 * through a cell whose frame sets the room. Limits are measured from the expected text itself, so
 * no glyph width is written into the tests.
 */
#include "app/AppsPanelRowCell.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

namespace {

const platform::Font kTruncatedTitleFont{13, platform::FontWeight::regular};

double truncatedTitleWidth(const std::string& text) { return platform::TextLayout::width(text, kTruncatedTitleFont); }

TEST(AppsPanelRowCellTruncateTest, CutsWholeCharactersFromTheEndKeepingSpacesBeforeTheEllipsis) {
  struct Case {
    const char* what;
    std::string text;
    double maxWidth;
    std::string expected;
  };
  // Room of 0.5 still yields the ellipsis, though that is wider than the room, while zero or
  // negative room yields an empty string.
  const Case cases[] = {
      {"no room gives nothing", "Safari", 0, ""},
      {"negative room gives nothing", "Safari", -4, ""},
      {"a text that fits is kept", "Safari", truncatedTitleWidth("Safari"), "Safari"},
      {"spaces before the cut stay", "ab  cdef", truncatedTitleWidth("ab  \u2026"), "ab  \u2026"},
      {"as many characters as fit", "abcdefghij", truncatedTitleWidth("abcde\u2026") + 0.01, "abcde\u2026"},
      {"accents stay with their letters", "e\u0301e\u0301e\u0301e\u0301", truncatedTitleWidth("e\u0301\u2026"), "e\u0301\u2026"},
      {"nothing fits beside the ellipsis", "Safari", 0.5, "\u2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppsPanelRowCell::truncate(c.text, kTruncatedTitleFont, c.maxWidth), c.expected) << c.what;
  }
}

TEST(AppsPanelRowCellTruncateTest, ARowTooNarrowForAnyTitleShowsNoEllipsis) {
  AppsPanelRowCell cell;
  cell.title = "Calendar";
  cell.setFrame(platform::Rect::make(0, 0, 50, 24));  // 50 − 12 − 6 leaves less than the 38 the title starts at
  // 32 − 38 = −6, so the room is negative, which the table above pairs with an empty string.
  EXPECT_EQ(cell.shownTitle(), "");
  cell.setFrame(platform::Rect::make(0, 0, 38 + 12 + 6 + truncatedTitleWidth("Cal \u2026") + 0.01, 24));
  cell.title = "Cal endar";
  EXPECT_EQ(cell.shownTitle(), "Cal \u2026");
}

}  // namespace
