#include "mail/windows/reader/EmailDarkCSS.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace mail;
using RGBA = EmailDarkCSS::RGBA;

namespace {

TEST(EmailDarkCSSTest, ParseColorForms) {
  const RGBA white{255, 255, 255};
  const struct {
    std::string text;
    std::optional<RGBA> expected;
  } cases[] = {
      {"#FFF", white},
      {"#fff", white},
      {"fff", white},
      {"#ffffffff", white},
      {"#ffffff80", white},
      {"rgb(255,255,255)", white},
      {"rgba(255, 255, 255, 0.5)", white},
      {"rgb(255 255 255 / 50%)", white},
      {"white", white},
      {" \tWHITE\t ", white},
      {"#ffff", std::nullopt},
      {"#fffff", std::nullopt},
      {"##fff", std::nullopt},
      {"#abc", RGBA{0xaa, 0xbb, 0xcc}},
      {"#102030", RGBA{16, 32, 48}},
      {"gainsboro", RGBA{220, 220, 220}},
      {"whitesmoke", RGBA{245, 245, 245}},
      {"black", RGBA{0, 0, 0}},
      {"rgb(100%, 50%, 0%)", std::nullopt},
      {"rgb(10.5, 20, 30, 40)", RGBA{20, 30, 40}},
      {"rgb(+1, -2, 3)", RGBA{1, -2, 3}},
      {"rgb(1, 2)", std::nullopt},
      {"rgb)(", std::nullopt},
      {"rgb(1, 2, 3", std::nullopt},
      {"rgb(99999, 0, 0)", RGBA{99999, 0, 0}},
      {"", std::nullopt},
      {"\nwhite", std::nullopt},
      {"red", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(EmailDarkCSS::parseColor(c.text), c.expected) << "'" << c.text << "'";
}

TEST(EmailDarkCSSTest, DarkenedRewritesColours) {
  const struct {
    std::string input, expected;
  } cases[] = {
      // Typical message styles.
      {"style='background-color: #FFFFFF; color: #333'", "style='background-color: #1a1a1a; color: #d0d0d0'"},
      {R"(<td bgcolor="white">)", R"(<td bgcolor="#1a1a1a">)"},
      {"style='background: #ffeb3b; color: #222'", "style='background: #ffeb3b; color: #222'"},
      {"td{color:rgb(20,20,20)}", "td{color:#d0d0d0}"},
      {"style='color:#777'", "style='color:#777'"},
      // Nothing to do.
      {"", ""},
      {"<p>Plain words, no colours.</p>", "<p>Plain words, no colours.</p>"},
      // Thresholds.
      {"<p style=\"background:gainsboro\">", "<p style=\"background:#1a1a1a\">"},
      {"<p style=\"background:rgb(219,255,255)\">", "<p style=\"background:rgb(219,255,255)\">"},
      {"<p style=\"color:rgb(96,96,96)\">", "<p style=\"color:rgb(96,96,96)\">"},
      {"<p style=\"color:rgb(95,95,95)\">", "<p style=\"color:#d0d0d0\">"},
      {"<p style=\"color:black\">", "<p style=\"color:#d0d0d0\">"},
      // The colour word inside a file name counts too.
      {"style='background:url(white.png)'", "style='background:url(#1a1a1a.png)'"},
      // A light background beside the text keeps it dark, in attributes and in sheet blocks.
      {"<p style=\"background:#fff9c4;color:#111\">", "<p style=\"background:#fff9c4;color:#111\">"},
      {".a{background-color:#ffeb3b;color:#000}", ".a{background-color:#ffeb3b;color:#000}"},
      {".a{border-color:#000;color:#000}", ".a{border-color:#000;color:#d0d0d0}"},
      // Not declarations: the font colour attribute; bgcolor in single quotes or bare.
      {R"(<font color="#000">)", R"(<font color="#000">)"},
      {"<td bgcolor='white'><td bgcolor=white>", "<td bgcolor='white'><td bgcolor=white>"},
      {R"(<td bgcolor="rgb)(">)", R"(<td bgcolor="rgb)(">)"},
      // Text that reads like a declaration is rewritten all the same.
      {"<p>Set color: black here</p>", "<p>Set color: #d0d0d0 here</p>"},
      // Positions are UTF-16 units: text before the match outside the BMP keeps ranges right.
      {"<p>\U0001F600</p><p style=\"color:#000\">\u00e9</p>", "<p>\U0001F600</p><p style=\"color:#d0d0d0\">\u00e9</p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(EmailDarkCSS::darkened(c.input), c.expected) << c.input;
}

TEST(EmailDarkCSSTest, HelpersSeeRangesAndLightness) {
  const std::string text = R"(<a style="x:1"><b style='y:2'>)";
  const auto ranges = EmailDarkCSS::declarationInteriors(text, EmailDarkCSS::kStyleDoubleQuoted);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], (EmailDarkCSS::Range{10, 3}));
  EXPECT_TRUE(EmailDarkCSS::declarationInteriors(text, "(unclosed").empty());

  EXPECT_EQ(EmailDarkCSS::mapColors("#000 #fff", [](const RGBA& c) { return c.r == 0; }, "X"), "X #fff");

  EXPECT_TRUE(EmailDarkCSS::hasLightBackground("background: rgb(128,128,128)"));
  EXPECT_FALSE(EmailDarkCSS::hasLightBackground("background: rgb(127,127,127)"));
  EXPECT_FALSE(EmailDarkCSS::hasLightBackground("color: white"));
  // Huge components neither overflow nor wrap round to dark or light.
  EXPECT_TRUE(EmailDarkCSS::hasLightBackground("background: rgb(9223372036854775807, 9223372036854775807, 9)"));
  EXPECT_FALSE(EmailDarkCSS::hasLightBackground("background: rgb(-9223372036854775808, -9223372036854775807, 9)"));
}

TEST(EmailDarkCSSTest, APassThatRunsOutOfTimeHandsItsInputOn) {
  // Enough for a straight scan of the text, far too little for the runaway's backtracking.
  EmailDarkCSS::setMatchTimeLimitForTesting(100);
  std::string runaway;
  for (int i = 0; i < 60000; ++i) runaway += "rgb(";
  // The text pass gives up on the runaway value, so the black beside it stays too; the
  // background pass before it finishes and still darkens.
  const std::string html = "<p style=\"background:white;color:black\">hi</p><p>color: " + runaway;
  // Compared whole, printed short: the runaway is long.
  const std::string darkened = EmailDarkCSS::darkened(html);
  EXPECT_TRUE(darkened == "<p style=\"background:#1a1a1a;color:black\">hi</p><p>color: " + runaway)
      << darkened.substr(0, 80);
  EXPECT_TRUE(EmailDarkCSS::lightenText(html) == html);
  EXPECT_FALSE(EmailDarkCSS::hasLightBackground("background: white " + runaway));
  EmailDarkCSS::setMatchTimeLimitForTesting(250);
}

}  // namespace
