/*
 * Checks how a file is previewed: as a picture, as its first lines of text, or as an icon when
 * neither works. Each case passes a path and a line limit to QuickLookContent::of and inspects the
 * kind it reports and the content that goes with it.
 */
#include "platform/QuickLookContent.h"

#include "platform/Canvas.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

using namespace platform;
using ::testing::ElementsAre;
using Kind = QuickLookContent::Kind;

namespace {

using QuickLookContentTest = testsupport::WorldTest;

TEST_F(QuickLookContentTest, APictureItsFirstLinesOrElseTheIcon) {
  Canvas canvas(300, 200, 1);
  canvas.fillRect(Rect::make(0, 0, 300, 200), Color::rgb(255, 0, 0));
  const auto png = PngCodec::encode(*canvas.finish());
  ASSERT_TRUE(png.has_value());
  const auto picture = QuickLookContent::of(writeFile("red.png", *png), 16);
  EXPECT_EQ(picture.kind, Kind::picture);
  ASSERT_TRUE(picture.picture);
  EXPECT_EQ(picture.picture->size(), (Size{300, 200}));

  const auto text = QuickLookContent::of(writeFile("notes.txt", "first\r\n\tindented\n\nlast"), 16);
  EXPECT_EQ(text.kind, Kind::text);
  // The CRLF leaves no stray carriage return, the tab becomes four spaces and the empty line is
  // kept.
  EXPECT_THAT(text.lines, ElementsAre("first", "    indented", "", "last"));
  EXPECT_EQ(QuickLookContent::of(home() + "/notes.txt", 2).lines.size(), 2u);

  std::filesystem::create_directory(home() + "/Folder");
  // The explicit length 4 keeps the NUL byte in the data; without it the string would stop after
  // two bytes. FF and FE never occur in UTF-8.
  for (const std::string& path : {writeFile("data.bin", std::string("\x01\x02\0\x03", 4)), writeFile("bad.txt", "ok \xFF\xFE here"),
                                  home() + "/Folder", home() + "/missing.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(QuickLookContent::of(path, 16).kind, Kind::icon);
  }
}

TEST_F(QuickLookContentTest, ALargeTextIsReadOnlyInPartEvenWhenTheReadCutsACharacter) {
  // "é" is two bytes: one byte of filler puts one astride the end of the read.
  std::string big = "x";
  while (big.size() < QuickLookContent::kBytesRead * 4) big += "é";
  const auto content = QuickLookContent::of(writeFile("big.txt", big), 16);
  EXPECT_EQ(content.kind, Kind::text);
  ASSERT_EQ(content.lines.size(), 1u);
  // With an even read size the last byte read is the first half of an "é" and is dropped. A read
  // of 8 would hold "x", three whole characters and one half: 7 bytes remain.
  EXPECT_EQ(content.lines.front().size(), QuickLookContent::kBytesRead - 1);
}

}  // namespace
