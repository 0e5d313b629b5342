#include "launchers/AppFolder.h"
#include "launchers/FolderAppearance.h"
#include "platform/Appearance.h"
#include "platform/SymbolCatalogue.h"
#include "tests/support/InkColour.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using platform::Color;
using testsupport::inkOf;

TEST(FolderAppearanceTest, HexTextClampsRoundsHalfAwayAndIgnoresAlpha) {
  struct Case {
    Color color;
    const char* text;
  };
  const Case cases[] = {
      {Color{1, 0, 0, 1}, "#FF0000"},
      {Color{1, 0, 0, 0.5}, "#FF0000"},
      {Color{1.2, -0.3, 0.5 / 255, 1}, "#FF0001"},  // extended range clamps; half a step rounds up
      {Color{0.2, 0.4, 0.6, 1}, "#336699"},
      {Color{0.49 / 255, 0, 0, 1}, "#000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(folderHexString(c.color), c.text) << c.text;
  EXPECT_EQ(folderHexString(Color{std::nan(""), 0, 0, 1}), std::nullopt);
}

TEST(FolderAppearanceTest, TheGlyphChoicesAreFortyTwoKnownSymbols) {
  const auto& choices = folderGlyphChoices();
  ASSERT_EQ(choices.size(), 42u);
  EXPECT_EQ(choices.front(), "folder.fill");
  EXPECT_EQ(choices.back(), "trash.fill");
  for (const auto& name : choices) EXPECT_TRUE(platform::SymbolCatalogue::has(name)) << name;
  EXPECT_TRUE(platform::SymbolCatalogue::has("chevron.backward"));
}

TEST(FolderAppearanceTest, AFolderPictureIsItsGlyphInItsTint) {
  const Color accent = platform::Appearance::accentColor();
  struct Case {
    const char* name;
    std::optional<std::string> glyph;
    std::optional<std::string> colorHex;
    bool drawn;
    Color ink;
  };
  const Case cases[] = {
      {"tint only draws folder.fill", std::nullopt, "#00FF00", true, Color{0, 1, 0, 1}},
      {"glyph only draws in the accent colour", "star.fill", std::nullopt, true, accent},
      {"an unreadable tint draws in the accent colour", "star.fill", "zz", true, accent},
      {"neither draws nothing", std::nullopt, std::nullopt, false, {}},
      {"an unknown glyph draws nothing", "no.such.symbol", "#00FF00", false, {}},
  };
  for (const Case& c : cases) {
    AppFolder folder;
    folder.glyph = c.glyph;
    folder.colorHex = c.colorHex;
    const auto image = folderAppearanceImage(folder, 20);
    ASSERT_EQ(image != nullptr, c.drawn) << c.name;
    if (!image) continue;
    EXPECT_EQ(image->size(), (platform::Size{20, 20})) << c.name;
    const Color ink = inkOf(*image);
    EXPECT_NEAR(ink.red, c.ink.red, 0.02) << c.name;
    EXPECT_NEAR(ink.green, c.ink.green, 0.02) << c.name;
    EXPECT_NEAR(ink.blue, c.ink.blue, 0.02) << c.name;
  }
}

}  // namespace
