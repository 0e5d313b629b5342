/*
 * Exercises walking, listing, tail reading, the executable check and in-place replacement on real
 * files written below the test's home folder. Results are checked through the returned
 * optional-like values, and through stat and readFile where the effect on disk matters.
 */
#include "platform/Files.h"

#include "tests/support/TestWorld.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files = platform::Files;

namespace {

class FilesListingTest : public testsupport::WorldTest {};

TEST_F(FilesListingTest, WalkSkipsHiddenNamesAndFollowsOnlyLinksToFiles) {
  const std::string top = writeFile("logs/a.txt", "a");
  const std::string deep = writeFile("logs/2025/09/b.txt", "b");
  writeFile("logs/.hidden.txt", "h");
  writeFile("logs/.cache/c.txt", "c");
  writeFile("elsewhere/d.txt", "d");
  ASSERT_EQ(::symlink((home() + "/elsewhere").c_str(), (home() + "/logs/folder-link").c_str()), 0);
  ASSERT_EQ(::symlink((home() + "/elsewhere/d.txt").c_str(), (home() + "/logs/file-link").c_str()), 0);
  // The first entry is the access time and the second the modification time. 1000 s plus 500000000
  // ns gives the 1000.5 expected below, so a walk that dropped the fraction would fail.
  const timespec times[2] = {{1000, 0}, {1000, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, deep.c_str(), times, 0), 0);

  auto walked = Files::walkFiles(home() + "/logs");
  ASSERT_TRUE(walked.has_value());
  std::vector<std::string> paths;
  for (const auto& file : *walked) paths.push_back(file.path);
  // Sorting frees the check from the order of the walk; "2025" sorts before "a.txt", and "a.txt"
  // before "file-link".
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{deep, top, home() + "/logs/file-link"}));
  const auto found = std::find_if(walked->begin(), walked->end(), [&](const auto& file) { return file.path == deep; });
  EXPECT_DOUBLE_EQ(found->modified, platform::dateFromUnixTime(1000.5));

  EXPECT_FALSE(Files::walkFiles(home() + "/missing").has_value());
  auto names = Files::listFolder(home() + "/logs");
  ASSERT_TRUE(names.has_value());
  // Unlike the walk, the listing counts hidden names, folders and both links, but does not
  // descend: a.txt, 2025, .hidden.txt, .cache, folder-link and file-link make 6.
  EXPECT_EQ(names->size(), 6u);
}

TEST_F(FilesListingTest, TailReadsTheLastBytes) {
  const std::string path = writeFile("data.bin", "0123456789");
  auto tail = Files::readTail(path, 4);
  ASSERT_TRUE(tail.has_value());
  EXPECT_EQ(tail->bytes, "6789");
  // The offset is where the returned bytes start in the file: 10 bytes less the 4 asked for is 6.
  EXPECT_EQ(tail->offset, 6);
  tail = Files::readTail(path, 10);
  ASSERT_TRUE(tail.has_value());
  EXPECT_EQ(tail->bytes, "0123456789");
  EXPECT_EQ(tail->offset, 0);
  EXPECT_FALSE(Files::readTail(home() + "/missing", 4).has_value());
}

TEST_F(FilesListingTest, ExecutableFilesAndInPlaceReplacement) {
  const std::string script = writeFile("tool", "#!/bin/sh\n");
  EXPECT_FALSE(Files::isExecutableFile(script));
  ::chmod(script.c_str(), 0755);
  EXPECT_TRUE(Files::isExecutableFile(script));
  // A folder is refused whatever its execute bits say.
  EXPECT_FALSE(Files::isExecutableFile(home()));
  EXPECT_FALSE(Files::isExecutableFile(home() + "/missing"));

  // Nothing is created, and a folder is never replaced by a file.
  EXPECT_FALSE(Files::replaceExisting(home() + "/missing.json", "{}").has_value());
  EXPECT_FALSE(Files::exists(home() + "/missing.json"));
  EXPECT_FALSE(Files::replaceExisting(home(), "{}").has_value());
  EXPECT_TRUE(Files::isFolder(home()));

  ::chmod(script.c_str(), 0750);
  ASSERT_TRUE(Files::replaceExisting(script, "#!/bin/sh\nexit 0\n").has_value());
  EXPECT_EQ(readFile(script), "#!/bin/sh\nexit 0\n");
  struct stat info {};
  ASSERT_EQ(::stat(script.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode. The mode was changed from 0755 to 0750 just
  // before, so this shows that replacing the contents keeps the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0750u);
}

}  // namespace
