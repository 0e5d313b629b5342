/*
 * Feeds hand-built answer texts to AppleNotesParser and compares the notes and dates that come
 * out. An answer is a run of records, each ended by \x1E, with six fields parted by \x1F: id,
 * title, plain text, date, folder and lock mark. A record that breaks this form is dropped alone,
 * and its neighbours are still read. Dates are calendar numbers without a zone, so most tests name
 * one.
 */
#include "notes/AppleNotesParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// A fixed zone keeps the expected instants the same on machines set to other zones.
constexpr const char* kZone = "America/New_York";
// 2024-03-07 09:05:00 in New York is 14:05:00 UTC.
constexpr platform::Date kMarch7 = 731513100.0;

// Puts \x1F between the fields and \x1E after the last, so records can simply be joined into one
// answer.
std::string record(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += '\x1F';
    out += fields[k];
  }
  return out + '\x1E';
}

TEST(AppleNotesParserTest, ReadsRecordsInAnswerOrderWithFieldsUntouched) {
  const std::string answer = record({"id-2", " Shopping ", "milk\neggs ", "2024-3-7-9-5-0", "Notes", "0"}) +
                             record({"id-1", "", "", "2024-3-7-9-5-0", "Private", "1"});
  const std::vector<AppleNote> notes = AppleNotesParser::parse(answer, kZone);
  ASSERT_EQ(notes.size(), 2u);
  // Blanks and line breaks around title and text must survive; nothing is trimmed.
  EXPECT_EQ(notes[0], (AppleNote{"id-2", " Shopping ", "milk\neggs ", kMarch7, "Notes", false}));
  EXPECT_EQ(notes[1], (AppleNote{"id-1", "", "", kMarch7, "Private", true}));
}

TEST(AppleNotesParserTest, SkipsBlankPiecesAndDropsBrokenRecords) {
  const std::string good = record({"ok", "t", "p", "2024-3-7-9-5-0", "f", "0"});
  // In the last case the stray \x1E cuts the record into pieces of two and five fields, and both
  // are dropped for their count.
  const std::vector<std::string> broken = {
      record({"a", "t", "p", "2024-3-7-9-5-0", "f"}),                // 5 fields
      record({"a", "t", "p", "2024-3-7-9-5-0", "f", "0", "extra"}),  // 7 fields
      record({"a", "t", "p", "2024-3--9-5-0", "f", "0"}),            // empty date part
      record({"a", "t", "p", "2024-3-7-9-5-0-1", "f", "0"}),         // seventh number
      record({"a", "t", "p", "2024-3-x-9-5-0", "f", "0"}),           // not a number
      record({"a", "t\x1E", "p", "2024-3-7-9-5-0", "f", "0"}),       // a separator inside a field
  };
  for (const std::string& bad : broken) {
    SCOPED_TRACE(bad);
    // The broken record stands between two good ones, followed by a piece of mere blanks, so
    // losing its place would cost the second good note.
    const std::vector<AppleNote> notes = AppleNotesParser::parse(good + bad + " \n\x1E" + good, kZone);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].id, "ok");
    EXPECT_EQ(notes[1].id, "ok");
  }
  EXPECT_TRUE(AppleNotesParser::parse("", kZone).empty());
  EXPECT_TRUE(AppleNotesParser::parse("\x1E\x1E  \n\x1E", kZone).empty());
}

// The mark is compared exactly: " 1" and "true" leave the note unlocked, and the record is kept
// either way.
TEST(AppleNotesParserTest, OnlyTheMarkOneLocksANote) {
  for (const auto& [mark, locked] : std::vector<std::pair<std::string, bool>>{
           {"1", true}, {"0", false}, {"", false}, {" 1", false}, {"true", false}}) {
    const auto notes = AppleNotesParser::parse(record({"i", "t", "p", "2024-3-7-9-5-0", "f", mark}), kZone);
    ASSERT_EQ(notes.size(), 1u) << mark;
    EXPECT_EQ(notes[0].locked, locked) << mark;
  }
}

TEST(AppleNotesParserTest, ReadsDatesInTheGivenZone) {
  EXPECT_EQ(AppleNotesParser::parseDate("2024-3-7-9-5-0", kZone), kMarch7);
  EXPECT_EQ(AppleNotesParser::parseDate("2024-03-07-09-05-00", kZone), kMarch7);
  // One leading plus before a number is accepted, as are leading zeros.
  EXPECT_EQ(AppleNotesParser::parseDate("+2024-3-7-9-5-0", kZone), kMarch7);
  // The calendar is lenient: month 13 is January of the next year.
  EXPECT_EQ(AppleNotesParser::parseDate("2024-13-1-0-0-0", kZone), 757400400.0);
  EXPECT_EQ(AppleNotesParser::parseDate("2024-3-7-14-5-0", "UTC"), kMarch7);
  EXPECT_TRUE(AppleNotesParser::parseDate("2024-3-7-9-5-0").has_value());
}

TEST(AppleNotesParserTest, WithoutAZoneReadsDatesInTheCurrentOneAsItIsNow) {
  const char* saved = std::getenv("TZ");
  // Copied into a string because setenv may invalidate the pointer that getenv gave.
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("TZ", "America/New_York", 1);
  EXPECT_EQ(AppleNotesParser::parseDate("2024-3-7-9-5-0"), kMarch7);
  // 09:05 in Tokyo is 00:05 UTC, 14 hours before 09:05 in New York.
  ::setenv("TZ", "Asia/Tokyo", 1);
  // The zone changed between two calls in the same process, so a zone remembered from the first
  // call would give the wrong instant here.
  EXPECT_EQ(AppleNotesParser::parseDate("2024-3-7-9-5-0"), kMarch7 - 14 * 3600);
  // Puts the variable back, or removes it if it was not set, so that later tests see the zone they
  // started with.
  if (old) {
    ::setenv("TZ", old->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(AppleNotesParserTest, RefusesMalformedDates) {
  // A dash at either end leaves an empty part, a plus needs a digit after it, the twenty-digit
  // year overflows, and the last text ends in a full-width digit, which does not count as one.
  for (const char* text : {"", "2024-3-7-9-5", "2024-3-7-9-5-0-", "-2024-3-7-9-5-0", " 2024-3-7-9-5-0", "2024-3-7-9-5-0 ",
                           "2024-3-7-9-5-+", "2024-3-7-9-5-++1", "2024-3-7-9-5-0x", "99999999999999999999-1-1-0-0-0",
                           "2024-3-7-9-5-１"}) {
    EXPECT_EQ(AppleNotesParser::parseDate(text, kZone), std::nullopt) << text;
  }
}

}  // namespace
