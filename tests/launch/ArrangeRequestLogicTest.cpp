#include "launch/diagnostics/ArrangeRequestLogic.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ArrangeRequestLogic;
using Kind = EntryFacts::Kind;

constexpr uid_t kUser = 501;

TEST(ArrangeRequestLogicTest, StandingOfFoldersAndFiles) {
  struct Case {
    const char* why;
    EntryFacts facts;
    Standing folder;
    Standing file;
  };
  const Case cases[] = {
      {"ours, private", {Kind::folder, kUser, 040700, 0}, Standing::usable, Standing::wrongKind},
      {"ours, readable by all", {Kind::folder, kUser, 040755, 0}, Standing::usable, Standing::wrongKind},
      {"group may write", {Kind::folder, kUser, 040775, 0}, Standing::writableByOthers, Standing::wrongKind},
      {"anyone may write", {Kind::folder, kUser, 040757, 0}, Standing::writableByOthers, Standing::wrongKind},
      {"another user's", {Kind::folder, 0, 040700, 0}, Standing::notOurs, Standing::wrongKind},
      {"a link", {Kind::link, kUser, 0120777, 10}, Standing::wrongKind, Standing::wrongKind},
      {"a plain file", {Kind::regular, kUser, 0100644, 10}, Standing::wrongKind, Standing::usable},
      {"a file anyone may write", {Kind::regular, kUser, 0100666, 10}, Standing::wrongKind, Standing::writableByOthers},
      {"a file the group may write", {Kind::regular, kUser, 0100620, 10}, Standing::wrongKind, Standing::writableByOthers},
      {"another user's file", {Kind::regular, 0, 0100600, 10}, Standing::wrongKind, Standing::notOurs},
      {"exactly 64 KiB", {Kind::regular, kUser, 0100600, 65536}, Standing::wrongKind, Standing::usable},
      {"one byte more", {Kind::regular, kUser, 0100600, 65537}, Standing::wrongKind, Standing::tooLarge},
      {"a FIFO", {Kind::other, kUser, 010600, 0}, Standing::wrongKind, Standing::wrongKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(folderStanding(c.facts, kUser), c.folder);
    EXPECT_EQ(fileStanding(c.facts, kUser), c.file);
  }
}

// Real files in a temporary home: the checks hold for what is on disk, not for a name.
class ArrangeRequestFileTest : public testsupport::WorldTest {
 protected:
  std::string folder() const { return home() + "/diag"; }
  std::string put(const std::string& name, const std::string& text, mode_t mode = 0644) {
    const std::string path = writeFile("diag/" + name, text);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
};

TEST_F(ArrangeRequestFileTest, OnlyRequestsOfOurOwnStandingAreRead) {
  put("DRAG", "a b\n");
  EXPECT_EQ(readRequest(folder(), "DRAG"), "a b\n");
  EXPECT_EQ(readRequest(folder(), "LOOK"), std::unexpected(RequestError::missing));
  EXPECT_EQ(readRequest(home() + "/nowhere", "DRAG"), std::unexpected(RequestError::missing));

  put("WIDE", "a b", 0666);
  EXPECT_EQ(readRequest(folder(), "WIDE"), std::unexpected(RequestError::refused));

  put("EXACT", std::string(64 * 1024, 'x'));
  EXPECT_EQ(readRequest(folder(), "EXACT")->size(), 64u * 1024);
  put("BIG", std::string(64 * 1024 + 1, 'x'));
  EXPECT_EQ(readRequest(folder(), "BIG"), std::unexpected(RequestError::refused));

  writeFile("elsewhere/DRAG", "a b");
  std::filesystem::create_symlink(home() + "/elsewhere/DRAG", folder() + "/LINKED");
  EXPECT_EQ(readRequest(folder(), "LINKED"), std::unexpected(RequestError::refused));
  std::filesystem::create_directory(folder() + "/FOLDER");
  EXPECT_EQ(readRequest(folder(), "FOLDER"), std::unexpected(RequestError::refused));
  ASSERT_EQ(::mkfifo((folder() + "/FIFO").c_str(), 0600), 0);
  EXPECT_EQ(readRequest(folder(), "FIFO"), std::unexpected(RequestError::refused)) << "never waited on";

  ASSERT_EQ(::chmod(folder().c_str(), 0777), 0);
  EXPECT_EQ(readRequest(folder(), "DRAG"), std::unexpected(RequestError::refused));
  ASSERT_EQ(::chmod(folder().c_str(), 0700), 0);
  std::filesystem::create_directory_symlink(folder(), home() + "/diag-link");
  EXPECT_EQ(readRequest(home() + "/diag-link", "DRAG"), std::unexpected(RequestError::refused));
}

TEST(ArrangeRequestLogicTest, DragPairsAreTheLinesOfExactlyTwoWords) {
  struct Case {
    const char* text;
    std::vector<DragPair> pairs;
  };
  const Case cases[] = {
      {"Tarnfold.hub DodiRerManager.control\n", {{"Tarnfold.hub", "DodiRerManager.control"}}},
      {"a b\r\nc d", {{"a", "b"}, {"c", "d"}}},
      {"  a   b  \n\n\nc d\n", {{"a", "b"}, {"c", "d"}}},
      {"one\nthree words here\n", {}},
      {"a\tb\n", {}},  // only spaces part words
      {"app:com.example.crowd Tarnfold.usage", {{"app:com.example.crowd", "Tarnfold.usage"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dragPairs(c.text), c.pairs);
  }
}

TEST(ArrangeRequestLogicTest, MailCountIsOneWholeNumberThatFitsAnInt) {
  struct Case {
    const char* text;
    std::optional<int> count;
  };
  const Case cases[] = {
      {"7", 7},
      {" \t7\r\n", 7},
      {"\xC2\xA0" "42" "\xE3\x80\x80", 42},  // no-break and ideographic spaces around it
      {"+5", 5},
      {"-3", -3},
      {"0", 0},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"seven", std::nullopt},
      {"7 7", std::nullopt},
      {"7.5", std::nullopt},
      {"+-5", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mailCount(c.text), c.count);
  }
}

TEST(ArrangeRequestLogicTest, TheDragRunsInTwentyFiveStepsEndingAtTheDrop) {
  const std::vector<double> steps = dragSteps(500, 400);
  ASSERT_EQ(steps.size(), 25u);
  EXPECT_DOUBLE_EQ(steps.front(), 496);
  EXPECT_DOUBLE_EQ(steps[12], 448);
  EXPECT_DOUBLE_EQ(steps.back(), 400);
}

TEST(ArrangeRequestLogicTest, LinesAreWordedForTheLog) {
  const std::vector<DragPair> pairs = {{"Tarnfold.hub", "DodiRerManager.control"}, {"a\"b", "c"}};
  EXPECT_EQ(startLine(pairs, 31.9),
            "ARRANGE 2 Command-drag(s) after 31 s idle: [(\"Tarnfold.hub\", \"DodiRerManager.control\"), "
            "(\"a\\\"b\", \"c\")]");
  EXPECT_EQ(draggedLine("Tarnfold.hub", 801.7, 823.2, "DodiRerManager.control", 1100.99),
            "ARRANGE Tarnfold.hub 801..823 dragged to just left of DodiRerManager.control at 1100");
  EXPECT_EQ(draggedLine("x", -0.5, 1e300, "y", std::nan("")), "ARRANGE x 0..2147483647 dragged to just left of y at 0");
  EXPECT_EQ(skippedLine("app:com.example.gone", "Tarnfold.hub"),
            "ARRANGE app:com.example.gone -> Tarnfold.hub: no frame for one of them - skipped");
  EXPECT_EQ(doneLine(std::vector<std::string>{"DodiRerManager.control", "Tarnfold.hub", "app:com.example.crowd"}),
            "ARRANGE done - order now DodiRerManager.control Tarnfold.hub app:com.example.crowd");
  EXPECT_EQ(doneLine(std::nullopt), "ARRANGE done - order now unknown");
  EXPECT_EQ(mailCountLine(7), "TEST Mail icon shows an unread count of 7");
  EXPECT_EQ(realMailCountLine(), "TEST Mail icon shows the real count again");
}

}  // namespace
