#include "mail/windows/reader/ReaderExport.h"

#include "mail/windows/reader/ReaderHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mail;

namespace {

TEST(ReaderExportTest, CleanPutsHeaderValuesOnOneLine) {
  EXPECT_EQ(ReaderHeader::clean("   Quarterly\r\n\treport  \u2028 2026   "), "Quarterly report 2026");
  EXPECT_EQ(ReaderHeader::clean(" \n \r\n "), std::nullopt);
  EXPECT_EQ(ReaderHeader::clean(std::nullopt), std::nullopt);
}

TEST(ReaderExportTest, SafeFilenames) {
  const struct {
    std::string name, fallback, expected;
  } cases[] = {
      {"Report: Q1/Q2?", "Message", "Report Q1 Q2"},
      {"..hidden", "Message", "hidden"},
      {"...", "Message", "Message"},
      {"", "Message", "Message"},
      {"a\\b*c\"d<e>f|g", "x", "a b c d e f g"},
      {std::string("tab\tand\0nul\abell\u200Bzero", 23), "x", "tab and nul bell zero"},
      // Blanks among the leading dots go with them: what is left is never a hidden name.
      {" . . name", "x", "name"},
      {". .hidden", "x", "hidden"},
      {"../../etc/passwd", "x", "etc passwd"},
      {"  spaced    out  ", "x", "spaced out"},
      {"  ", "  fallback kept as is ", "  fallback kept as is "},
  };
  for (const auto& c : cases) EXPECT_EQ(ReaderExport::safeFilename(c.name, c.fallback), c.expected) << c.name;

  // The limit counts user-perceived characters and applies before the trimming.
  const std::string subject = std::string(79, 'a') + "b c" + std::string(18, 'd');
  EXPECT_EQ(ReaderExport::safeFilename(subject, "x"), std::string(79, 'a') + "b");
  const std::string eighty = std::string(79, 'a') + " " + std::string(20, 'z');
  EXPECT_EQ(ReaderExport::safeFilename(eighty, "x"), std::string(79, 'a'));
  // Within 80 characters the bytes are capped too, at whole characters: 244 bytes leave room for
  // a safe write's ".tmp-XXXXXX" within the file system's 255.
  std::string flags;
  for (int i = 0; i < 100; ++i) flags += "\U0001F1E9\U0001F1EA";  // one flag is one character of 8 bytes
  EXPECT_EQ(ReaderExport::safeFilename(flags, "x"), flags.substr(0, 30 * 8));
  std::string emoji;
  for (int i = 0; i < 80; ++i) emoji += "\U0001F600";  // 80 characters of 4 bytes
  EXPECT_EQ(ReaderExport::safeFilename(emoji, "x"), emoji.substr(0, 61 * 4));
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "e\u0301\u0301\u0301";  // one character of 7 bytes
  EXPECT_EQ(ReaderExport::safeFilename(accents, "x"), accents.substr(0, 34 * 7)) << "never inside a character";
}

// An attachment name becomes exactly one path component, whatever the sender wrote.
TEST(ReaderExportTest, SafeAttachmentNamesKeepTheExtensionAndStayOneComponent) {
  const struct {
    std::string name, expected;
  } cases[] = {
      {"a:b.txt", "a b.txt"},
      {"", "attachment"},
      {"photo.<>", "photo"},
      {"archive.tar.gz", "archive.tar.gz"},
      {".bashrc", "bashrc"},
      {"..", "attachment"},
      {".", "attachment"},
      {"../../.ssh/authorized_keys", "ssh authorized_keys"},
      {". .hidden.pdf", "hidden.pdf"},
      {"/etc/passwd", "etc passwd"},
      {"dir/report.pdf/", "dir report.pdf"},
      {"..pdf", "attachment.pdf"},
      {"name.", "name"},
      {std::string("evil\0name.t\0xt", 14), "evil name.t xt"},
      {"ordinary name.docx", "ordinary name.docx"},
  };
  for (const auto& c : cases) {
    const std::string safe = ReaderExport::safeAttachmentName(c.name);
    EXPECT_EQ(safe, c.expected) << c.name;
    EXPECT_NE(safe, "");
    EXPECT_NE(safe, ".");
    EXPECT_NE(safe, "..");
    EXPECT_EQ(safe.find('/'), std::string::npos);
    EXPECT_EQ(safe.find('\0'), std::string::npos);
  }
}

// The extension stays; the rest gives way so that the whole fits.
TEST(ReaderExportTest, ALongAttachmentNameFitsWithItsExtension) {
  std::string emoji;
  for (int i = 0; i < 80; ++i) emoji += "\U0001F600";
  EXPECT_EQ(ReaderExport::safeAttachmentName(emoji + ".pdf"), emoji.substr(0, 60 * 4) + ".pdf");
  const std::string longExtension = "report." + std::string(300, 'x');
  const std::string safe = ReaderExport::safeAttachmentName(longExtension);
  EXPECT_EQ(safe, "report." + std::string(ReaderExport::kMaxFilenameCharacters, 'x'));
  std::string wideExtension;
  for (int i = 0; i < 80; ++i) wideExtension += "\u00E9";  // 160 bytes
  // An extension takes at most half of the 244 bytes, whole characters.
  EXPECT_EQ(ReaderExport::safeAttachmentName(std::string(200, 'n') + "." + wideExtension),
            std::string(80, 'n') + "." + wideExtension.substr(0, 61 * 2));
}

TEST(ReaderExportTest, PlainTextExport) {
  const std::vector<ReaderHeaderRow> rows = {{"From", "Ann <ann@x.org>"}, {"Date", "Today"}};
  EXPECT_EQ(ReaderExport::plainText("  Hello\n  world ", rows, "\n\n  Body text\nline 2  \n"),
            "Subject: Hello world\nFrom: Ann <ann@x.org>\nDate: Today\n\nBody text\nline 2");
  const std::string noPlainText =
      "[This message has no plain-text part - use \u201CSave as Email (.eml)\u201D for the full content.]";
  EXPECT_EQ(ReaderExport::plainText(" ", {}, std::nullopt), "Subject: (no subject)\n\n" + noPlainText);
  EXPECT_EQ(ReaderExport::plainText("S", {}, " \n "), "Subject: S\n\n" + noPlainText);
}

}  // namespace
