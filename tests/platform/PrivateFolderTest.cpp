#include "platform/PrivateFolder.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Tests run as root in CI; a folder "of another user" is made by giving it away.
constexpr uid_t kAnotherUser = 65534;

class PrivateFolderTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PrivateFolder::forgetSaidForTesting();
  }
  std::string at(const std::string& name) const { return Paths::join(home(), name); }
  std::string folder(const std::string& name, mode_t mode) const {
    const std::string path = at(name);
    EXPECT_EQ(::mkdir(path.c_str(), mode), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  std::string link(const std::string& name, const std::string& target) const {
    const std::string path = at(name);
    EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    return path;
  }
  static mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
  }
  static std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (const auto& entry : SystemLog::capturedForTesting()) lines.push_back(entry.text);
    return lines;
  }
};

TEST_F(PrivateFolderTest, OnlyOurOwnRealFolderClosedToOthersWritesPasses) {
  const std::string ours = folder("ours", 0700);
  const std::string readable = folder("readable", 0755);
  const std::string groupWritable = folder("group-writable", 0770);
  const std::string open = folder("open", 0777);
  const std::string sticky = folder("sticky", 01777);
  const std::string others = folder("others", 0700);
  const bool root = ::geteuid() == 0;
  if (root) { EXPECT_EQ(::chown(others.c_str(), kAnotherUser, kAnotherUser), 0); }
  const std::string file = writeFile("file", "x");

  struct Row {
    std::string path;
    std::expected<void, FolderRefusal> answer;
  };
  const Row rows[] = {
      {ours, {}},
      {readable, {}},  // narrowed below
      {groupWritable, std::unexpected(FolderRefusal::writableByOthers)},
      {open, std::unexpected(FolderRefusal::writableByOthers)},
      {sticky, std::unexpected(FolderRefusal::writableByOthers)},
      {link("to-ours", ours), std::unexpected(FolderRefusal::link)},
      {at("to-ours") + "/", std::unexpected(FolderRefusal::link)},  // a trailing slash must not follow it
      {link("dangling", at("nowhere")), std::unexpected(FolderRefusal::link)},
      {file, std::unexpected(FolderRefusal::notFolder)},
      {at("missing"), std::unexpected(FolderRefusal::missing)},
  };
  for (const Row& row : rows) EXPECT_EQ(PrivateFolder::prepare(row.path, PrivateFolder::Creation::never), row.answer) << row.path;
  if (root) {
    EXPECT_EQ(PrivateFolder::prepare(others, PrivateFolder::Creation::never), std::unexpected(FolderRefusal::anotherUsers));
    EXPECT_EQ(modeOf(others), 0700u);
  }
  // Ours is narrowed; refused folders are left exactly as they were.
  EXPECT_EQ(modeOf(readable), 0700u);
  EXPECT_EQ(modeOf(open), 0777u);
  EXPECT_EQ(modeOf(groupWritable), 0770u);
  EXPECT_FALSE(Files::exists(at("nowhere")));

  // Made when asked, with missing parents, private; never made through a dangling link.
  EXPECT_TRUE(PrivateFolder::prepare(at("new/below"), PrivateFolder::Creation::ifMissing));
  EXPECT_EQ(modeOf(at("new/below")), 0700u);
  EXPECT_EQ(PrivateFolder::prepare(at("dangling"), PrivateFolder::Creation::ifMissing),
            std::unexpected(FolderRefusal::link));
  EXPECT_FALSE(Files::exists(at("nowhere")));
}

TEST_F(PrivateFolderTest, ARefusalIsSaidOncePerFolderAndAMissingOneNever) {
  const SystemLog log(kLogSubsystem, "test");
  const std::string elsewhere = folder("elsewhere", 0700);
  const std::string linked = link("linked", elsewhere);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(PrivateFolder::usable(linked, PrivateFolder::Creation::ifMissing, log, "data", "kept in memory"));
    EXPECT_FALSE(PrivateFolder::usable(at("missing"), PrivateFolder::Creation::never, log, "data", "kept in memory"));
  }
  EXPECT_EQ(logLines(), std::vector<std::string>{"data folder " + linked + " is a symbolic link; kept in memory"});
}

// What the store did not write stays: links (and what they lead to), hard links, folders and
// other users' files, even with a chosen name; a linked folder is not entered at all.
TEST_F(PrivateFolderTest, RemovesOnlyOurOwnChosenFilesAndNothingThroughALink) {
  const std::string pictures = folder("Pictures", 0755);
  const std::string picture = writeFile("Pictures/holiday.png", "precious");
  const std::string store = folder("store", 0700);
  writeFile("store/mine.png", "ours");
  writeFile("store/unchosen.png", "ours");
  ASSERT_EQ(::symlink(picture.c_str(), (store + "/link.png").c_str()), 0);
  ASSERT_EQ(::link(picture.c_str(), (store + "/hard.png").c_str()), 0);
  ASSERT_EQ(::mkdir((store + "/folder.png").c_str(), 0700), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    writeFile("store/theirs.png", "theirs");
    ASSERT_EQ(::chown((store + "/theirs.png").c_str(), kAnotherUser, kAnotherUser), 0);
  }
  const std::set<std::string> chosen = {"mine.png", "link.png", "hard.png", "folder.png", "theirs.png", "holiday.png"};
  const auto choose = [&](std::string_view name) { return chosen.contains(std::string(name)); };

  EXPECT_EQ(PrivateFolder::removeOwnFiles(store, choose), 1);
  EXPECT_FALSE(Files::exists(store + "/mine.png"));
  for (const char* kept : {"unchosen.png", "link.png", "hard.png", "folder.png"}) {
    EXPECT_TRUE(Files::exists(store + "/" + kept) || modeOf(store + "/" + kept) != 0) << kept;
  }
  if (root) { EXPECT_TRUE(Files::exists(store + "/theirs.png")); }
  EXPECT_EQ(readFile(picture), "precious");

  const std::string linkedStore = link("linked-store", pictures);
  EXPECT_EQ(PrivateFolder::removeOwnFiles(linkedStore, choose), std::unexpected(FolderRefusal::link));
  EXPECT_EQ(readFile(picture), "precious");
  const std::string open = folder("open", 0777);
  writeFile("open/mine.png", "ours");
  EXPECT_EQ(PrivateFolder::removeOwnFiles(open, choose), std::unexpected(FolderRefusal::writableByOthers));
  EXPECT_TRUE(Files::exists(open + "/mine.png"));
}

}  // namespace
