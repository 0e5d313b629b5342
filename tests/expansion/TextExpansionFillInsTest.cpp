#include "expansion/TextExpansionFillIns.h"

#include "expansion/TextExpansionLiveValues.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/sim/SimPasteboard.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using TextExpansion::Edit;
using TextExpansion::FillIn;
using TextExpansion::FillValues;
using TextExpansion::Match;
using TextExpansion::Piece;
using TextExpansion::TriggerPolicy;

TEST(TextExpansionFillInsTest, TokenSyntax) {
  struct Case {
    const char* token;
    std::optional<FillIn> expected;
  };
  for (const Case& c : std::vector<Case>{{"date", FillIn::date()},
                                         {" Date ", FillIn::date()},
                                         {"DATE", FillIn::date()},
                                         {"time", FillIn::time()},
                                         {"\tclipboard", FillIn::clipboard()},
                                         {"cursor", FillIn::cursor()},
                                         {"date:long", std::nullopt},
                                         {"date:", std::nullopt},
                                         {"today", std::nullopt},
                                         {"", std::nullopt},
                                         {"fill", FillIn::field("Text")},
                                         {"fill:", FillIn::field("Text")},
                                         {"fill:   ", FillIn::field("Text")},
                                         {"fill: First name ", FillIn::field("First name")},
                                         {"FILL:x", FillIn::field("x")},
                                         {" fill :a:b", FillIn::field("a:b")},
                                         // A colon with a mark on it is another character, not the colon.
                                         {"fill:\u0301x", std::nullopt},
                                         {"fill:a:\u0301b", FillIn::field("a:\u0301b")}}) {
    EXPECT_EQ(FillIn::parse(c.token), c.expected) << c.token;
  }
}

TEST(TextExpansionFillInsTest, PiecesAndLiteralBraces) {
  using Pieces = std::vector<Piece>;
  EXPECT_EQ(TextExpansion::pieces("Hi {fill:Name}, {date}!"),
            (Pieces{"Hi ", FillIn::field("Name"), ", ", FillIn::date(), "!"}));
  EXPECT_EQ(TextExpansion::pieces("{{date}"), (Pieces{"{", FillIn::date()}));
  EXPECT_EQ(TextExpansion::pieces("{date"), (Pieces{"{date"}));
  EXPECT_EQ(TextExpansion::pieces("{da\nte}"), (Pieces{"{da\nte}"}));
  EXPECT_EQ(TextExpansion::pieces("{da\r\nte}"), (Pieces{"{da\r\nte}"}));
  EXPECT_EQ(TextExpansion::pieces("{today} {x{cursor}"), (Pieces{"{today} {x", FillIn::cursor()}));
  EXPECT_TRUE(TextExpansion::pieces("").empty());
}

TEST(TextExpansionFillInsTest, ATokenEndsWithinSixtyFiveCharacters) {
  const std::string name59(59, 'n');  // "fill:" and 59 letters: 64 characters between the braces
  EXPECT_EQ(TextExpansion::pieces("{fill:" + name59 + "}"), (std::vector<Piece>{FillIn::field(name59)}));
  const std::string name60(60, 'n');
  EXPECT_EQ(TextExpansion::pieces("{fill:" + name60 + "}"), (std::vector<Piece>{"{fill:" + name60 + "}"}));
  // Characters, not bytes: 59 accented letters still fit.
  std::string accented;
  for (int i = 0; i < 59; ++i) accented += "e\u0301";
  EXPECT_EQ(TextExpansion::pieces("{fill:" + accented + "}"), (std::vector<Piece>{FillIn::field(accented)}));
}

TEST(TextExpansionFillInsTest, BlankNamesInFirstOrderOnce) {
  EXPECT_EQ(TextExpansion::fieldNames("{fill:Name} {fill:name} {fill:Name} {fill}"),
            (std::vector<std::string>{"Name", "name", "Text"}));
  EXPECT_TRUE(TextExpansion::fieldNames("{date} {cursor}").empty());
  // A name written composed and decomposed is one blank, filled in both places.
  EXPECT_EQ(TextExpansion::fieldNames("{fill:Caf\u00E9} {fill:Cafe\u0301}"), (std::vector<std::string>{"Caf\u00E9"}));
  const FillValues values{"", "", "", {{"Caf\u00E9", "x"}}};
  EXPECT_EQ(TextExpansion::edit(Match{1, "{fill:Caf\u00E9} {fill:Cafe\u0301}"}, TriggerPolicy::immediate, 1, values),
            (Edit{1, "x x", 0}));
}

TEST(TextExpansionFillInsTest, RenderingPlacesTheCaret) {
  const FillValues values{"June 1, 2025", "9:41 AM", "pasted", {{"Name", "Ada"}}};
  EXPECT_EQ(TextExpansion::edit(Match{4, "Dear {fill:Name},{cursor}\nRegards"}, TriggerPolicy::immediate, 4, values),
            (Edit{4, "Dear Ada,\nRegards", 8}));
  EXPECT_EQ(TextExpansion::edit(Match{4, "({cursor}) "}, TriggerPolicy::delimiter, 3, values), (Edit{3, "() ", 2}));
  EXPECT_EQ(TextExpansion::edit(Match{4, "a{cursor}b{cursor}c"}, TriggerPolicy::immediate, 4, values),
            (Edit{4, "abc", 2}));
  EXPECT_EQ(TextExpansion::edit(Match{4, "{clipboard}"}, TriggerPolicy::prefix, 5, FillValues{}), (Edit{5, "", 0}));
  EXPECT_EQ(TextExpansion::edit(Match{4, "{date} {time} {fill:Missing}."}, TriggerPolicy::immediate, 4, values),
            (Edit{4, "June 1, 2025 9:41 AM .", 0}));
  // Values are typed as they are, never read as fill-ins again.
  const FillValues tricky{"", "", "{cursor}", {{"Text", "{date}"}}};
  EXPECT_EQ(TextExpansion::edit(Match{1, "{fill} {clipboard}"}, TriggerPolicy::immediate, 1, tricky),
            (Edit{1, "{date} {cursor}", 0}));
  // Under the delimiter policy the last character is the typed delimiter, also without a caret.
  EXPECT_EQ(TextExpansion::edit(Match{4, "{date}."}, TriggerPolicy::delimiter, 4, values), (Edit{4, "June 1, 2025.", 0}));
  EXPECT_EQ(TextExpansion::edit(Match{4, ""}, TriggerPolicy::delimiter, 0, values), (Edit{0, "", 0}));
}

class TextExpansionLiveValuesTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    sim::PasteboardWorld::shared().reset();
  }
  void TearDown() override {
    sim::PasteboardWorld::shared().reset();
    WorldTest::TearDown();
  }
};

TEST_F(TextExpansionLiveValuesTest, ReadsOnlyWhatTheTextNeedsAtOneInstant) {
  sim::PasteboardWorld::shared().setString("copied text");
  const std::map<std::string, std::string> fields{{"Name", "Ada"}};
  const auto nothing = TextExpansion::liveValues("plain {fill:Name}", fields);
  EXPECT_EQ(nothing, (FillValues{"", "", "", fields}));

  driver.advance(3600 * 30);
  const platform::Date now = platform::Clock::now();
  using Style = platform::DateFormat::Style;
  const auto all = TextExpansion::liveValues("{date} {time} {clipboard}", {});
  EXPECT_EQ(all.date, platform::DateFormat::localizedString(now, Style::longStyle, Style::none));
  EXPECT_EQ(all.time, platform::DateFormat::localizedString(now, Style::none, Style::shortStyle));
  EXPECT_FALSE(all.date.empty());
  EXPECT_FALSE(all.time.empty());
  EXPECT_EQ(all.clipboard, "copied text");

  sim::PasteboardWorld::shared().setString("<b>x</b>", "public.html");
  EXPECT_EQ(TextExpansion::liveValues("{clipboard}", {}).clipboard, "");
}

}  // namespace
