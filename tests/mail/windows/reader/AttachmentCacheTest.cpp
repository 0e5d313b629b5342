#include "mail/windows/reader/AttachmentCache.h"

#include "mail/windows/reader/ReaderExport.h"
#include "platform/ExtendedAttributes.h"
#include "platform/Files.h"
#include "platform/Time.h"
#include "tests/support/TestWorld.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace mail;

namespace {

// The attachment cache writes real files into a private temporary folder inside the test's home.
class AttachmentCacheTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    temporary = home() + "/private-tmp";
    ASSERT_TRUE(platform::Files::createFolders(temporary, platform::Files::kPrivateFolder));
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", temporary.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    WorldTest::TearDown();
  }
  static mode_t modeOf(const std::string& path) {
    struct stat info{};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }

  std::string temporary;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(AttachmentCacheTest, PlacesEachAttachmentInItsOwnFolderUnderASafeName) {
  const AttachmentCache::Key key{"acct", "m1", "2"};
  const std::string root = temporary + "/Tarnfold-Attachments/";
  const struct {
    std::string filename, expectedName;
  } cases[] = {{"report.pdf", "report.pdf"}, {"", "attachment"}, {"../../etc/passwd", ""}, {"a:b.txt", ""}};
  for (const auto& c : cases) {
    const auto path = AttachmentCache::cacheURL(key, c.filename);
    ASSERT_TRUE(path) << c.filename;
    const std::string folder = root + AttachmentCache::keyFolderName(key);
    ASSERT_TRUE(path->starts_with(folder + "/")) << *path;
    const std::string name = path->substr(folder.size() + 1);
    EXPECT_EQ(name.find('/'), std::string::npos) << *path;
    EXPECT_NE(name, "..");
    if (!c.expectedName.empty()) {
      EXPECT_EQ(name, c.expectedName);
    }
  }
  EXPECT_EQ(*AttachmentCache::cacheURL(key, "a:b.txt"), root + AttachmentCache::keyFolderName(key) + "/" +
                                                          ReaderExport::safeAttachmentName("a:b.txt"));

  // Part "2" of two messages, or of two accounts, never share a folder; the same one does.
  const auto first = *AttachmentCache::cacheURL({"acct", "m1", "2"}, "a.txt");
  EXPECT_NE(first, *AttachmentCache::cacheURL({"acct", "m2", "2"}, "a.txt"));
  EXPECT_NE(first, *AttachmentCache::cacheURL({"other", "m1", "2"}, "a.txt"));
  EXPECT_EQ(first, *AttachmentCache::cacheURL({"acct", "m1", "2"}, "a.txt"));
  EXPECT_EQ(AttachmentCache::keyFolderName({"acct", "m1", "2"}).size(), 64u);
}

TEST_F(AttachmentCacheTest, StoresPrivatelyMarksAndOverwrites) {
  const AttachmentCache::Key key{"acct", "m1", "2"};
  std::optional<AttachmentCache::StoreResult> answer;
  AttachmentCache::store("first", key, "notes.sh", [&](AttachmentCache::StoreResult result) { answer = std::move(result); });
  driver.advance(0.1);
  ASSERT_TRUE(answer && *answer) << (answer && !*answer ? answer->error().message : "no answer");
  const std::string path = **answer;
  EXPECT_EQ(readFile(path), "first");
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(platform::Files::parentFolder(path)), 0700u);
  EXPECT_EQ(modeOf(temporary + "/Tarnfold-Attachments"), 0700u);
  if (const auto mark = platform::Files::extendedAttribute(path, AttachmentCache::kQuarantineAttribute)) {
    EXPECT_TRUE(mark->starts_with("0081;")) << *mark;
    EXPECT_TRUE(mark->ends_with(";Tarnfold;")) << *mark;
    EXPECT_EQ(mark->find('\0'), std::string::npos);
  } else {
    EXPECT_EQ(mark.error().code, ENOTSUP) << mark.error().message;  // a file system without user attributes
  }

  const auto again = AttachmentCache::storeNow("second", key, "notes.sh");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, path);
  EXPECT_EQ(readFile(path), "second");
}

TEST_F(AttachmentCacheTest, StoreFailsWhenTheFolderCannotBeMade) {
  ASSERT_TRUE(platform::Files::writeAtomically(temporary + "/Tarnfold-Attachments", "in the way", 0600));
  const auto result = AttachmentCache::storeNow("x", {"a", "m", "1"}, "f.txt");
  EXPECT_FALSE(result);
}

TEST(AttachmentCacheQuarantineTest, TimeIsLowerCaseHexWithoutLeadingZeros) {
  EXPECT_EQ(AttachmentCache::quarantineValue(platform::dateFromUnixTime(26)), "0081;1a;Tarnfold;");
  EXPECT_EQ(AttachmentCache::quarantineValue(platform::dateFromUnixTime(255.9)), "0081;ff;Tarnfold;");
  EXPECT_EQ(AttachmentCache::quarantineValue(platform::dateFromUnixTime(1700000000)), "0081;6553f100;Tarnfold;");
}

}  // namespace
