/*
 * Checks the helpers that must cope with whatever lies on disk: capped reads, setting a file
 * aside, sweeping old temporary files and choosing a private folder, plus a depth check for JSON
 * text. The file tests build real links, pipes and folders in the test's home and compare error
 * codes, names and contents. Outside files may be reached through a link and the program's own may
 * not, which is the main difference between the two reading tests.
 */
#include "platform/Files.h"
#include "platform/JsonNesting.h"
#include "platform/Paths.h"
#include "platform/SetAside.h"
#include "platform/Time.h"
#include "tests/support/TestWorld.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

class FileSafetyTest : public testsupport::WorldTest {
 protected:
  // Uses lstat, so a link reports itself and not its target. The value keeps the file type bits
  // beside the permissions, and 0 stands for a path that can't be examined.
  static mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
  }
  struct ReadRow {
    std::string path;
    std::size_t cap;
    int error;  // 0: read, and the file holds "{}"
  };
  // The reader is a parameter, so one form of table serves both Files::read and
  // Files::readOwnFile. A failed ASSERT ends the table at that row. Text after << is built on
  // failure alone, so got.error() isn't touched when there is a value.
  template <typename Read>
  static void expectReads(const std::vector<ReadRow>& rows, Read read) {
    for (const auto& row : rows) {
      const auto got = read(row.path, row.cap);
      if (row.error == 0) {
        ASSERT_TRUE(got.has_value()) << row.path << ": " << got.error().message;
        EXPECT_EQ(*got, "{}");
      } else {
        ASSERT_FALSE(got.has_value()) << row.path;
        EXPECT_EQ(got.error().code, row.error) << row.path << " cap " << row.cap;
      }
    }
  }
};

// Outside files can be anything. A FIFO must not hang the read (nobody ever writes to this one)
// and a device must not be read without end.
TEST_F(FileSafetyTest, ReadTakesOnlyRegularFilesUpToTheCap) {
  const std::string plain = writeFile("plain.json", "{}");
  // Opening a pipe for reading normally blocks until a writer appears, so a read without a guard
  // against that would hang here, not fail.
  const std::string fifo = home() + "/fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zeroLink = home() + "/zero.json";
  ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
  const std::string plainLink = home() + "/plain-link.json";
  ASSERT_EQ(::symlink(plain.c_str(), plainLink.c_str()), 0);
  const std::string folder = home() + "/folder.json";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

  // The cap includes its own value: the two bytes of plain.json pass at 2 and give EFBIG at 1. The
  // link to /dev/zero fails with the same code as the device itself.
  expectReads({
      {plain, Files::kDefaultReadCap, 0},
      {plainLink, Files::kDefaultReadCap, 0},  // a link counts for the file it names
      {plain, 2, 0},                           // exactly at the cap
      {plain, 1, EFBIG},
      {fifo, Files::kDefaultReadCap, EINVAL},
      {zeroLink, Files::kDefaultReadCap, EINVAL},
      {"/dev/zero", Files::kDefaultReadCap, EINVAL},
      {folder, Files::kDefaultReadCap, EISDIR},
      {home() + "/missing.json", Files::kDefaultReadCap, ENOENT},
  }, [](const std::string& path, std::size_t cap) { return Files::read(path, cap); });
}

// The program's own files are never reached through a link, whatever the link names: the link
// is refused, and so is a second name of a file.
TEST_F(FileSafetyTest, OwnFilesAreReadOnlyAsRegularFilesOfOursWithoutFollowingALink) {
  const std::string plain = writeFile("own/plain.json", "{}");
  const std::string outside = writeFile("outside.txt", "not yours");
  const std::string link = home() + "/own/link.json";
  ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
  const std::string dangling = home() + "/own/dangling.json";
  ASSERT_EQ(::symlink((home() + "/nowhere").c_str(), dangling.c_str()), 0);
  const std::string second = home() + "/own/second.json";
  // A hard link, so there is no link to follow; what sets it apart is the file's link count of 2,
  // hence EMLINK in the table.
  ASSERT_EQ(::link(outside.c_str(), second.c_str()), 0);
  const std::string fifo = home() + "/own/fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A dangling link gives ELOOP and not ENOENT, since the link itself is refused whatever its
  // target. A folder gives EINVAL here, where Files::read reports EISDIR.
  expectReads({
      {plain, 2, 0},
      {plain, 1, EFBIG},
      {link, 64, ELOOP},
      {dangling, 64, ELOOP},
      {second, 64, EMLINK},
      {fifo, 64, EINVAL},
      {home() + "/own", 64, EINVAL},
      {"/dev/null", 64, EINVAL},
      {home() + "/own/missing.json", 64, ENOENT},
  }, [](const std::string& path, std::size_t cap) { return Files::readOwnFile(path, cap); });
  EXPECT_EQ(Files::entryKind(link), Files::EntryKind::link);
  EXPECT_EQ(Files::entryKind(dangling), Files::EntryKind::link);
  EXPECT_EQ(Files::entryKind(plain), Files::EntryKind::regular);
  EXPECT_EQ(Files::entryKind(home() + "/own"), Files::EntryKind::folder);
  EXPECT_EQ(Files::entryKind(fifo), Files::EntryKind::other);
  EXPECT_EQ(Files::entryKind(home() + "/own/missing.json"), Files::EntryKind::missing);
  // Read in pieces through the descriptor.
  const std::string longer = writeFile("own/longer.txt", "abcdefg");
  auto opened = Files::openOwnFile(longer);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(Files::sizeOf(*opened), 7);
  std::string pieces;
  char buffer[3];
  // Seven bytes don't fit a buffer of three, so the text arrives in several pieces. A piece may be
  // shorter than the buffer, which is why append takes *got as its length; zero marks the end of
  // the file.
  for (;;) {
    const auto got = Files::readSome(*opened, buffer, sizeof buffer);
    ASSERT_TRUE(got.has_value());
    if (*got == 0) break;
    pieces.append(buffer, *got);
  }
  EXPECT_EQ(pieces, "abcdefg");
  EXPECT_EQ(*Files::read(outside), "not yours") << "what the link names is untouched";
}

TEST_F(FileSafetyTest, SetAsideNumbersCopiesAndNeverReplacesAnOlderOne) {
  const std::string store = home() + "/store.json";
  writeFile("store.json", "first");
  // The first file set aside takes the plain suffix and numbering starts at 2. The store is moved,
  // not copied, so it has to be written again before each further call that should succeed.
  ASSERT_EQ(SetAside::file(store), store + ".unreadable");
  writeFile("store.json", "second");
  // A dangling link at a name still holds the name: nothing is renamed over it.
  ASSERT_EQ(::symlink("/nowhere", (store + ".unreadable.2").c_str()), 0);
  ASSERT_EQ(SetAside::file(store), store + ".unreadable.3");
  writeFile("store.json", "third");
  ASSERT_EQ(SetAside::file(store), store + ".unreadable.4");

  EXPECT_EQ(readFile(store + ".unreadable"), "first");
  EXPECT_TRUE(S_ISLNK(modeOf(store + ".unreadable.2")));
  EXPECT_EQ(readFile(store + ".unreadable.3"), "second");
  EXPECT_EQ(readFile(store + ".unreadable.4"), "third");
  EXPECT_FALSE(Files::exists(store));
  EXPECT_EQ(SetAside::file(store).error().code, ENOENT);

  // Stores kept under keys use the same names.
  const std::set<std::string> taken{"settings.x.unreadable", "settings.x.unreadable.2"};
  EXPECT_EQ(SetAside::freeName("settings.x", [&](const std::string& name) { return taken.contains(name); }),
            "settings.x.unreadable.3");
  EXPECT_EQ(SetAside::freeName("settings.y", [&](const std::string& name) { return taken.contains(name); }),
            "settings.y.unreadable");
}

TEST_F(FileSafetyTest, StaleTemporaryFilesOfOursAreRemovedAndNothingElse) {
  const Date now = dateFromUnixTime(2'000'000'000);
  // Writes the file first and sets its time afterwards, because writing would refresh it. The age
  // counts back from the fixed now, so 61 means 1,999,999,939 whatever the real clock says.
  auto plant = [&](const std::string& name, double ageSeconds) {
    const std::string path = writeFile("prefs/" + name, "partial");
    const double when = 2'000'000'000 - ageSeconds;
    const timespec times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    return path;
  };
  struct Row {
    std::string name;
    double age;
    bool removed;
  };
  // The age limit lies between 59 and 61 seconds. The name must match as well: something before
  // the marker, exactly six characters after it and nothing further.
  const Row rows[] = {
      {"com.ovtek.Quorvel.json.tmp-a1B2c3", 3600, true},
      {"accounts.json.tmp-XXXXXX", 61, true},
      {"com.ovtek.Quorvel.json.tmp-d4E5f6", 59, false},  // a write may still be under way
      {"com.ovtek.Quorvel.json", 3600, false},
      {"notes.tmp-abc", 3600, false},        // not our six-character suffix
      {"notes.tmp-abcdefg", 3600, false},
      {".tmp-abcdef", 3600, false},           // nothing before the marker
      {"backup.json.tmp-abcdef.keep", 3600, false},
  };
  for (const auto& row : rows) plant(row.name, row.age);
  const std::string folder = home() + "/prefs";
  // A link and a folder that match the pattern are not our files.
  ASSERT_EQ(::symlink((folder + "/com.ovtek.Quorvel.json").c_str(), (folder + "/link.json.tmp-zzzzzz").c_str()), 0);
  ASSERT_EQ(::mkdir((folder + "/folder.json.tmp-yyyyyy").c_str(), 0700), 0);

  EXPECT_EQ(Files::removeStaleTemporaryFiles(folder, now), 2);
  for (const auto& row : rows) EXPECT_EQ(Files::exists(folder + "/" + row.name), !row.removed) << row.name;
  EXPECT_TRUE(S_ISLNK(modeOf(folder + "/link.json.tmp-zzzzzz")));
  EXPECT_TRUE(Files::isFolder(folder + "/folder.json.tmp-yyyyyy"));
  // A folder that doesn't exist counts as nothing to remove, not as an error.
  EXPECT_EQ(Files::removeStaleTemporaryFiles(home() + "/no-such-folder", now), 0);
}

TEST_F(FileSafetyTest, PrivateTemporaryFolderSkipsLinksOpenFoldersAndOthersFolders) {
  const std::string open = home() + "/open";
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  // The mode given to mkdir is cut down by the umask, so chmod is needed to make the folder truly
  // open to all.
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  const std::string target = home() + "/target";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  const std::string link = home() + "/link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string fallback = home() + "/.quorvel-tmp";

  // The first list yields nothing usable, so the second is tried in the same way. There link is
  // refused again, and fallback, which doesn't exist yet, is created with mode 0700, as the next
  // check confirms.
  EXPECT_EQ(Paths::firstPrivateFolder({open, link, ""}, {link, fallback}), fallback);
  EXPECT_EQ(modeOf(fallback) & 07777, 0700u);
  EXPECT_EQ(Paths::firstPrivateFolder({target}, {fallback}), target);

  // The last fallback gets the same checks: a link there is never followed, an open folder never used.
  std::filesystem::remove(fallback);
  ASSERT_EQ(::symlink(target.c_str(), fallback.c_str()), 0);
  EXPECT_EQ(Paths::firstPrivateFolder({}, {fallback}), "");
  EXPECT_EQ(Paths::firstPrivateFolder({}, {open}), "");
  // Giving a folder to another user takes root, so without it this case is left out. The mode is
  // 0700, which leaves the owner as the reason for refusal.
  if (::geteuid() == 0) {
    const std::string others = home() + "/others";
    ASSERT_EQ(::mkdir(others.c_str(), 0700), 0);
    ASSERT_EQ(::chown(others.c_str(), 4242, 4242), 0);
    EXPECT_EQ(Paths::firstPrivateFolder({others}, {others}), "");
  }
}

TEST(JsonNesting, CountsBracketsOutsideStringsOnly) {
  struct Row {
    std::string text;
    int limit;
    bool within;
  };
  // Depth is the largest number of brackets open at once, with [ and { counted alike. ]]]][[
  // reaches 2, because closers with nothing open leave the count at 0 instead of taking it below.
  const Row rows[] = {
      {"[[1]]", 2, true},
      {"[[[1]]]", 2, false},
      {R"({"a":{"b":[]}})", 3, true},
      {R"({"a":{"b":[]}})", 2, false},
      {R"(["[[[[", "\"[[[["])", 1, true},  // brackets inside strings, after an escaped quote
      {R"(["\\", [[]]])", 2, false},         // an escaped backslash ends before the quote
      {"]]]][[", 2, true},                     // stray closers buy no depth
      {"]]]][[[", 2, false},
      {"", 1, true},
  };
  for (const auto& row : rows) EXPECT_EQ(JsonNesting::isWithin(row.text, row.limit), row.within) << row.text;
  // Without a limit argument a default applies: 256 levels are within it and 20,000 are not.
  EXPECT_FALSE(JsonNesting::isWithin(std::string(20000, '[') + std::string(20000, ']')));
  EXPECT_TRUE(JsonNesting::isWithin(std::string(256, '[') + std::string(256, ']')));
}

}  // namespace
