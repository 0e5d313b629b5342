#include "notes/NotesText.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

TEST(NotesTextTest, BoundariesFallBetweenCodePointsButNeverInsideCrLf) {
  const std::vector<std::tuple<std::string, std::size_t, bool>> cases = {
      {">\xCC\x81", 1, true},                // a combining mark after ">" is its own text
      {"a\xD8\x80<", 3, true},               // so is "<" after a sign that joins what follows it
      {"e\xCC\x81", 2, false},               // inside the mark's two bytes
      {"\xF0\x9F\x8F\xBD", 2, false},        // inside a four-byte code point
      {"a\x81" "b", 1, true},                // a stray continuation byte stands alone
      {"a\x81" "b", 2, true},
      {"\xE2\x80", 1, true},                 // as does one after a cut-off sequence
      {"\r\n", 1, false},                    // CR LF is one line end
      {"\n\r", 1, true},
      {"ab", 0, true},
      {"ab", 2, true},
  };
  for (const auto& [text, pos, boundary] : cases) {
    EXPECT_EQ(NotesText::isBoundary(text, pos), boundary) << testing::PrintToString(text) << " at " << pos;
  }

  EXPECT_EQ(NotesText::find("<div>\xCC\x81</div>", "</div>"), 7u);
  EXPECT_TRUE(NotesText::startsWith("<div>\xCC\x81", "<div>"));
  EXPECT_TRUE(NotesText::endsWith("\xD8\x80</div>", "</div>"));
  EXPECT_EQ(NotesText::find("a\r\nb", "\n"), NotesText::npos);
  EXPECT_EQ(NotesText::blankAt("\r\n", 0), 0u);
  EXPECT_EQ(NotesText::blankAt("a\r", 1), 1u);
  EXPECT_TRUE(NotesText::isSpaceAt(" \xCC\x81", 0));
}

}  // namespace
