/*
 * Tests the writer that turns a MIMEMessage into mail text, along with its helpers for encoded
 * words, parameters, content types, boundaries and message ids. Most tests fill in a message,
 * often from plainMessage(), write it, and compare exact bytes or read the result back. The
 * reading side is the small set of functions at the top plus readParts, which undo folding and
 * encoding without using the writer's code. rfc5322() yields the text itself, while
 * checkedRfc5322() yields either that text or a refusal naming the header. Each test builds its
 * own message, so their order does not matter.
 */
#include "mail/message/MIMEMessage.h"

#include "mail/message/RFC2047.h"
#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace mail;

namespace {

// Tue, 15 Dec 2026 10:36:48 +0000
constexpr platform::Date kDate = 819023808;

// Date and Message-ID are fixed, so the written text is the same on each run and can be compared
// byte for byte. The Message-ID also decides the boundary once a test adds attachments.
MIMEMessage plainMessage() {
  MIMEMessage message;
  message.from = "Ann Example <ann@example.com>";
  message.to = {{"Bob", "bob@example.org"}};
  message.subject = "Hello";
  message.body = "Hi Bob,\nsee you.";
  message.date = kDate;
  message.messageID = "<0f8c2a4e-1b3d-4c5e-8f70-a1b2c3d4e5f6@example.com>";
  return message;
}

// Taking a string_view lets a caller pass an explicit length, so data with a zero byte in it is
// not cut short as a plain literal would be.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The result ends before the blank line and lacks the CRLF of the last header. Without a blank
// line, find gives npos and the whole text comes back.
std::string headerBlock(const std::string& message) { return message.substr(0, message.find("\r\n\r\n")); }

// Splits at CRLF pairs only, so a lone CR or LF stays inside its line. Text that ends in CRLF
// gives an empty last entry: "a\r\n" becomes "a" and "", which the tests that count lines rely on.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 2;
  }
}

// Undoes folding: a CRLF followed by white space joins the lines.
std::string unfolded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\r\n ") == 0) {
      // Together with the loop's own increment this skips CR and LF but not the space, which is
      // copied on the next round: "a\r\n b" becomes "a b". The writer folds at spaces that are
      // already in the value, so keeping this one restores the value exactly.
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The longest line of the whole message, its final CRLF aside.
std::size_t longestLine(const std::string& message) {
  std::size_t longest = 0;
  for (const std::string& line : lines(message)) longest = std::max(longest, line.size());
  return longest;
}

// The text of every "=?UTF-8?B?…?=" word in `text`, decoded and joined.
std::string decodedWords(const std::string& text) {
  std::string out;
  for (std::size_t at = text.find("=?UTF-8?B?"); at != std::string::npos; at = text.find("=?UTF-8?B?", at)) {
    // The opening mark is 10 characters long, so the payload starts at at + 10. Base64 has no
    // question mark, so the next "?=" is the end of this word.
    const std::size_t end = text.find("?=", at + 10);
    const auto chunk = platform::base64Decode(text.substr(at + 10, end - at - 10));
    // This text stands in for a decoding failure, so the caller's comparison fails with a readable
    // message instead of dereferencing an empty optional.
    if (!chunk) return "(bad base64)";
    out.append(chunk->begin(), chunk->end());
    at = end + 2;
  }
  return out;
}

// The value of parameter `name` in an unfolded header line, read as RFC 2231 continuations
// (name*0*=UTF-8''…; name*1*=…) or as one quoted value.
std::string parameterValue(const std::string& line, const std::string& name) {
  std::string encoded;
  // Segments are looked up by number, starting at 0, and the first missing number ends the loop.
  // They are joined while still percent-encoded, because only segment 0 carries the charset mark.
  for (int segment = 0;; ++segment) {
    const std::string key = name + "*" + std::to_string(segment) + "*=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) break;
    const std::size_t end = line.find(';', at);
    encoded += line.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
  }
  // No numbered segment was found, so the value is taken from the quoted form. It is read up to
  // the next quote with no unescaping, which fits values that contain no quote or backslash.
  if (encoded.empty()) {
    const std::size_t at = line.find(name + "=\"");
    return line.substr(at + name.size() + 2, line.find('"', at + name.size() + 2) - at - name.size() - 2);
  }
  if (!encoded.starts_with("UTF-8''")) return "(no charset)";
  std::string out;
  // Starts at 7 to step over "UTF-8''". A percent sign and its two hex digits make one byte, so
  // %C3%9C gives the two bytes of "Ü".
  for (std::size_t i = 7; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out += encoded[i];
      continue;
    }
    out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

// Unfolds the whole message first, so a header spread over several lines comes back as one. The
// search covers part headers too and returns the first match. It needs a CRLF before the prefix,
// so it cannot find the very first header line; a missing header gives an empty string.
std::string headerLine(const std::string& message, const std::string& prefix) {
  const std::string text = unfolded(message);
  const std::size_t at = text.find("\r\n" + prefix);
  if (at == std::string::npos) return {};
  return text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
}

// The body's single LF is written as CRLF before encoding, which is the "0K" inside the base64
// text. Comparing the whole message also pins the order of the headers.
TEST(MIMEMessageTest, PlainMessageIsWrittenByteForByte) {
  EXPECT_EQ(plainMessage().rfc5322(),
            "From: Ann Example <ann@example.com>\r\n"
            "To: Bob <bob@example.org>\r\n"
            "Subject: Hello\r\n"
            "Date: Tue, 15 Dec 2026 10:36:48 +0000\r\n"
            "Message-ID: <0f8c2a4e-1b3d-4c5e-8f70-a1b2c3d4e5f6@example.com>\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "\r\n"
            "SGkgQm9iLA0Kc2VlIHlvdS4=\r\n");
}

// Covers each form a name can take: encoded, quoted, escaped and absent. The CSV type carries a
// parameter, so the part falls back to application/octet-stream. Attachment bytes are kept as they
// are: the CSV still has bare LF after decoding, unlike the text body.
TEST(MIMEMessageTest, ReplyWithAttachmentsIsWrittenByteForByte) {
  MIMEMessage message;
  message.from = "Zoë <zoe@example.com>";
  message.to = {{std::nullopt, "bob@example.org"}};
  message.cc = {{"Smith, John", "john@example.org"}, {"Grüße, Jörg", "joerg@example.de"}, {"Say \"Hi\"", "hi@example.org"}};
  message.subject = "Ünïcødé";
  message.body = "Body";
  message.date = kDate;
  message.inReplyTo = "<parent@example.org>";
  message.references = "<root@example.org> <parent@example.org>";
  message.messageID = "<6a1e0c44-9d2b-4f1a-b3c5-d7e8f9a0b1c2@example.com>";
  // The length of 9 counts seven letters and the two control bytes; without it the view would stop
  // at the zero byte.
  message.attachments = {{"image.png", "image/png", bytes(std::string_view("PNGDATA\0\1", 9))},
                         {"Übersicht.csv", "text/csv; charset=utf-8", bytes("a,b\n1,2\n")}};
  const std::string boundary = "----=_Tarnfold_Part_6a1e0c44-9d2b-4f1a-b3c5-d7e8f9a0b1c2";
  EXPECT_EQ(message.rfc5322(),
            "From: =?UTF-8?B?Wm/Dqw==?= <zoe@example.com>\r\n"
            "To: bob@example.org\r\n"
            "Cc: \"Smith, John\" <john@example.org>, =?UTF-8?B?R3LDvMOfZSwgSsO2cmc=?= <joerg@example.de>, "
            "\"Say \\\"Hi\\\"\" <hi@example.org>\r\n"
            "Subject: =?UTF-8?B?w5xuw69jw7hkw6k=?=\r\n"
            "Date: Tue, 15 Dec 2026 10:36:48 +0000\r\n"
            "Message-ID: <6a1e0c44-9d2b-4f1a-b3c5-d7e8f9a0b1c2@example.com>\r\n"
            "In-Reply-To: <parent@example.org>\r\n"
            "References: <root@example.org> <parent@example.org>\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n"
            "\r\n"
            "--" + boundary + "\r\n"
            "Content-Type: text/plain; charset=\"UTF-8\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "\r\n"
            "Qm9keQ==\r\n"
            "--" + boundary + "\r\n"
            "Content-Type: image/png; name=\"image.png\"\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"image.png\"\r\n"
            "\r\n"
            "UE5HREFUQQAB\r\n"
            "--" + boundary + "\r\n"
            "Content-Type: application/octet-stream; name*=UTF-8''%C3%9Cbersicht.csv\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename*=UTF-8''%C3%9Cbersicht.csv\r\n"
            "\r\n"
            "YSxiCjEsMgo=\r\n"
            "--" + boundary + "--\r\n");
}

TEST(MIMEMessageTest, BodyLineBreaksBecomeCRLFAndBase64LinesAre76Characters) {
  MIMEMessage message = plainMessage();
  // All three kinds of line break end up as one CRLF each, and the CRLF pair is not doubled. The
  // ten resulting bytes encode to 16 characters.
  message.body = "a\rb\nc\r\nd";
  EXPECT_TRUE(message.rfc5322().ends_with("\r\n\r\nYQ0KYg0KYw0KZA==\r\n"));

  // 114 bytes are 38 groups of three, so 38 times 4 gives 152 characters, exactly two lines of 76.
  // This is the edge where a writer could add a stray empty line after the last full one.
  message.body = std::string(114, 'x');  // 152 base64 characters
  const std::string body = message.rfc5322().substr(message.rfc5322().find("\r\n\r\n") + 4);
  ASSERT_EQ(lines(body).size(), 3u);  // two full lines and the empty rest after the final CRLF
  EXPECT_EQ(lines(body)[0].size(), 76u);
  EXPECT_EQ(lines(body)[1].size(), 76u);
  EXPECT_EQ(lines(body)[2], "");

  message.body = "";
  // An empty body still gets its closing CRLF, hence three in a row: the end of the last header,
  // the blank line, and the end of the empty body.
  EXPECT_TRUE(message.rfc5322().ends_with("Content-Transfer-Encoding: base64\r\n\r\n\r\n"));
}

TEST(MIMEMessageTest, EmptyToIsStillWrittenAndCcOnlyWhenGiven) {
  MIMEMessage message = plainMessage();
  message.to = {};
  const std::vector<std::string> header = lines(headerBlock(message.rfc5322()));
  // Index 1 works because From is written first and To directly after it, even when there is no
  // recipient.
  EXPECT_EQ(header[1], "To: ");
  for (const std::string& line : header) EXPECT_FALSE(line.starts_with("Cc:")) << line;
  for (const std::string& line : header) EXPECT_FALSE(line.starts_with("In-Reply-To:")) << line;
}

// A full word holds 45 bytes, which become 60 base64 characters without padding, or 72 with the 12
// characters of the marks. In the last case a cut after 45 bytes would fall inside the two-byte
// "é", so the first word stops at 44 and ends with padding.
TEST(MIMEMessageTest, EncodedWordsSplitBetweenCharactersAtFortyFiveBytes) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain ascii stays as typed", "plain ascii stays as typed"},
      {std::string(46, 'a') + "é",  // 48 bytes: the first word takes 45 letters
       "=?UTF-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh?=\r\n =?UTF-8?B?YcOp?="},
      {std::string(44, 'a') + "é",  // 46 bytes: é may not be cut in half, so it starts the next word
       "=?UTF-8?B?YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWE=?=\r\n =?UTF-8?B?w6k=?="},
  };
  for (const Case& c : cases) EXPECT_EQ(RFC2047::encodeIfNeeded(c.text), c.expected) << c.text;
}

TEST(MIMEMessageTest, LongNonASCIISubjectBecomesShortWordsThatDecodeBack) {
  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "Ünïcødé ✓ 😀 ";
  const std::string encoded = RFC2047::encodeIfNeeded(subject);
  std::string decoded;
  // The encoded text has no CRLF at its end, so lines() yields no empty last entry that would fail
  // the checks below. Each further line begins with the folding space, which is not part of the
  // word.
  for (const std::string& line : lines(encoded)) {
    const std::string word = line.starts_with(" ") ? line.substr(1) : line;
    ASSERT_LE(word.size(), 72u);
    ASSERT_TRUE(word.starts_with("=?UTF-8?B?") && word.ends_with("?="));
    // Drops the 10 characters of the opening mark and the 2 of the closing one. Each word is
    // decoded by itself, since each must be complete base64.
    const auto chunk = platform::base64Decode(word.substr(10, word.size() - 12));
    ASSERT_TRUE(chunk.has_value());
    decoded.append(chunk->begin(), chunk->end());
  }
  EXPECT_EQ(decoded, subject);
}

// A comma, quote or backslash makes a name quoted, with the latter two escaped by a backslash; a
// non-ASCII name becomes an encoded word. A space alone needs neither. An empty name is treated
// like a missing one, so the address stands without angle brackets.
TEST(MIMEMessageTest, DisplayNamesAreQuotedEncodedOrBare) {
  MIMEMessage message = plainMessage();
  message.to = {{"Smith, John", "j@x.org"},
                {"O\"Brien \\ Co", "o@x.org"},
                {"José", "jose@x.org"},
                {std::nullopt, "bare@x.org"},
                {"", "empty@x.org"},
                {"Plain Name", "p@x.org"}};
  EXPECT_EQ(lines(headerBlock(message.rfc5322()))[1],
            "To: \"Smith, John\" <j@x.org>, \"O\\\"Brien \\\\ Co\" <o@x.org>, =?UTF-8?B?Sm9zw6k=?= <jose@x.org>, "
            "bare@x.org, empty@x.org, Plain Name <p@x.org>");
}

// Every CR and LF a header value brings is a space by the time it is written: a hostile
// name, subject or id can never start a header line of its own (the SMTP envelope trusts it).
TEST(MIMEMessageTest, LineBreaksInHeaderValuesNeverStartNewHeaders) {
  MIMEMessage message = plainMessage();
  message.from = "Eve\r\nBcc: spy@evil.example <eve@example.com>";
  message.to = {{"Bob\r\nBcc: a@evil.example", "bob@example.org\nBcc: b@evil.example"}};
  message.cc = {{"Ĉarl\rBcc: c@evil.example", "carl@example.org"}};
  message.subject = "Hi\r\nBcc: d@evil.example\r\n\r\nInjected body";
  message.messageID = "<id@example.com>\r\nBcc: e@evil.example";
  message.inReplyTo = "<p@example.org>\nBcc: f@evil.example";
  message.references = "<r@example.org>\rBcc: g@evil.example";
  message.attachments = {{"x\r\nBcc: h@evil.example.txt", "text/plain\r\nBcc: i@evil.example", bytes("x")}};
  const std::string written = message.rfc5322();
  // The block ends at the first blank line, so if the one inside the subject got through, the list
  // below would come out short and the count would not match.
  const std::string header = headerBlock(written);
  const std::vector<std::string> names = {"From: ", "To: ", "Cc: ", "Subject: ", "Date: ", "Message-ID: ",
                                          "In-Reply-To: ", "References: ", "MIME-Version: ", "Content-Type: "};
  const std::vector<std::string> headerLines = lines(header);
  // Has to come before the loop, which indexes headerLines by the positions in names, and has to
  // stop the test when the counts differ.
  ASSERT_EQ(headerLines.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(headerLines[i].starts_with(names[i])) << headerLines[i];
  // Each CR and each LF turns into its own space, so one CRLF leaves two spaces and the double
  // CRLF leaves four.
  EXPECT_EQ(headerLines[3], "Subject: Hi  Bcc: d@evil.example    Injected body");
  // No stray CR or LF anywhere outside CRLF pairs.
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\r') {
      // For a CR in the last position this reads the string's terminating null character, which is
      // a defined read and makes the assertion fail as it should.
      ASSERT_EQ(written[i + 1], '\n') << i;
    }
    if (written[i] == '\n') {
      ASSERT_EQ(written[i - 1], '\r') << i;
    }
  }
  for (const std::string& line : lines(written)) EXPECT_FALSE(line.starts_with("Bcc")) << line;
}

TEST(MIMEMessageTest, OverlongHeaderLinesAreFoldedWithinNineHundredNinetyEightOctets) {
  MIMEMessage message = plainMessage();
  std::string words;
  // Gives about 2,290 characters with a space after each word, so the subject must be folded but
  // has many places for it.
  for (int i = 0; i < 300; ++i) words += "word" + std::to_string(i) + " ";
  message.subject = words;
  for (int i = 0; i < 60; ++i) message.to.push_back({"Recipient " + std::to_string(i), "r" + std::to_string(i) + "@example.org"});
  const std::string header = headerBlock(message.rfc5322());
  for (const std::string& line : lines(header)) EXPECT_LE(line.size(), 998u);
  // The trailing space of words is part of the expected text, so folding may neither drop nor add
  // white space.
  EXPECT_NE(unfolded(header).find("Subject: " + words + "\r\n"), std::string::npos);

  // A subject with nowhere to fold becomes encoded words, still one logical header.
  message.subject = std::string(2000, 'x');
  const std::string unbroken = headerBlock(message.rfc5322());
  for (const std::string& line : lines(unbroken)) EXPECT_LE(line.size(), 998u);
  // "eHh4" is base64 for "xxx", so the match shows that the encoded words start with the subject's
  // own first letters.
  EXPECT_NE(unbroken.find("Subject: =?UTF-8?B?eHh4"), std::string::npos);

  // Under the limit nothing changes, however long.
  message.subject = std::string(980, 'y');
  // With "Subject: " in front the line has 989 characters, still under 998, so it is neither
  // folded nor encoded.
  EXPECT_NE(message.rfc5322().find("\r\nSubject: " + std::string(980, 'y') + "\r\n"), std::string::npos);
}

// One character outside printable ASCII, such as "é" or a tab, switches the whole value to the
// percent form. There a space, percent sign, asterisk, quote mark or parenthesis is escaped too,
// while characters like "!" and "~" stay. An empty value keeps the quoted form.
TEST(MIMEMessageTest, HeaderParametersUseQuotesForPrintableASCIIAndRFC2231Otherwise) {
  struct Case {
    std::string name, value, expected;
  };
  const std::vector<Case> cases = {
      {"filename", "report 2026.pdf", "filename=\"report 2026.pdf\""},
      {"name", "a\\b\"c.txt", "name=\"a\\\\b\\\"c.txt\""},
      {"filename", "Übersicht.csv", "filename*=UTF-8''%C3%9Cbersicht.csv"},
      {"filename", "é!#$&+-.^_`|~ %*'().txt", "filename*=UTF-8''%C3%A9!#$&+-.^_`|~%20%25%2A%27%28%29.txt"},
      {"filename", "tab\there", "filename*=UTF-8''tab%09here"},
      {"filename", "", "filename=\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(MIMEMessage::headerParam(c.name, c.value), c.expected) << c.value;
}

// A type passes unchanged, letter case included, when it has exactly one slash with a token on
// both sides. Otherwise the whole value is replaced; a parameter is not cut off to rescue the type
// before it.
TEST(MIMEMessageTest, OnlyBareTypeSubtypeTokensPassAsContentTypes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"image/png", "image/png"},
      {"application/vnd.ms-excel", "application/vnd.ms-excel"},
      {"Text/Plain", "Text/Plain"},
      {"text/plain; charset=utf-8", "application/octet-stream"},
      {"textplain", "application/octet-stream"},
      {"text/", "application/octet-stream"},
      {"/plain", "application/octet-stream"},
      {"a/b/c", "application/octet-stream"},
      {"", "application/octet-stream"},
      {"text/pl ain", "application/octet-stream"},
      {"text/\"x\"", "application/octet-stream"},
      {"tëxt/plain", "application/octet-stream"},
  };
  for (const auto& [type, expected] : cases) EXPECT_EQ(MIMEMessage::safeMimeType(type), expected) << type;
}

// The suffix is the first non-empty piece between the at signs once the angle brackets are gone,
// so a leading at sign is skipped. With no such piece the word "message" takes its place.
TEST(MIMEMessageTest, BoundaryComesFromTheMessageIDLocalPart) {
  MIMEMessage message = plainMessage();
  message.attachments = {{"a.txt", "text/plain", bytes("a")}, {"b.txt", "text/plain", bytes("b")}, {"c.txt", "text/plain", bytes("")}};
  const struct {
    std::string messageID, boundary;
  } cases[] = {
      {"<0f8c2a4e-1b3d-4c5e-8f70-a1b2c3d4e5f6@example.com>", "----=_Tarnfold_Part_0f8c2a4e-1b3d-4c5e-8f70-a1b2c3d4e5f6"},
      {"<>", "----=_Tarnfold_Part_message"},
      {"<@@>", "----=_Tarnfold_Part_message"},
      {"<@local@host>", "----=_Tarnfold_Part_local"},
      {"plain", "----=_Tarnfold_Part_plain"},
  };
  for (const auto& c : cases) {
    message.messageID = c.messageID;
    const std::string written = message.rfc5322();
    EXPECT_NE(written.find("boundary=\"" + c.boundary + "\"\r\n"), std::string::npos) << c.messageID;
    std::size_t parts = 0;
    // The search text ends in CRLF right after the boundary, so the closing delimiter, which has
    // two more dashes, is not counted. The empty third attachment still counts as a part.
    for (std::size_t at = written.find("--" + c.boundary + "\r\n"); at != std::string::npos;
         at = written.find("--" + c.boundary + "\r\n", at + 1)) {
      ++parts;
    }
    EXPECT_EQ(parts, 4u);  // the text part and three attachments
    EXPECT_TRUE(written.ends_with("\r\n--" + c.boundary + "--\r\n"));
  }
}

// The parts between the delimiter lines of `boundary`, each its header lines and its body decoded
// from base64; none when the delimiters are not where a reader looks for them.
struct ReadPart {
  // Lines are stored as written: a folded header takes up several entries.
  std::vector<std::string> headers;
  std::string body;
};
std::optional<std::vector<ReadPart>> readParts(const std::string& message, const std::string& boundary) {
  const std::vector<std::string> all = lines(message.substr(message.find("\r\n\r\n") + 4));
  std::vector<ReadPart> parts;
  bool closed = false;
  bool inHeaders = false;
  std::string encoded;
  // Completes the part that a delimiter has just ended. At the first delimiter there is no part
  // yet, so there is nothing to decode; a false result means the collected text was not valid
  // base64.
  const auto finish = [&] {
    if (parts.empty()) return true;
    const auto decoded = platform::base64Decode(encoded);
    if (!decoded) return false;
    parts.back().body.assign(decoded->begin(), decoded->end());
    encoded.clear();
    return true;
  };
  for (const std::string& line : all) {
    if (closed) {
      // The one line allowed here is the empty entry that lines() makes from the final CRLF.
      if (!line.empty()) return std::nullopt;  // nothing after the closing delimiter
      continue;
    }
    if (line == "--" + boundary || line == "--" + boundary + "--") {
      // The previous part must be finished before a new one is added, because finish() stores the
      // decoded text in parts.back().
      if (!finish()) return std::nullopt;
      closed = line.ends_with("--" + boundary + "--");
      if (!closed) parts.emplace_back();
      inHeaders = true;
      continue;
    }
    // Rejects a boundary that shows up within a header or body line, as well as text before the
    // first delimiter. The latter check also guards the parts.back() calls below.
    if (line.find(boundary) != std::string::npos || parts.empty()) return std::nullopt;
    // Only the first blank line separates headers from body; after that, blank lines add nothing
    // to the encoded text.
    if (inHeaders && line.empty()) {
      inHeaders = false;
    } else if (inHeaders) {
      parts.back().headers.push_back(line);
    } else {
      encoded += line;
    }
  }
  if (!closed) return std::nullopt;
  return parts;
}

// A local part no boundary can hold, too long (1,140 bytes, with spaces the Message-ID line
// folds at) or with a quote, gives way to a fixed-length digest: every line stays within 998
// octets, the boundary shows only as delimiters, and the parts read back whole.
TEST(MIMEMessageTest, ALocalPartNoBoundaryCanHoldGivesWayToADigest) {
  std::string longLocal;
  while (longLocal.size() < 1140) longLocal += "part ";
  longLocal.resize(1140);
  const std::string fifty(50, 'f');  // the prefix and 50 characters: 70, the longest boundary
  const struct {
    const char* what;
    std::string messageID;
    std::optional<std::string> keptLocal;  // the boundary's suffix when the local part stays
  } cases[] = {
      {"1,140-byte local part", "<" + longLocal + "@example.com>", std::nullopt},
      {"quote in the local part", "<a\"b@example.com>", std::nullopt},
      {"quote and backslash", "<\"\\\"@example.com>", std::nullopt},
      {"space in the local part", "<a b@example.com>", std::nullopt},
      {"longest local part kept", "<" + fifty + "@example.com>", fifty},
      {"one character more", "<" + fifty + "g@example.com>", std::nullopt},
      {"allowed punctuation", "<a'(b)+c_d,e-f.g/h:i=j?k@example.com>", std::string("a'(b)+c_d,e-f.g/h:i=j?k")},
  };
  MIMEMessage message = plainMessage();
  // The first attachment contains a line of two dashes and the second a zero byte and 0xFF, so
  // both must come back unchanged although they look like a delimiter or are not text.
  message.attachments = {{"a.txt", "text/plain", bytes("first\r\n--\r\n")}, {"b.bin", "application/octet-stream", bytes(std::string_view("\x00\xff", 2))}};
  std::set<std::string> digests;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    message.messageID = c.messageID;
    const auto written = message.checkedRfc5322();
    ASSERT_TRUE(written.has_value()) << written.error();
    EXPECT_LE(longestLine(*written), 998u);
    // headerLine unfolds the text, so this finds the boundary even if the writer moved the
    // parameter to a line of its own.
    const std::string typeLine = headerLine(*written, "Content-Type: multipart/mixed;");
    const std::string lead = "Content-Type: multipart/mixed; boundary=\"";
    ASSERT_TRUE(typeLine.starts_with(lead)) << typeLine;
    ASSERT_TRUE(typeLine.ends_with("\""));
    const std::string boundary = typeLine.substr(lead.size(), typeLine.size() - lead.size() - 1);
    ASSERT_TRUE(boundary.starts_with("----=_Tarnfold_Part_"));
    // The fixed prefix is 20 characters long, and the rest is either the local part or the digest.
    // With a digest of 40 the boundary has 60 characters, within the limit of 70.
    const std::string suffix = boundary.substr(20);
    if (c.keptLocal) {
      EXPECT_EQ(suffix, *c.keptLocal);
    } else {
      EXPECT_EQ(suffix.size(), 40u);
      EXPECT_TRUE(std::ranges::all_of(suffix, [](char h) { return std::isdigit(static_cast<unsigned char>(h)) || (h >= 'a' && h <= 'f'); }))
          << suffix;
      digests.insert(suffix);
    }
    EXPECT_LE(boundary.size(), 70u);
    // The writer is a pure function of the fields: the same id, the same boundary.
    EXPECT_EQ(message.checkedRfc5322(), written);

    const auto parts = readParts(*written, boundary);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 3u);
    // The body was set with a bare LF, and the text part reads back with CRLF.
    EXPECT_EQ((*parts)[0].body, "Hi Bob,\r\nsee you.");
    EXPECT_EQ((*parts)[1].body, "first\r\n--\r\n");
    EXPECT_EQ((*parts)[2].body, std::string("\x00\xff", 2));
    EXPECT_EQ((*parts)[1].headers.front(), "Content-Type: text/plain; name=\"a.txt\"");
  }
  EXPECT_EQ(digests.size(), 5u);  // each id its own digest
}

TEST(MIMEMessageTest, DateIsUTCWithWholeSeconds) {
  MIMEMessage message = plainMessage();
  // The value is -978307200.25, a quarter of a second before 1970. It must be rounded down to
  // reach 23:59:59; cutting the fraction towards zero would give midnight of the next day. Date 0
  // below shows that seconds count from the start of 2001.
  message.date = -978307201 + 0.75;  // 1969-12-31 23:59:59.75 UTC
  EXPECT_NE(message.rfc5322().find("\r\nDate: Wed, 31 Dec 1969 23:59:59 +0000\r\n"), std::string::npos);
  message.date = 0;
  EXPECT_NE(message.rfc5322().find("\r\nDate: Mon, 01 Jan 2001 00:00:00 +0000\r\n"), std::string::npos);
}

// Only the first address of a list counts, and its domain comes back in lower case. The last at
// sign decides, since a quoted local part may hold one itself. Nothing after the at sign gives no
// result, the same as having no at sign.
TEST(MIMEMessageTest, DomainOfTakesTheFirstAddressAfterItsLastAtSign) {
  EXPECT_EQ(MIMEMessage::domainOf("Ann <ann@Example.COM>, bob@other.org"), "example.com");
  EXPECT_EQ(MIMEMessage::domainOf("\"odd@name\"@Host.Example"), "host.example");
  EXPECT_EQ(MIMEMessage::domainOf("no-at-sign <local>"), std::nullopt);
  EXPECT_EQ(MIMEMessage::domainOf("trailing@"), std::nullopt);
  EXPECT_EQ(MIMEMessage::domainOf(""), std::nullopt);
}

TEST(MIMEMessageTest, MessageIDIsARandomUUIDAtTheSendersDomain) {
  // Replaces the random source, so the whole id can be compared, including the change of the UUID
  // to lower case. The second call has no domain in its sender and so shows the fallback domain.
  const auto fixed = [] { return *platform::Uuid::fromString("F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF"); };
  EXPECT_EQ(MIMEMessage::makeMessageID("Ann <ann@Example.com>", "tarnfold.invalid", fixed),
            "<f0f1f2f3-f4f5-46f7-b8f9-fafbfcfdfeff@example.com>");
  EXPECT_EQ(MIMEMessage::makeMessageID("nobody", "tarnfold.invalid", fixed),
            "<f0f1f2f3-f4f5-46f7-b8f9-fafbfcfdfeff@tarnfold.invalid>");
  const std::string fresh = MIMEMessage::makeMessageID("a@b.c", "x", {});
  // Adds up the opening bracket, 36 characters of UUID, the at sign, the three of "b.c" and the
  // closing bracket.
  EXPECT_EQ(fresh.size(), 1 + 36 + 1 + 3 + 1);
  EXPECT_NE(fresh, MIMEMessage::makeMessageID("a@b.c", "x", {}));
}

// Inputs that a fuzzing run found carried past 998 octets: each now yields a message whose
// every line fits, and what it carried still reads back.
TEST(MIMEMessageTest, OverlongIdsNamesAndFileNamesStayWithinTheLineLimit) {
  const std::string longId = "<" + std::string(1200 - 14, 'i') + "@example.org>";  // 1,200 octets
  // The 14 subtracted are the brackets and the domain with its at sign. At 997 octets the id fits
  // only on a continuation line, where the folding space brings it to 998.
  const std::string fittingId = "<" + std::string(997 - 14, 'f') + "@example.org>";  // just fits a line

  // A reply to a message with a 1,200-byte Message-ID leaves that id out.
  MIMEMessage reply = plainMessage();
  reply.inReplyTo = longId;
  reply.references = "<root@example.org> " + longId;
  std::string written = reply.rfc5322();
  EXPECT_LE(longestLine(written), 998u);
  EXPECT_EQ(written.find("In-Reply-To:"), std::string::npos);
  EXPECT_EQ(headerLine(written, "References: "), "References: <root@example.org>");

  reply.inReplyTo = fittingId;
  // The two ids are separated by a tab, so other white space than a space must split the list as
  // well. The long id is dropped and the one that fits remains.
  reply.references = longId + "\t" + fittingId;
  written = reply.rfc5322();
  EXPECT_LE(longestLine(written), 998u);
  EXPECT_NE(written.find("\r\nIn-Reply-To:\r\n " + fittingId + "\r\n"), std::string::npos);
  EXPECT_EQ(headerLine(written, "References: "), "References: " + fittingId);
  // With its only id left out, the header is not written at all, rather than written empty.
  reply.references = longId;
  EXPECT_EQ(reply.rfc5322().find("References:"), std::string::npos);

  // A display name with no space to fold at goes as encoded words.
  MIMEMessage named = plainMessage();
  const std::string longName = std::string(1000, 'n') + ".,\"";
  named.to = {{longName, "bob@example.org"}, {"Ann", "ann@example.org"}};
  written = named.rfc5322();
  EXPECT_LE(longestLine(written), 998u);
  const std::string to = headerLine(written, "To: ");
  // "Ann" appears here because one name that needs encoded words moves the other names of that
  // header to them too, even a short plain one.
  EXPECT_EQ(decodedWords(to), longName + "Ann");
  EXPECT_NE(to.find("<bob@example.org>, =?UTF-8?B?"), std::string::npos);

  // A 1,100-byte file name goes in continuations, and only then.
  MIMEMessage attached = plainMessage();
  const std::string longFile = std::string(1000, 'r') + " \u00DCbersicht " + std::string(85, 'r') + ".pdf";
  attached.attachments = {{longFile, "application/pdf", bytes("%PDF")}, {"short.txt", "text/plain", bytes("x")}};
  written = attached.rfc5322();
  EXPECT_LE(longestLine(written), 998u);
  const std::string type = headerLine(written, "Content-Type: application/pdf;");
  const std::string disposition = headerLine(written, "Content-Disposition: attachment;");
  // Both headers carry the file name under different parameter names, and each must be split into
  // continuations and joined back to the same text.
  EXPECT_EQ(parameterValue(type, "name"), longFile);
  EXPECT_EQ(parameterValue(disposition, "filename"), longFile);
  EXPECT_NE(written.find("Content-Disposition: attachment;\r\n filename*0*=UTF-8''rrrr"), std::string::npos);
  EXPECT_NE(written.find("\r\nContent-Disposition: attachment; filename=\"short.txt\"\r\n"), std::string::npos);
  // Segments hold whole characters: "Ü" (%C3%9C) is never split between two of them.
  for (const std::string& line : lines(written)) {
    if (line.starts_with(" filename*")) {
      EXPECT_FALSE(line.ends_with("%C3;")) << line;
    }
  }
}

// Fields no fold can bring within a line (compose refuses such addresses first, but other
// callers reach the writer): the writer refuses the message and names the header.
TEST(MIMEMessageTest, AHeaderThatCannotFitALineRefusesTheMessage) {
  struct Case {
    const char* what;
    std::function<void(MIMEMessage&)> change;
    std::string refusal;
  };
  const std::string unbroken(1102, 'r');  // no "@", no space: 1,105 octets after "To: "
  for (const Case& c : std::vector<Case>{
           {"recipient", [&](MIMEMessage& m) { m.to = {{std::nullopt, unbroken}}; },
            "the To header cannot be written within 998 octets a line"},
           {"named copy recipient", [&](MIMEMessage& m) { m.cc = {{"Carol", "c@" + unbroken}}; },
            "the Cc header cannot be written within 998 octets a line"},
           {"sender", [&](MIMEMessage& m) { m.from = unbroken + "@example.com"; },
            "the From header cannot be written within 998 octets a line"},
           {"message id", [&](MIMEMessage& m) { m.messageID = "<x@" + unbroken + ">"; },
            "the Message-ID header cannot be written within 998 octets a line"}}) {
    MIMEMessage message = plainMessage();
    c.change(message);
    // The checked form gives the reason, and the plain form turns the same refusal into an empty
    // string.
    EXPECT_EQ(message.checkedRfc5322(), std::unexpected(c.refusal)) << c.what;
    EXPECT_EQ(message.rfc5322(), "") << c.what;
  }
  // The longest recipient that fits is written, on a line of exactly 998 octets.
  MIMEMessage fitting = plainMessage();
  fitting.to = {{std::nullopt, std::string(994, 'r')}};
  const auto written = fitting.checkedRfc5322();
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(headerLine(*written, "To: "), "To: " + std::string(994, 'r'));
  EXPECT_EQ(longestLine(*written), 998u);
}

// Whatever the fields hold (addresses within the standard limits, as the compose check makes
// them), no line of the written message passes 998 octets.
TEST(MIMEMessageTest, NoLineOfAnyMessagePassesTheLimit) {
  // The fixed seed makes the generator repeat the same sequence, so with the same standard library
  // a reported run number leads to the same drawn fields.
  std::mt19937 random(20261216);
  // The distribution includes its upper end, hence bound - 1. The bound must be at least 1,
  // because 0 would wrap around to the largest value.
  const auto below = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
  const std::vector<std::string> fragments = {"a", "Z", "0", " ", "\t", "\u00E9", "\U0001F600", "\"", "\\", ",", "<",
                                              ">", "@", ";", "\r\n", "\u0301", "=?", "%", "'", "*", "."};
  const auto text = [&](bool withSpecials) {
    std::string out;
    for (std::size_t n = below(12); n > 0; --n) {
      // The order of fragments matters: without specials only the first seven are drawn, which
      // include no quotes, commas, brackets or line breaks. That keeps the From value built from
      // text(false) in the shape of a name and one address.
      const std::string& piece = fragments[below(withSpecials ? fragments.size() : 7)];
      // Now and then a long run of one fragment, with or without places to fold.
      const std::size_t repeats = below(8) == 0 ? below(1500 / piece.size()) + 1 : 1;
      for (std::size_t r = 0; r < repeats; ++r) out += piece;
    }
    return out;
  };
  const auto address = [&] {
    const std::string local(below(64) + 1, "abc.+_"[below(6)]);
    // A leading dot is replaced by "x", which keeps the length and also works for a local part
    // that is just one dot.
    return (local.front() == '.' ? "x" + local.substr(1) : local) + "@" + std::string(below(240) + 1, 'd') + ".org";
  };
  const auto addresses = [&] {
    std::vector<EmailAddress> list;
    for (std::size_t n = below(40); n > 0; --n) {
      list.push_back({below(3) == 0 ? std::nullopt : std::optional(text(true)), address()});
    }
    return list;
  };
  const auto ids = [&] {
    std::string out;
    // Ids can have more than 1,300 octets, so some runs include ones that the writer has to leave
    // out. Zero ids give an empty but present field.
    for (std::size_t n = below(4); n > 0; --n) out += (below(2) ? " " : "\r\n ") + ("<" + std::string(below(1300) + 1, 'i') + "@x>");
    return out;
  };
  for (int run = 0; run < 300; ++run) {
    MIMEMessage message;
    message.from = text(false) + " <" + address() + ">";
    message.to = addresses();
    message.cc = addresses();
    message.subject = text(true);
    message.body = text(true);
    message.date = kDate;
    if (below(2)) message.inReplyTo = ids();
    if (below(2)) message.references = ids();
    message.messageID = MIMEMessage::makeMessageID(message.from, "tarnfold.invalid");
    for (std::size_t n = below(3); n > 0; --n) {
      const std::string type = below(2) ? "image/png" : "a/" + std::string(below(400) + 1, 'b');
      message.attachments.push_back({text(true), type, bytes(text(true))});
    }
    const std::string written = message.rfc5322();
    ASSERT_LE(longestLine(written), 998u) << "run " << run;
  }
}

}  // namespace
