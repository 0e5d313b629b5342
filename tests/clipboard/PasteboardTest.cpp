#include "platform/Image.h"
#include "platform/Pasteboard.h"
#include "platform/posix/TiffCodec.h"
#include "platform/sim/SimPasteboard.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using platform::Pasteboard;

class PasteboardTest : public testsupport::WorldTest {};

TEST_F(PasteboardTest, WritesComeBackByTypeAndEveryClearMovesTheCount) {
  Pasteboard& pasteboard = Pasteboard::general();
  const auto start = pasteboard.changeCount();
  EXPECT_EQ(pasteboard.clearContents(), start + 1);
  EXPECT_TRUE(pasteboard.types().empty());
  EXPECT_TRUE(pasteboard.setString("plain"));
  EXPECT_TRUE(pasteboard.setData("<b>rich</b>", "public.html"));
  EXPECT_TRUE(pasteboard.writeFileURLs({"/Users/me/a b%.txt", "/tmp/\u00E9"}));
  EXPECT_EQ(pasteboard.changeCount(), start + 1);  // writing alone does not count
  EXPECT_THAT(pasteboard.types(), ElementsAre("public.utf8-plain-text", "public.html", "public.file-url"));
  EXPECT_EQ(pasteboard.string(), "plain");
  EXPECT_EQ(pasteboard.data("public.html"), "<b>rich</b>");
  EXPECT_EQ(pasteboard.fileURLs(), (std::vector<std::string>{"/Users/me/a b%.txt", "/tmp/\u00E9"}));
  EXPECT_EQ(pasteboard.image(), nullptr);

  const auto picture = std::make_shared<platform::Image>(4, 2);
  EXPECT_EQ(pasteboard.clearContents(), start + 2);
  EXPECT_EQ(pasteboard.fileURLs(), std::nullopt);
  EXPECT_TRUE(pasteboard.writeImage(picture));
  EXPECT_EQ(pasteboard.image(), picture);
  const auto tiff = platform::TiffCodec::decode(pasteboard.data(Pasteboard::typeTIFF).value(), 100);
  ASSERT_TRUE(tiff);
  EXPECT_EQ((*tiff)->width(), 4);
  EXPECT_FALSE(platform::TiffCodec::decode(pasteboard.data(Pasteboard::typeTIFF).value(), 7));  // over the pixel limit
}

TEST_F(PasteboardTest, OnlyLocalFileUrlsReadAsPaths) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///Users/me/a%20b.txt", "/Users/me/a b.txt"},
      {"FILE:///x", "/x"},
      {"file://localhost/etc/hosts", "/etc/hosts"},
      {"file://server/share/x", std::nullopt},
      {"https://example.com/x", std::nullopt},
      {"file:///bad%2", std::nullopt},
      {"file:///nul%00byte", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sim::pathOfFileURL(c.url), c.path) << c.url;
  EXPECT_EQ(sim::pathOfFileURL(sim::fileURLForPath("/odd ?#%/\u00E9")), "/odd ?#%/\u00E9");
}

}  // namespace
