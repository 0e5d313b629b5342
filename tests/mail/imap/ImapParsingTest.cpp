/*
 * Feeds hand-written IMAP answers to the parser and checks what the readers built on it make of
 * them. Text goes through parseImapResponse first, and the resulting ImapResponse is handed to
 * readers such as fetchSummary, bodyParts, esearch, listEntry or idleEvent, which turn it into
 * typed results. The date, header-word and transfer decoders are called on plain strings instead.
 * No server or fixture is involved and the tests share no state, so they can run in any order.
 */
#include "platform/posix/ImapConnection.h"
#include "platform/posix/ImapParsing.h"
#include "platform/posix/ImapValue.h"

#include <gtest/gtest.h>

namespace {

using posix::ImapBodyPart;
using posix::ImapIdleEvent;
using posix::parseImapResponse;
namespace ImapParsing = posix::ImapParsing;

// A failed parse is recorded as a test failure and replaced by an empty response, so the calling
// test goes on without reading a missing value. The error text is evaluated on failure alone,
// because the macro skips the streamed part when the check holds.
posix::ImapResponse parsed(const std::string& text) {
  auto response = parseImapResponse(text);
  EXPECT_TRUE(response.has_value()) << response.error();
  return response.value_or(posix::ImapResponse{});
}

TEST(ImapParsingTest, AnswersOfAnyShapeFailOrAreSkippedNeverCrash) {
  // The brackets balance here, so a refusal can come from the depth of 200 nested lists but not
  // from a missing bracket.
  const std::string deep = "* 1 FETCH (BODYSTRUCTURE " + std::string(200, '(') + std::string(200, ')') + ")\r\n";
  // In turn: a list left open, a closing bracket too many, a literal announcing 5 bytes with 2
  // present, a huge and a negative literal size, an open quote, and the deep nesting. c_str()
  // keeps the braced list to one element type, without which the loop could not deduce it.
  for (const std::string broken : {"* 1 FETCH (UID 5\r\n", "* 1 FETCH UID 5))\r\n", "* 1 FETCH (X {5}\r\nab",
                                   "* 1 FETCH (X {70000000}\r\n", "* 1 FETCH (X {-1}\r\nab)", "* OK \"open",
                                   deep.c_str()}) {
    EXPECT_FALSE(parseImapResponse(broken).has_value()) << broken;
  }
  // NIL everywhere and unknown items: a summary with what there is.
  const auto nils = parsed("* 3 FETCH (UID 9 ENVELOPE (NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL) FLAGS NIL "
                           "BODYSTRUCTURE NIL INTERNALDATE NIL X-UNKNOWN (a b) RFC822.SIZE NIL)\r\n");
  // NIL has to read as "absent" for each kind of item: strings, numbers, dates, flag lists and
  // structures. The unknown item with a list as its value must be stepped over whole, or the size
  // after it would be misread.
  const auto summary = ImapParsing::fetchSummary(nils);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->uid, 9u);
  EXPECT_FALSE(summary->subject || summary->from || summary->internalDate || summary->size);
  EXPECT_TRUE(summary->parts.empty());
  // A well-formed answer that is no FETCH gives no summary at all, as opposed to a summary with
  // empty fields.
  EXPECT_FALSE(ImapParsing::fetchSummary(parsed("* 3 EXISTS\r\n")));
}

// There are no expectations in the loop: the test passes by reaching its end.
TEST(ImapParsingTest, RandomAnswersNeverCrashTheReaders) {
  // Fragments of real answers shuffled together: every reader must cope with what comes out.
  const std::vector<std::string> pieces = {"* ", "1 ", "FETCH ", "(", ")", "UID ", "7 ", "NIL ", "\"a\\\"b\" ",
                                           "{3}\r\nabc", "{2+}\r\nxy", "BODY[1.2] ", "BODYSTRUCTURE ", "ENVELOPE ",
                                           "\"text\" ", "\"plain\" ", "FLAGS ", "(\\Seen) ", "[", "]", "ESEARCH ",
                                           "ALL ", "1:3,5 ", "COUNT ", "LIST ", "\".\" ", "{99999999}\r\n", "\r\n"};
  // The fixed seed makes each run build the same 3000 texts, so a round that crashes can be
  // reproduced.
  std::uint32_t seed = 12345;
  // Steps the seed and returns it in one expression; the unsigned product wraps around on
  // overflow, which is well defined.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(next() % 40);
    for (int i = 0; i < count; ++i) text += pieces[next() % pieces.size()];
    const auto response = parseImapResponse(text);
    // Most of the value lies in texts that parse by chance, since the readers take a parsed
    // response and cannot be given a refused one.
    if (!response) continue;
    (void)ImapParsing::fetchSummary(*response);
    (void)ImapParsing::esearch(*response);
    (void)ImapParsing::listEntry(*response);
    (void)ImapParsing::idleEvent(*response);
    (void)ImapParsing::sectionBytes(*response, "1.2");
    // Hands over each top-level value, whether or not it is a structure, so bodyParts also meets
    // atoms, numbers and strings.
    for (const auto& value : response->values) (void)ImapParsing::bodyParts(value);
  }
}

// A parsed atom costs a value, however short its text; parsing stops at the room it is given.
TEST(ImapParsingTest, WhatAParsedAnswerKeepsIsCountedAndBounded) {
  std::string atoms = "* 1 FETCH (X (";
  for (int i = 0; i < 10'000; ++i) atoms += "a ";
  atoms += "))\r\n";
  // The local hides the helper of the same name. The raw result is needed here, because the limits
  // below are checked through its error.
  const auto parsed = parseImapResponse(atoms);
  ASSERT_TRUE(parsed);
  const std::size_t kept = posix::imapKeptBytes(*parsed);
  EXPECT_GE(kept, 10'000 * sizeof(posix::ImapValue));
  // The text is 14 + 20,000 + 4 = 20,018 bytes, so the allowance on top of the 10,000 values is 2
  // * 20,018 + 4,096 = 44,132 bytes. List storage that is counted but grown far past its contents
  // would break this bound.
  EXPECT_LE(kept, 10'000 * sizeof(posix::ImapValue) + 2 * atoms.size() + 4096) << "no room to spare behind the lists";
  EXPECT_TRUE(parseImapResponse(atoms, kept)) << "exactly its own size is room enough";
  // Half the room must stop the parse with the dedicated error, which tells an answer that is too
  // large from one that is malformed.
  const auto refused = parseImapResponse(atoms, kept / 2);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), posix::kImapPastKeptBytes);
  // The opposite shape: few values, but one literal of 100,000 bytes. Its content has to count
  // too, so a limit of 50,000 refuses it.
  const std::string literal = "* 1 FETCH (BODY[] {100000}\r\n" + std::string(100'000, 'x') + ")\r\n";
  const auto body = parseImapResponse(literal);
  ASSERT_TRUE(body);
  EXPECT_GE(posix::imapKeptBytes(*body), 100'000u);
  EXPECT_FALSE(parseImapResponse(literal, 50'000));
}

TEST(ImapParsingTest, FetchSummariesWithLiteralsEnvelopesAndNestedStructure) {
  // The 9-byte literal Subj"ect) contains a quote and a closing bracket, which must be taken by
  // length and not end the string or the list. The header literal is 27 bytes: 19 for the first
  // line with its CRLF and 8 for the folded one. Change either text and its count must change with
  // it.
  const std::string text =
      "* 12 FETCH (UID 7 FLAGS (\\Seen $Label) INTERNALDATE \" 2-Mar-2026 10:00:00 +0100\" RFC822.SIZE 4286 "
      "ENVELOPE (\"Mon, 2 Mar 2026 08:00:00 +0000\" {9}\r\nSubj\"ect) ((\"Jo \\\"J\\\"\" NIL \"jo\" \"x.org\")) NIL NIL "
      "((NIL NIL \"a\" \"b.c\")(\"=?UTF-8?Q?Z=C3=BC?=\" NIL \"z\" \"d.e\")) NIL NIL NIL \"<m@x>\") "
      "BODYSTRUCTURE (((\"TEXT\" \"PLAIN\" (\"CHARSET\" \"iso-8859-1\") NIL NIL \"QUOTED-PRINTABLE\" 10 1 NIL NIL NIL)"
      "(\"text\" \"html\" NIL NIL NIL \"7bit\" 20 1 NIL NIL NIL) \"ALTERNATIVE\")"
      "(\"application\" \"pdf\" (\"name\" \"r.pdf\") \"<c1>\" NIL \"base64\" 300 NIL (\"ATTACHMENT\" (\"FILENAME\" \"x.pdf\")) NIL) "
      "\"MIXED\") BODY[HEADER.FIELDS (REFERENCES)] {27}\r\nReferences: <a@x>\r\n <b@y>\r\n)\r\n";
  const auto summary = ImapParsing::fetchSummary(parsed(text));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->sequence, 12u);
  EXPECT_EQ(summary->uid, 7u);
  EXPECT_EQ(summary->flags, (std::vector<std::string>{"\\Seen", "$Label"}));
  EXPECT_EQ(summary->internalDate, platform::dateFromUnixTime(1772442000));  // 09:00 UTC
  // Taken from the envelope's own date, 08:00 UTC, and so 3600 seconds before the internal date;
  // mixing up the two fields would show here.
  EXPECT_EQ(summary->dateHeader, platform::dateFromUnixTime(1772438400));
  EXPECT_EQ(summary->subject, "Subj\"ect)");
  // The display name contains quotes, so it is written quoted with the inner quotes escaped again.
  EXPECT_EQ(summary->from, "\"Jo \\\"J\\\"\" <jo@x.org>");
  // An address without a name becomes the bare address, and an encoded name is decoded to UTF-8
  // before it is joined with its address.
  EXPECT_EQ(summary->to, (std::vector<std::string>{"a@b.c", "Zü <z@d.e>"}));
  EXPECT_EQ(summary->messageID, "<m@x>");
  // Unfolding joins the two header lines with a single space and drops the header name.
  EXPECT_EQ(summary->references, "<a@x> <b@y>");
  EXPECT_EQ(summary->size, 4286u);
  // Multiparts get no entry but do take up a number: the alternative is section 1, so its children
  // are 1.1 and 1.2, and the PDF beside it is 2. Types, encodings and dispositions are lower-cased
  // while the charset keeps its spelling. The disposition's file name x.pdf wins over the name
  // parameter r.pdf.
  EXPECT_EQ(summary->parts,
            (std::vector<ImapBodyPart>{
                {"1.1", "text/plain", "iso-8859-1", "quoted-printable", std::nullopt, std::nullopt, std::nullopt, 10},
                {"1.2", "text/html", std::nullopt, "7bit", std::nullopt, std::nullopt, std::nullopt, 20},
                {"2", "application/pdf", std::nullopt, "base64", "attachment", "x.pdf", "<c1>", 300}}));
  // A single-part message is section 1.
  const auto single = ImapParsing::bodyParts(
      parsed("* 1 FETCH (BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL \"7bit\" 3 1 NIL NIL NIL))\r\n").values[3].at(1));
  // In the response, values[3] is the list of fetch items and at(1) the structure that follows the
  // BODYSTRUCTURE name.
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].section, "1");
}

// Header blocks folded or cut short in ways the grammar allows or a broken server sends: each
// is read to the value a person would read, never thrown out of the reader.
TEST(ImapParsingTest, FoldedAndTruncatedReferencesBlocks) {
  // An empty string means the header is there without a value; nullopt means the block has no such
  // header.
  struct Case {
    std::string block;
    std::optional<std::string> references;
  };
  for (const auto& c : std::vector<Case>{
           {"References: <a@b>\r\n \r\n", "<a@b>"},  // a folded line of one space (obsolete folding)
           {"References: <a@b>\r\n\t \t\r\n <c@d>\r\n", "<a@b> <c@d>"},
           {"References: <a@b>\r\n ", "<a@b>"},  // cut short after the fold
           {"References:\r\n \r\n", ""},
           {"References:", ""},
           {" <x@y>\r\nReferences: <a@b>\r\n", "<a@b>"},  // a continuation with no header before it
           {"Subject: hi\r\n \r\n", std::nullopt}}) {
    // The literal size is computed from the block, so even a block cut short arrives in a
    // well-formed answer. The header reader has to deal with the damage, not the parser.
    const std::string text = "* 1 FETCH (UID 4 BODY[HEADER.FIELDS (REFERENCES)] {" + std::to_string(c.block.size()) +
                             "}\r\n" + c.block + ")\r\n";
    const auto summary = ImapParsing::fetchSummary(parsed(text));
    ASSERT_TRUE(summary) << c.block;
    EXPECT_EQ(summary->references, c.references) << c.block;
  }
}

TEST(ImapParsingTest, DatesWithFieldsOutOfRangeAreNone) {
  // The years are the limits of a 32-bit int, where careless date arithmetic would overflow. The
  // others put a letter in the hour and a minus sign in the minutes and the seconds.
  for (const std::string text : {"1 Jan -2147483648 10:00:00 +0000", "1 Jan 2147483647 10:00:00 +0000",
                                 "Mon, 1 Jan 2024 x:00:00 +0000", "1 Jan 2024 10:-5:00 +0000", "1 Jan 2024 10:00:-1"}) {
    EXPECT_EQ(ImapParsing::headerDate(text), std::nullopt) << text;
  }
  EXPECT_EQ(ImapParsing::internalDate("17-Jul-1996 -1:44:25 -0700"), std::nullopt);
  // 02:44:25 at -0700 is 09:44:25 UTC: a negative offset is added to reach UTC.
  EXPECT_EQ(ImapParsing::internalDate("17-Jul-1996 02:44:25 -0700"), platform::dateFromUnixTime(837596665));
  // Encoded words cut short stay as they were written.
  for (const std::string text : {"=?", "=?utf-8?", "=?utf-8?q?", "=?utf-8?q?abc?", "=?\?=", "a =?x?B?="}) {
    // The backslash in one of the inputs keeps its last three characters from being read as a
    // trigraph; the string itself is two question marks between equals signs.
    EXPECT_EQ(ImapParsing::decodeHeaderWords(text), text);
  }
}

TEST(ImapParsingTest, SearchListAndIdleAnswers) {
  // Here uids is how many UIDs the returned set covers, not the UIDs themselves: 1:3,7,10:11
  // stands for 3 + 1 + 2 = 6.
  struct Search {
    std::string text;
    std::optional<std::uint64_t> count;
    std::optional<std::uint64_t> uids;
  };
  for (const auto& c : std::vector<Search>{{"* ESEARCH (TAG \"a5\") UID COUNT 0\r\n", 0, std::nullopt},
                                           {"* ESEARCH (TAG \"a5\") UID ALL 1:3,7,10:11\r\n", std::nullopt, 6},
                                           {"* ESEARCH (TAG \"a5\") UID\r\n", std::nullopt, std::nullopt}}) {
    const auto result = ImapParsing::esearch(parsed(c.text));
    // An ESEARCH answer without COUNT or ALL is still a result, with both fields empty.
    ASSERT_TRUE(result) << c.text;
    EXPECT_EQ(result->count, c.count);
    EXPECT_EQ(result->all ? std::optional(result->all->count()) : std::nullopt, c.uids);
  }
  const auto set = posix::ImapUIDSet::parse("1:3,7,10:11");
  // The set covers 1, 2, 3, 7, 10 and 11. The four highest come back in ascending order, so the
  // range 1:3 is cut to its upper end.
  EXPECT_EQ(set->highest(4), (std::vector<std::uint32_t>{3, 7, 10, 11}));
  // Writing a set sorts it, drops the second 9 and joins 2, 3, 4 into a range.
  EXPECT_EQ(posix::ImapUIDSet::text({9, 2, 3, 4, 9}), "2:4,9");
  // A star has no number of its own without the mailbox, so such a set is refused.
  EXPECT_FALSE(posix::ImapUIDSet::parse("1:*"));

  const auto mailbox = ImapParsing::listEntry(parsed("* LIST (\\HasNoChildren \\Junk) \".\" {11}\r\nJunk E-mail\r\n"));
  ASSERT_TRUE(mailbox);
  EXPECT_EQ(mailbox->name, "Junk E-mail");
  EXPECT_EQ(mailbox->delimiter, '.');
  using Role = posix::ImapMailboxRole;
  // The first role match in this list depends on the last argument. With false, the \All mailbox
  // serves as the archive and a plain name is enough for the trash; with true, the mailbox flagged
  // \Archive is chosen and the unflagged trash is not found.
  const std::vector<posix::ImapMailbox> named = {
      {"INBOX", {}, '/'}, {"[Gmail]/All Mail", {"\\All"}, '/'}, {"Deleted Messages", {}, '/'},
      {"INBOX/Sent Items", {}, '/'}, {"Junk E-mail", {"\\Junk"}, '/'}, {"Archive", {"\\Archive"}, '/'}};
  EXPECT_EQ(ImapParsing::mailboxForRole(named, Role::archive, false), "[Gmail]/All Mail");
  EXPECT_EQ(ImapParsing::mailboxForRole(named, Role::archive, true), "Archive");
  EXPECT_EQ(ImapParsing::mailboxForRole(named, Role::trash, false), "Deleted Messages");
  EXPECT_EQ(ImapParsing::mailboxForRole(named, Role::trash, true), std::nullopt);
  // Found with no flag, by the last part of the path after the delimiter.
  EXPECT_EQ(ImapParsing::mailboxForRole(named, Role::sent, false), "INBOX/Sent Items");
  EXPECT_EQ(ImapParsing::mailboxForRole(named, Role::junk, false), "Junk E-mail");

  using Kind = ImapIdleEvent::Kind;
  // An empty kind means that the line is no event, as for a plain OK or an unknown word. A FETCH
  // with a UID is a different kind from one without.
  struct Event {
    std::string text;
    std::optional<Kind> kind;
  };
  for (const auto& c : std::vector<Event>{{"* 4 EXISTS\r\n", Kind::exists},
                                          {"* 2 EXPUNGE\r\n", Kind::expunge},
                                          {"* VANISHED 5:6\r\n", Kind::vanished},
                                          {"* 1 RECENT\r\n", Kind::recent},
                                          {"* 3 FETCH (FLAGS (\\Seen))\r\n", Kind::fetch},
                                          {"* 3 FETCH (UID 8 FLAGS (\\Seen))\r\n", Kind::uidFetch},
                                          {"* FLAGS (\\Seen \\Deleted)\r\n", Kind::flags},
                                          {"* OK [ALERT] Disk full\r\n", Kind::alert},
                                          {"* CAPABILITY IMAP4rev1 IDLE\r\n", Kind::capability},
                                          {"* BYE going\r\n", Kind::bye},
                                          {"* OK Still here\r\n", std::nullopt},
                                          {"* XUNKNOWN 1 2 3\r\n", std::nullopt}}) {
    const auto event = ImapParsing::idleEvent(parsed(c.text));
    EXPECT_EQ(event ? std::optional(event->kind) : std::nullopt, c.kind) << c.text;
  }
}

TEST(ImapParsingTest, QuotingDatesAndTransferEncodings) {
  EXPECT_EQ(posix::imapQuoted("p\"a\\ss word"), "\"p\\\"a\\\\ss word\"");
  // Line breaks, NUL and bytes beyond ASCII cannot go into a quoted string, so the result is
  // empty. The explicit length 3 keeps the NUL, at which a string built from a C literal would
  // otherwise end.
  for (const std::string& needsLiteral : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3),
                                         std::string("caf\xC3\xA9")}) {
    EXPECT_EQ(posix::imapQuoted(needsLiteral), std::nullopt);
  }
  // The zone name in brackets is ignored: 10:52:37 at +0200 is 08:52:37 UTC.
  EXPECT_EQ(ImapParsing::headerDate("Tue, 1 Jul 2003 10:52:37 +0200 (CEST)"), platform::dateFromUnixTime(1057049557));
  EXPECT_EQ(ImapParsing::headerDate("not a date"), std::nullopt);
  // =E9 becomes the raw byte with no charset conversion, the = before the line break joins the
  // lines, and a lone = at the end stays.
  EXPECT_EQ(ImapParsing::decodeQuotedPrintable("caf=E9 =\r\nau=3D lait="), "caf\xE9 au= lait=");
  EXPECT_EQ(ImapParsing::decodeBase64("aGVs\r\nbG8=\r\n"), "hello");
  // The underscore stands for a space. The blank between two encoded words is dropped, while the
  // one before ordinary text is kept.
  EXPECT_EQ(ImapParsing::decodeHeaderWords("=?utf-8?q?a_b?= =?ISO-8859-1?B?6Q==?= end"), "a bé end");
}

}  // namespace
