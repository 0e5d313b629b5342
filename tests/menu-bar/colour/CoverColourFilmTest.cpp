// The diagnostic film of the bars: asked for by marker files, photographed into a private
// folder and extended by later requests.

#include "tests/menu-bar/colour/CoverColourTestWorld.h"

#include "menu-bar/colour/BarFilm.h"
#include "platform/Paths.h"
#include "platform/sim/Driver.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using covertest::CoverColourTest;

// Each test starts with two displays, so a complete pass of the film writes two frames, one per
// bar. The helpers read the results back from disk.
class CoverColourFilmTest : public CoverColourTest {
 protected:
  void SetUp() override {
    CoverColourTest::SetUp();
    driver.setOSVersion(27);
    second = addSecondDisplay();
  }
  std::string films() const { return platform::Paths::diagnosticsFolder() + "/films"; }
  std::vector<fs::path> folders() const {
    std::vector<fs::path> out;
    // Iterating over a folder that doesn't exist throws, and before the first film there is none,
    // so that case returns an empty list.
    if (!fs::exists(films())) return out;
    for (const auto& entry : fs::directory_iterator(films())) out.push_back(entry.path());
    return out;
  }
  static std::vector<std::string> frames(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    // Directory order is unspecified. Names start with the time stamp and end with the display, so
    // sorting puts the passes in order and display 1 first within a pass.
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t mode(const fs::path& path) {
    // The struct starts zeroed, so a path that can't be read gives mode 0 and fails the
    // comparisons.
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type bits and leaves the permissions, so 0700 and 0600 can be
    // compared directly.
    return info.st_mode & 07777;
  }
  std::uint32_t second = 0;
};

TEST_F(CoverColourFilmTest, TwoScreenChangesTenSecondsApartMakeOneFilmOfPrivateFrames) {
  writeFile("Library/Logs/Quorvel-diag/FILM", "");
  const platform::Date start = platform::Clock::now();
  cover.filmBarsIfAsked();
  // The first request runs the film to 25 s. This one at 10 s moves its end to 10 + 25 = 35 s in
  // the same folder, without a second log line.
  driver.advance(10);
  cover.filmBarsIfAsked();
  EXPECT_DOUBLE_EQ(cover.film().until(), start + 35);
  EXPECT_FALSE(cover.film().full());
  // 10 s and 26 s make 36 s, one second past the end, so the frame count read below is final.
  driver.advance(26);
  driver.runUntilIdle();
  ASSERT_EQ(folders().size(), 1u);
  const fs::path folder = folders().front();
  EXPECT_THAT(folder.filename().string(), ::testing::StartsWith("s111-"));
  EXPECT_EQ(logged("FILM started into " + folder.filename().string()), 1);
  EXPECT_EQ(logged("FILM "), 1);
  const auto written = frames(folder);
  ASSERT_GE(written.size(), 4u);
  EXPECT_EQ(written.size() % 2, 0u) << "every pass films both bars";
  EXPECT_THAT(written.front(), ::testing::MatchesRegex("[0-9]{6}\\.[0-9]-d1\\.png"));
  // The first eight characters are the stamp: six digits, a dot and one more digit. What follows
  // tells the displays apart.
  EXPECT_EQ(written[0].substr(0, 8), written[1].substr(0, 8)) << "one stamp per pass";
  EXPECT_EQ(mode(folder), 0700u);
  EXPECT_EQ(mode(films()), 0700u);
  EXPECT_EQ(mode(folder / written.front()), 0600u);
  driver.advance(10);
  driver.runUntilIdle();
  EXPECT_EQ(frames(folder).size(), written.size()) << "the film ended";
}

TEST_F(CoverColourFilmTest, ALookDuringAHalfWidthFilmOnlyExtendsIt) {
  cover.filmBarsNow(false, 25);
  const platform::Date until = cover.film().until();
  driver.advance(5);
  // At 5 s a request for 3 s would end at 8 s, before the film's own end at 25 s, so the end
  // stays. At 23 s the same request reaches 26 s and does move it. Neither makes the running film
  // full width.
  cover.filmBarsNow(true, 3);
  EXPECT_FALSE(cover.film().full());
  EXPECT_DOUBLE_EQ(cover.film().until(), until);
  driver.advance(18);
  cover.filmBarsNow(true, 3);
  EXPECT_DOUBLE_EQ(cover.film().until(), platform::Clock::now() + 3) << "the later of its end and 3 s from now";
  EXPECT_FALSE(cover.film().full());
  EXPECT_EQ(folders().size(), 1u);
}

TEST_F(CoverColourFilmTest, AScreenWithoutANumberOrAFailedShotLeavesOnlyItsOwnFramesOut) {
  driver.setCaptureFault(sim::CaptureStep::rect, sim::CaptureFault{0, "no picture", false, 1});
  // 0.2 s is shorter than the gap between passes, so each of these films has one pass and a
  // missing frame can't be made up by a later one.
  cover.filmBarsNow(true, 0.2);
  driver.runUntilIdle();
  ASSERT_EQ(folders().size(), 1u);
  const auto firstPass = frames(folders().front());
  ASSERT_EQ(firstPass.size(), 1u);
  EXPECT_THAT(firstPass.front(), ::testing::EndsWith("-d" + std::to_string(second) + ".png"));

  // The first film is long over by now, so the next request starts a new one in a folder named
  // after a later time.
  driver.advance(60);
  driver.display(second)->number.reset();
  cover.filmBarsNow(true, 0.2);
  driver.runUntilIdle();
  ASSERT_EQ(folders().size(), 2u);
  for (const auto& folder : folders()) {
    if (folder == folders().front() && frames(folder) == firstPass) continue;
    EXPECT_THAT(frames(folder), ::testing::ElementsAre(::testing::EndsWith("-d1.png")));
  }
}

TEST_F(CoverColourFilmTest, NothingIsFilmedWhileDiagnosticsAreOff) {
  fs::remove(platform::Paths::diagnosticsFolder() + "/ON");
  writeFile("Library/Logs/Quorvel-diag/FILM", "");
  DodiRerDiag::resetForTesting();
  cover.filmBarsIfAsked();
  cover.filmBarsNow(true, 3);
  driver.advance(5);
  EXPECT_TRUE(folders().empty());
  // The end still has its initial value, so the requests were turned down outright and didn't
  // start a film that merely writes nothing.
  EXPECT_EQ(cover.film().until(), platform::kDistantPast);
}

TEST_F(CoverColourFilmTest, ScreenChangesEveryTwentySecondsKeepOneFilmGoingUntilTwentyFiveSecondsAfterTheLast) {
  writeFile("Library/Logs/Quorvel-diag/FILM", "");
  const platform::Date start = platform::Clock::now();
  for (int change = 0; change < 6; ++change) {
    cover.filmBarsIfAsked();
    driver.advance(20);
    driver.runUntilIdle();
  }
  // The sixth and last request comes at 5 × 20 = 100 s and carries the film to 125 s. Each request
  // arrives 20 s after the one before, inside its 25 s, so the film never ends in between.
  EXPECT_DOUBLE_EQ(cover.film().until(), start + 5 * 20 + 25);
  driver.advance(30);
  driver.runUntilIdle();
  ASSERT_EQ(folders().size(), 1u);
  EXPECT_EQ(logged("FILM started"), 1);
  // Both frames of a pass share a stamp, so a set counts passes rather than files.
  std::set<std::string> stamps;
  for (const auto& name : frames(folders().front())) stamps.insert(name.substr(0, 8));
  // Passes every 0.45 s or more for 125 s: far more than a minute's worth.
  EXPECT_GT(stamps.size(), 60 / 0.45 + 1);
  // 125 / 0.45 is about 277.8, and one more allows for the pass at the very start.
  EXPECT_LE(stamps.size(), 125 / 0.45 + 1);
}

TEST_F(CoverColourFilmTest, AFilmsLinkPlantedInTheDiagnosticsFolderGetsNoFrameWrittenThroughIt) {
  const fs::path elsewhere = fs::path(platform::Paths::home()) / "elsewhere";
  fs::create_directories(elsewhere);
  // The link has to be there before the first request, so that the film finds it where it would
  // otherwise make its own folder.
  fs::create_symlink(elsewhere, films());
  writeFile("Library/Logs/Quorvel-diag/FILM", "");
  cover.filmBarsIfAsked();
  driver.advance(40);
  driver.runUntilIdle();
  EXPECT_TRUE(fs::is_symlink(films()));
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing was made or written through the link";
  EXPECT_EQ(logged("FILM started into s111-"), 1) << "the film runs, only its frames are dropped";
}

}  // namespace
