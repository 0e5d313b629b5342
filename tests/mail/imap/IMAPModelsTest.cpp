/*
 * Pins down the small value-level rules that the IMAP mail code rests on: server presets and their
 * JSON form, text clean-up for addresses and headers, message ids, reconnect delays, inline
 * images, character sets and file extensions. Most tests walk a table of inputs and expected
 * results and label failures with the input or a case name. The calls are plain functions of their
 * arguments, except for the server presets, where one test replaces an entry that later lookups
 * then see and must put it back before it ends.
 */
#include "mail/imap/IMAPMailProvider.h"
#include "mail/imap/IMAPModels.h"
#include "mail/message/InlineImageRewriter.h"
#include "mail/message/MailBodyText.h"
#include "platform/posix/ImapIdleConfig.h"
#include "platform/TypeRegistry.h"
#include "tests/mail/support/MailPrinters.h"

#include <gtest/gtest.h>

namespace {

using mail::IMAPUsernameStyle;
using mail::MailError;
using mail::MailProviderKind;
using mail::MailServerSettings;
using mail::MailTransportSecurity;
namespace ServerPreset = mail::ServerPreset;

TEST(ServerPresetTest, EveryKindHasItsPresetOrNone) {
  struct Case {
    MailProviderKind kind;
    // Empty for a kind that has no fixed servers.
    std::optional<MailServerSettings> settings;
  };
  const auto tls = MailTransportSecurity::tls;
  const std::vector<Case> cases = {
      {MailProviderKind::gmailIMAP, MailServerSettings{"imap.gmail.com", 993, tls, "smtp.gmail.com", 465, tls,
                                                       IMAPUsernameStyle::fullEmail}},
      {MailProviderKind::icloud, MailServerSettings{"imap.mail.me.com", 993, tls, "smtp.mail.me.com", 587,
                                                    MailTransportSecurity::startTLS, IMAPUsernameStyle::fullEmail}},
      {MailProviderKind::yahoo, MailServerSettings{"imap.mail.yahoo.com", 993, tls, "smtp.mail.yahoo.com", 465, tls,
                                                   IMAPUsernameStyle::fullEmail}},
      {MailProviderKind::fastmail, MailServerSettings{"imap.fastmail.com", 993, tls, "smtp.fastmail.com", 465, tls,
                                                      IMAPUsernameStyle::fullEmail}},
      {MailProviderKind::gmail, std::nullopt},
      {MailProviderKind::outlook, std::nullopt},
      {MailProviderKind::imap, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(mail::rawValue(c.kind));
    EXPECT_EQ(ServerPreset::settings(c.kind), c.settings);
    // The factory and the preset table must agree: make returns null exactly for the kinds without
    // a preset, such as outlook.
    EXPECT_EQ(mail::IMAPMailProvider::make(c.kind, "a@b.c") != nullptr, c.settings.has_value());
  }
  // A whole preset can be replaced, and restored.
  MailServerSettings local{"localhost", 1, MailTransportSecurity::plain, "localhost", 2, MailTransportSecurity::plain,
                           IMAPUsernameStyle::localPart};
  // The replacement stays in force for later calls in the same process, including those of other
  // tests, until nullopt is passed for the same kind. The checks in between use EXPECT, which does
  // not leave the test on failure, so the restoring call is still reached.
  ServerPreset::setForTesting(MailProviderKind::yahoo, local);
  EXPECT_EQ(ServerPreset::settings(MailProviderKind::yahoo), local);
  // The account id consists of the kind's raw name and the address. It does not contain the host,
  // so it stays the same while the preset points to localhost.
  EXPECT_EQ(mail::IMAPMailProvider::make(MailProviderKind::yahoo, "me@yahoo.com")->accountId(), "yahoo:me@yahoo.com");
  ServerPreset::setForTesting(MailProviderKind::yahoo, std::nullopt);
  EXPECT_EQ(ServerPreset::settings(MailProviderKind::yahoo)->imapHost, "imap.mail.yahoo.com");
}

TEST(ServerPresetTest, UsernamesAndHelpPages) {
  // Only the username style is set below; host, port and security play no part in the expected
  // login.
  MailServerSettings settings;
  struct Name {
    IMAPUsernameStyle style;
    std::string email;
    std::string login;
  };
  // fullEmail passes the address through untouched, including capitals and outer blanks. localPart
  // cuts at the first @, so "a@b@c" gives "a", and an address without an @ is used whole.
  for (const auto& c : std::vector<Name>{{IMAPUsernameStyle::fullEmail, " Ann@X.org ", " Ann@X.org "},
                                         {IMAPUsernameStyle::localPart, "ann@x.org", "ann"},
                                         {IMAPUsernameStyle::localPart, "a@b@c", "a"},
                                         {IMAPUsernameStyle::localPart, "nobody", "nobody"}}) {
    settings.usernameStyle = c.style;
    EXPECT_EQ(settings.imapUsername(c.email), c.login) << c.email;
  }
  struct Page {
    MailProviderKind kind;
    std::string email;
    std::optional<std::string> appPassword;
    std::optional<std::string> twoStep;
  };
  // For Gmail the trimmed address goes into the authuser parameter, with + written as %2B because
  // a bare + in a query can be read as a space; the @ stays as it is. Text without an @ is no
  // address, so the plain page is returned. The other kinds ignore the address, and in this table
  // only Gmail has a separate page for two-step verification.
  const std::vector<Page> pages = {
      {MailProviderKind::gmailIMAP, "  ann+x@gmail.com \n", "https://myaccount.google.com/apppasswords?authuser=ann%2Bx@gmail.com",
       "https://myaccount.google.com/signinoptions/twosv?authuser=ann%2Bx@gmail.com"},
      // Blanks and breaks beyond ASCII around a pasted address: no-break space, line separator.
      {MailProviderKind::gmailIMAP, "\u00A0ann@gmail.com\u2028", "https://myaccount.google.com/apppasswords?authuser=ann@gmail.com",
       "https://myaccount.google.com/signinoptions/twosv?authuser=ann@gmail.com"},
      {MailProviderKind::gmailIMAP, "no at sign", "https://myaccount.google.com/apppasswords",
       "https://myaccount.google.com/signinoptions/twosv"},
      {MailProviderKind::icloud, "a@icloud.com", "https://account.apple.com/", std::nullopt},
      {MailProviderKind::yahoo, "x", "https://login.yahoo.com/account/security/app-passwords", std::nullopt},
      {MailProviderKind::fastmail, "y@z", "https://app.fastmail.com/settings/security", std::nullopt},
      {MailProviderKind::outlook, "a@b.c", std::nullopt, std::nullopt},
  };
  for (const auto& c : pages) {
    SCOPED_TRACE(c.email);
    EXPECT_EQ(ServerPreset::appPasswordURL(c.kind, c.email), c.appPassword);
    EXPECT_EQ(ServerPreset::twoStepVerificationURL(c.kind, c.email), c.twoStep);
  }
}

TEST(MailServerSettingsTest, JsonNeedsEveryKeyAndExactRawValues) {
  const MailServerSettings settings{"imap.x", 993, MailTransportSecurity::tls, "smtp.x", 587,
                                    MailTransportSecurity::startTLS, IMAPUsernameStyle::localPart};
  const std::string json = settings.toJson();
  // The comparison is on the exact string, so key order and the lack of spaces are fixed here as
  // well as the values.
  EXPECT_EQ(json,
            R"({"imapHost":"imap.x","imapPort":993,"imapSecurity":"tls","smtpHost":"smtp.x","smtpPort":587,)"
            R"("smtpSecurity":"startTLS","usernameStyle":"localPart"})");
  EXPECT_EQ(MailServerSettings::fromJson(json), settings);
  struct Broken {
    const char* name;
    std::string from;
    std::string to;
  };
  // Each row damages one spot of valid JSON. The from text must occur in that JSON letter for
  // letter: otherwise find returns npos and replace throws instead of testing the parser. Since
  // the rest stays valid, a rejection can be put down to that one change.
  for (const auto& c : std::vector<Broken>{{"no usernameStyle", R"(,"usernameStyle":"localPart")", ""},
                                           {"TLS in capitals", R"("imapSecurity":"tls")", R"("imapSecurity":"TLS")"},
                                           {"port as text", R"("imapPort":993)", R"("imapPort":"993")"},
                                           {"fractional port", R"("smtpPort":587)", R"("smtpPort":587.5)"}}) {
    std::string text = json;
    text.replace(text.find(c.from), c.from.size(), c.to);
    EXPECT_FALSE(MailServerSettings::fromJson(text).has_value()) << c.name;
  }
}

TEST(IMAPMapTest, DisplayNamesAddressLinesAndMimeTypes) {
  EXPECT_EQ(mail::IMAPMap::displayName(" Ann Lee <ann@x.org> "), "Ann Lee");
  EXPECT_EQ(mail::IMAPMap::displayName("ann@x.org"), "ann@x.org");
  EXPECT_EQ(mail::IMAPMap::displayName("  not an address "), "not an address");
  // Entries are trimmed first and blank ones dropped, so no empty place is left between commas.
  // When nothing remains the result is nullopt rather than an empty line.
  EXPECT_EQ(mail::IMAPMap::addressLine({" a@x ", "  ", "b@y"}), "a@x, b@y");
  EXPECT_EQ(mail::IMAPMap::addressLine({" ", ""}), std::nullopt);
  EXPECT_EQ(mail::IMAPMap::cleanMimeType(" Text/HTML ; charset=UTF-8"), "text/html");
  // With no type before the semicolon, the generic binary type is used.
  EXPECT_EQ(mail::IMAPMap::cleanMimeType("; charset=x"), "application/octet-stream");
  // White space and line breaks beyond ASCII: no-break space, line separator, ideographic space.
  EXPECT_EQ(mail::IMAPMap::displayName("\u00A0not an address\u2028"), "not an address");
  EXPECT_EQ(mail::IMAPMap::addressLine({"\u00A0a@x", "\u3000", "b@y\u2028"}), "a@x, b@y");
  EXPECT_EQ(mail::IMAPMap::cleanMimeType("\u00A0Text/HTML\u3000; charset=UTF-8"), "text/html");
}

TEST(IMAPSendHeadersTest, HeadersRecipientsAndReplyTo) {
  const std::string folded =
      "To: Ann <ann@x.org>,\r\n\tBob <bob@y.org>\r\nCc: ANN@X.ORG, Cy <cy@z.org>\r\nBcc: hidden@q.org\r\n"
      "Reply-To:   back@x.org  \r\n\r\nTo: body@not.header\r\n";
  EXPECT_EQ(mail::IMAPSend::headerValues("to", folded), std::vector<std::string>{"Ann <ann@x.org>, Bob <bob@y.org>"});
  EXPECT_EQ(mail::IMAPSend::recipientAddresses(folded),
            (std::vector<std::string>{"ann@x.org", "bob@y.org", "cy@z.org"}));
  EXPECT_EQ(mail::IMAPSend::replyTo(folded), "back@x.org");
  // LF LF ends the block like CRLF CRLF; no empty line: all of it is the header.
  EXPECT_EQ(mail::IMAPSend::headerBlock("A: 1\nB: 2\n\nbody"), "A: 1\nB: 2");
  EXPECT_EQ(mail::IMAPSend::headerBlock("A: 1\r\nB: 2"), "A: 1\r\nB: 2");
  // A continuation line with no header before it is dropped, and so is a line without a colon. A
  // lone carriage return also ends a line, so "more" continues X-A: the pieces "v" and "more" are
  // trimmed and joined by one space.
  EXPECT_EQ(mail::IMAPSend::unfoldedHeaders(" orphan\nno colon\nX-A :  v \r  more\n"),
            (std::vector<mail::IMAPSend::Header>{{"X-A", "v more"}}));
  // A blank Reply-To counts the same as a missing one.
  EXPECT_EQ(mail::IMAPSend::replyTo("Reply-To:   \r\n\r\n"), std::nullopt);
  EXPECT_EQ(mail::IMAPSend::replyTo("To: a@b\r\n\r\n"), std::nullopt);
  // A byte that is not valid UTF-8 is replaced by U+FFFD, so the header block can still be used as
  // text.
  EXPECT_EQ(mail::IMAPSend::headerBlock(std::string("S: \xFF\r\n\r\n")), "S: \uFFFD");
}

// A message id must be a decimal number that fits in 32 bits. One leading plus and leading zeros
// are accepted, blanks and other signs are not. 4294967295 is the largest value; 4294967296 must
// fail rather than wrap round to 0. The error repeats the id as given.
TEST(IMAPMailProviderTest, MessageIdsAreUIDs) {
  for (const auto& [id, uid] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"0", 0}, {"42", 42}, {"+42", 42}, {"007", 7}, {"4294967295", 4294967295u}}) {
    EXPECT_EQ(mail::IMAPMailProvider::parseUID(id), uid) << id;
  }
  for (const std::string id : {"", " 1", "1 ", "-1", "+", "++1", "1a", "4294967296", "99999999999999999999"}) {
    EXPECT_EQ(mail::IMAPMailProvider::parseUID(id).error(), MailError::decode("imap: bad message id " + id)) << id;
  }
}

TEST(ImapIdleConfigTest, ReconnectDelaysDoubleUpToTheCapWithJitter) {
  const posix::ImapIdleConfig config;
  EXPECT_EQ(config.renewalInterval, 285);
  EXPECT_EQ(config.noopInterval, 300);
  EXPECT_EQ(config.doneTimeout, 15);
  EXPECT_FALSE(config.noopAfterIdle);
  struct Case {
    int attempt;
    double spread;
    double delay;
  };
  // The delay is 2 to the power of attempt - 1, held at 120: attempt 7 gives 64, attempt 8 would
  // give 128 and gets 120. Attempt 0 counts as 1. Spread runs from -1 to 1 here and shifts the
  // delay by up to a fifth. It is applied after the cap: attempt 8 with -1 gives 120 * 0.8 = 96,
  // not 128 * 0.8 = 102.4.
  for (const auto& c : std::vector<Case>{{1, 0, 1},
                                         {2, 0, 2},
                                         {7, 0, 64},
                                         {8, 0, 120},
                                         {20, 0, 120},
                                         {1, 1, 1.2},
                                         {1, -1, 0.8},
                                         {8, -1, 96},
                                         {0, 0, 1}}) {
    EXPECT_DOUBLE_EQ(config.reconnectDelay(c.attempt, c.spread), c.delay) << c.attempt << " " << c.spread;
  }
  posix::ImapIdleConfig wide;
  // With jitter 2 and spread -1 the formula gives 1 * (1 - 2) = -1, which has to be raised to 0.
  wide.reconnectJitter = 2;
  EXPECT_EQ(wide.reconnectDelay(1, -1), 0);  // never below zero
}

TEST(InlineImageRewriterTest, ReferencesMatchTheirNormalisedIds) {
  using mail::InlineImageRewriter::normalizeID;
  // Outer blanks, the cid: prefix and the angle brackets are removed and letters made lower case,
  // so a Content-ID and a reference to it meet in one form.
  EXPECT_EQ(normalizeID("  CID:<Logo@X> "), "logo@x");
  EXPECT_EQ(mail::InlineImageRewriter::dataURI(" ", "AA=="), "data:application/octet-stream;base64,AA==");
  // Keys must already be in normalised form, since references are normalised before the lookup.
  // CID:Logo@X becomes logo@x and is found; cid:other has no entry and its tag stays as written.
  const std::map<std::string, std::string> uris = {{"logo@x", "data:L"}};
  EXPECT_EQ(mail::InlineImageRewriter::rewrite("<img src=\"CID:Logo@X\"><img src=cid:other>", uris),
            "<img src=\"data:L\"><img src=cid:other>");
}

TEST(MailBodyTextTest, DeclaredThenGuessedCharacterSets) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> charset;
    std::string text;
  };
  // A declared set is tried first. The byte E9 at the end of the text is an unfinished UTF-8
  // sequence, so the false declaration is passed over and guessing yields é. Without a
  // declaration, 93 and 94 cannot start a UTF-8 character and read as Windows-1252 quotes. 81 is
  // unassigned there, so Latin-1, which maps each byte to the code point of equal value, comes
  // last and gives U+0081.
  for (const auto& c : std::vector<Case>{{"declared Latin-1", "caf\xE9", "ISO-8859-1", "café"},
                                         {"declared, invalid in it: guessed", "caf\xE9", "UTF-8", "café"},
                                         {"unknown name reads as UTF-8", "caf\xC3\xA9", "x-no-such-set", "café"},
                                         {"undeclared Windows-1252", "\x93q\x94", std::nullopt, "\u201Cq\u201D"},
                                         {"undeclared, not Windows-1252: Latin-1", "\x81", std::nullopt, "\u0081"}}) {
    EXPECT_EQ(mail::MailBodyText::decode(c.bytes, c.charset), c.text) << c.name;
  }
}

TEST(TypeRegistryTest, PreferredExtensionsFromTheSystemTable) {
  // Parameters after the semicolon and letter case do not affect the lookup. A type that is not
  // found gives nullopt, so a caller has to choose its own fallback.
  EXPECT_EQ(platform::TypeRegistry::preferredExtension("application/PDF; name=x"), "pdf");
  EXPECT_EQ(platform::TypeRegistry::preferredExtension("text/plain"), "txt");
  EXPECT_EQ(platform::TypeRegistry::preferredExtension("application/x-no-such-type"), std::nullopt);
}

}  // namespace
