#include "platform/Image.h"
#include "platform/TextLayout.h"
#include "platform/TextView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

std::vector<std::uint8_t> pixels(const std::string& text) {
  TextView view(Rect::make(0, 0, 120, 60));
  view.setString(text);
  const ImageRef image = view.renderToImage(1);
  if (!image) return {};
  return {image->data(), image->data() + image->bytesPerRow() * static_cast<std::size_t>(image->height())};
}

// Mail and files from elsewhere end their lines with CR LF: the CR is part of the break, never a glyph.
TEST(TextLineBreakTest, ATextViewDrawsCarriageReturnLineFeedAsOneLineBreak) {
  const auto plain = pixels("Hi Ann,\nSee you\n");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(pixels("Hi Ann,\r\nSee you\r\n"), plain);
  EXPECT_NE(pixels("Hi Ann,\nSee you.\n"), plain) << "the comparison sees a single character";
}

TEST(TextLineBreakTest, WrappedTextTakesCarriageReturnLineFeedAsOneLineBreak) {
  const Font font = TextLayout::systemFont(13);
  EXPECT_EQ(TextLayout::wrap("Hi Ann,\r\n\r\nSee you\r\n", font, 400),
            (std::vector<std::string>{"Hi Ann,", "", "See you", ""}));
}

}  // namespace
