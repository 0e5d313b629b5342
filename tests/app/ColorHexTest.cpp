/*
 * Checks which text forms rgbFromHex accepts as a colour and which it answers with an empty
 * optional.
 */
#include "app/ColorHex.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

TEST(ColorHexTest, SixHexDigitsWithOrWithoutTheNumberSign) {
  const RGBComponents badge{1.0, 59.0 / 255.0, 48.0 / 255.0};
  for (const char* text : {"#FF3B30", "#ff3b30", "FF3B30", " #FF3B30\n", "\t#Ff3B30 \r\n"}) {
    EXPECT_EQ(rgbFromHex(text), badge) << text;
  }
  EXPECT_EQ(rgbFromHex("#000000"), (RGBComponents{0, 0, 0}));
  EXPECT_EQ(rgbFromHex("FFFFFF"), (RGBComponents{1, 1, 1}));
  // The usual integer rules: a plus sign is fine, a minus sign only for zero.
  EXPECT_EQ(rgbFromHex("+0000FF"), std::nullopt);  // seven characters
  // The sign takes one of the six places, leaving 000FF = 255, so only blue is full.
  EXPECT_EQ(rgbFromHex("+000FF"), (RGBComponents{0, 0, 1}));
  EXPECT_EQ(rgbFromHex("-00000"), (RGBComponents{0, 0, 0}));
}

TEST(ColorHexTest, EveryOtherShapeIsNone) {
  // The last entry is six bytes long but only two characters, so a check of the byte count alone
  // would not stop it.
  for (const char* text : {"", "#", "#FFF", "FFF", "#FF3B3G", "#FF3B30FF", "FF3B30FF", "##FF3B30", "0x1234", "0xFF3B30",
                           "-00001", "+-0000", "FF 3B3", "#FF3B3\xC3\xA9", "\xEF\xBC\x86\xEF\xBC\x86"}) {
    EXPECT_EQ(rgbFromHex(text), std::nullopt) << text;
  }
}

}  // namespace
