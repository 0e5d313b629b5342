/*
 * Checks diagnostics that write a log and pictures into a folder under the home, but only while a
 * marker file named ON lies there. Each test gets a home and a virtual clock from WorldTest,
 * places the marker, calls DodiRerDiag and reads the resulting files back. The module keeps state
 * between calls: the marker answer, held for five seconds, the number of saving calls, and the
 * last report's boxes. So the order of turnOn, driver.advance and the first call decides what a
 * test sees.
 */
#include "app/DodiRerDiag.h"

#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/View.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class DodiRerDiagTest : public testsupport::WorldTest {
 protected:
  // Stamps are in local time, so the zone is pinned to UTC, and tzset makes the C library take up
  // the change. The reset drops the held marker answer and the count of saving calls, which would
  // otherwise leak from one test into the next within a process.
  void SetUp() override {
    WorldTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    DodiRerDiag::resetForTesting();
  }

  // Without a name this is the diagnostics folder itself.
  std::string diag(const std::string& name = "") const {
    return name.empty() ? Paths::diagnosticsFolder() : Paths::join(Paths::diagnosticsFolder(), name);
  }
  // Only puts the marker in place. If the module was already asked while it was missing, the clock
  // must move five seconds before the marker counts.
  void turnOn() { writeFile("Library/Logs/Quorvel-diag/ON", ""); }
  std::string log() const { return readFile(diag("cover.log")); }
  // A final newline adds no empty entry: "a\nb\n" gives a and b. For a last line without one, end
  // is npos and substr clamps the huge length to the end of the text.
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    std::string text = log();
    for (std::size_t start = 0; start < text.size();) {
      const auto end = text.find('\n', start);
      out.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
  }
  // Log lines without their 23-character time stamp and two spaces.
  std::vector<std::string> texts() const {
    // The stamp and its spaces make 25 bytes. A shorter line is kept whole, because substr would
    // throw when started past the end.
    auto lines = logLines();
    for (auto& l : lines) l = l.size() >= 25 ? l.substr(25) : l;
    return lines;
  }
  // The error_code overload turns a missing folder into an empty list instead of an exception.
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::vector<std::string> shots() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(diag("shots"), ignored)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Gives 0 when the path cannot be examined, which matches none of the modes expected below. The
  // mask keeps the permission bits together with set-id and sticky bits, so a stray one of those
  // fails a comparison too.
  static unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
  }
  static ImageRef picture() {
    auto image = Image::make(2, 2, 2);
    image->fill(Pixel{0, 0, 255, 255});
    return image;
  }
};

// Gives saveOwnRender a view that really paints something.
class Patch : public View {
 public:
  using View::View;

 protected:
  void draw(Canvas& canvas) override { canvas.fillRect(Rect::make(0, 0, 4, 4), Color{1, 0, 0, 1}); }
};

TEST_F(DodiRerDiagTest, OffWritesNothingAndCreatesNoFolder) {
  Patch view(Rect::make(0, 0, 4, 4));
  DodiRerDiag::line("COVER nothing");
  DodiRerDiag::eventLine("click");
  DodiRerDiag::save(picture(), picture(), "missing");
  DodiRerDiag::saveHiddenBar(picture(), 9);
  DodiRerDiag::saveOwnRender(view, "panel");
  DodiRerDiag::cover({.reason = "off", .frames = {{"a", Rect::make(0, 0, 10, 22)}}, .glyphs = picture()});
  DodiRerDiag::repaint("off", 1);
  EXPECT_FALSE(DodiRerDiag::testSkips("nomirror"));
  // Looks at the parent folder, so creating any part of the path while off would fail here.
  EXPECT_FALSE(Files::exists(Paths::join(home(), "Library/Logs")));

  // The folder exists with a switch list but without the marker: still off.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "nomirror");
  // Ten seconds outlast the "off" answer held from the calls above, so what follows is a fresh
  // look at a folder that now exists.
  driver.advance(10);
  EXPECT_FALSE(DodiRerDiag::isOn());
  EXPECT_FALSE(DodiRerDiag::testSkips("nomirror"));
  DodiRerDiag::line("COVER still nothing");
  EXPECT_FALSE(Files::exists(diag("cover.log")));
  EXPECT_FALSE(Files::exists(diag("shots")));
}

TEST_F(DodiRerDiagTest, LaunchHandoffAndPutbackLinesReachTheSystemLogEvenWhileOff) {
  // The last two texts show that the word must stand at the very start and in capitals to reach
  // the system log.
  for (const char* text : {"LAUNCH started 1.0", "HANDOFF to /Applications", "PUTBACK 3 icons", "COVER no", "launch no",
                           " LAUNCH no"}) {
    DodiRerDiag::line(text);
  }
  const auto entries = SystemLog::capturedForTesting();
  std::vector<std::string> seen;
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.subsystem, "com.ovtek.Quorvel");
    EXPECT_EQ(entry.category, "launch");
    EXPECT_EQ(entry.level, LogLevel::defaultLevel);
    seen.push_back(entry.text);
  }
  EXPECT_THAT(seen, ElementsAre("LAUNCH started 1.0", "HANDOFF to /Applications", "PUTBACK 3 icons"));
  EXPECT_FALSE(Files::exists(diag()));

  turnOn();
  // Without this step an answer held from before the marker existed could keep the next line out
  // of the file.
  driver.advance(5);
  // While on, such a line goes to both places: the log file and the system log.
  DodiRerDiag::line("LAUNCH again");
  EXPECT_THAT(texts(), ElementsAre("LAUNCH again"));
  EXPECT_EQ(SystemLog::capturedForTesting().back().text, "LAUNCH again");
}

TEST_F(DodiRerDiagTest, LinesCarryTheMillisecondStampAndTheTextUnchanged) {
  turnOn();
  driver.advance(3661.25);  // 2001-01-01 01:01:01.250 UTC
  DodiRerDiag::line("COVER one  two");
  driver.advance(0.5);
  DodiRerDiag::repaint("moved", 3);
  // The 0xff byte is not valid UTF-8, and the whole line is left out, not just the byte: the log
  // below has three lines for four calls. The next text is valid UTF-8 and passes unchanged.
  DodiRerDiag::line("WHY bad \xff bytes are dropped");
  DodiRerDiag::line("NOTES caf\xc3\xa9");
  EXPECT_EQ(log(),
            "2001-01-01 01:01:01.250  COVER one  two\n"
            "2001-01-01 01:01:01.750  REPAINT moved  drawn 3\n"
            "2001-01-01 01:01:01.750  NOTES caf\xc3\xa9\n");
}

TEST_F(DodiRerDiagTest, StampsAreWrittenInTheUsersLocale) {
  // A Thai user's calendar counts the Buddhist era: 2001 is 2544.
  driver.setUserLocale("th_TH");
  turnOn();
  driver.advance(3661.25);
  DodiRerDiag::line("COVER one");
  DodiRerDiag::save(picture(), nullptr, "own");
  EXPECT_EQ(log(), "2544-01-01 01:01:01.250  COVER one\n");
  // Picture names use the same local calendar as the log, with the separators removed: 2544-01-01
  // 01:01:01.250 becomes 25440101-010101-250.
  EXPECT_THAT(shots(), ElementsAre("25440101-010101-250-own-glyphs.png"));
}

TEST_F(DodiRerDiagTest, MarkerIsLookedAtMostEveryFiveSeconds) {
  // This first question starts the five seconds. The marker is missed at 4.99 and seen at 5.00, so
  // asking in between does not restart the wait. The same holds for its removal: still on at 9.99,
  // off at 10.00.
  EXPECT_FALSE(DodiRerDiag::isOn());
  turnOn();
  driver.advance(4.99);
  DodiRerDiag::line("COVER too early");
  EXPECT_FALSE(DodiRerDiag::isOn());
  driver.advance(0.01);
  EXPECT_TRUE(DodiRerDiag::isOn());
  DodiRerDiag::line("COVER on");

  ASSERT_TRUE(Files::remove(diag("ON")).has_value());
  driver.advance(4.99);
  DodiRerDiag::line("COVER still on");
  driver.advance(0.01);
  DodiRerDiag::line("COVER off again");
  EXPECT_THAT(texts(), ElementsAre("COVER on", "COVER still on"));
}

TEST_F(DodiRerDiagTest, LogRotatesOnlyWhenAboveEightMebibytes) {
  turnOn();
  const std::string full(8 * 1024 * 1024, 'x');
  writeFile("Library/Logs/Quorvel-diag/cover.log", full);
  writeFile("Library/Logs/Quorvel-diag/cover-previous.log", "ancient\n");

  // The size is tested before writing, and exactly 8 MiB is not above the limit, so this line is
  // still appended. It pushes the file over, and the next call moves it aside, replacing the older
  // cover-previous.log.
  DodiRerDiag::line("COVER at the limit");
  EXPECT_EQ(readFile(diag("cover-previous.log")), "ancient\n");
  const std::string grown = log();
  EXPECT_EQ(grown.substr(0, full.size()), full);
  EXPECT_THAT(grown.substr(full.size()), HasSubstr("COVER at the limit\n"));

  DodiRerDiag::line("COVER fresh");
  EXPECT_EQ(readFile(diag("cover-previous.log")), grown);
  EXPECT_THAT(texts(), ElementsAre("COVER fresh"));
}

TEST_F(DodiRerDiagTest, LogIsOnlyEverAppendedNeverWrittenAnew) {
  turnOn();
  // Stands for a log left by an earlier run; the new line must land after it.
  writeFile("Library/Logs/Quorvel-diag/cover.log", "2000-12-31 23:59:59.000  COVER older run\n");
  DodiRerDiag::line("COVER this run");
  EXPECT_THAT(texts(), ElementsAre("COVER older run", "COVER this run"));

  // A log that cannot be opened for appending (here a link, which is refused) stays as it is.
  const std::string elsewhere = writeFile("elsewhere.log", "keep me\n");
  ASSERT_TRUE(Files::remove(diag("cover.log")).has_value());
  std::filesystem::create_symlink(elsewhere, diag("cover.log"));
  DodiRerDiag::line("COVER refused");
  EXPECT_TRUE(std::filesystem::is_symlink(diag("cover.log")));
  EXPECT_EQ(readFile(elsewhere), "keep me\n");

  // A log that is a folder, and a shots entry that is a file: ignored, nothing thrown.
  ASSERT_TRUE(Files::remove(diag("cover.log")).has_value());
  std::filesystem::create_directory(diag("cover.log"));
  // Nothing has been saved in this test yet, and remove_all accepts a path that does not exist.
  std::filesystem::remove_all(diag("shots"));
  writeFile("Library/Logs/Quorvel-diag/shots", "not a folder");
  DodiRerDiag::line("COVER into a folder");
  DodiRerDiag::save(picture(), picture(), "missing");
  EXPECT_TRUE(std::filesystem::is_directory(diag("cover.log")));
  EXPECT_EQ(readFile(diag("shots")), "not a folder");
}

TEST_F(DodiRerDiagTest, FolderShotsLogAndPicturesAreForTheUserOnly) {
  turnOn();
  EXPECT_TRUE(DodiRerDiag::isOn());
  // The folder vanishes while the answer is still cached: it comes back private.
  std::filesystem::remove_all(diag());
  // The folder comes back without its ON marker, so this call and the next rest on the answer held
  // since isOn above. Moving the clock five seconds here would switch the diagnostics off.
  DodiRerDiag::line("COVER private");
  DodiRerDiag::save(picture(), nullptr, "own");
  EXPECT_EQ(modeOf(diag()), 0700u);
  EXPECT_EQ(modeOf(diag("shots")), 0700u);
  EXPECT_EQ(modeOf(diag("cover.log")), 0600u);
  const auto names = shots();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(modeOf(diag("shots/" + names[0])), 0600u);
}

// The folder may show the user's screen: a link could send it anywhere, another user's folder
// is theirs to read, and one others may write into is theirs to fill. All stay off even with the
// marker inside; our own is made private.
TEST_F(DodiRerDiagTest, ALinkedForeignOrOpenFolderIsRefusedAndOursIsMadePrivate) {
  const std::string target = writeFile("elsewhere/ON", "");
  ASSERT_TRUE(Files::createFolders(Paths::join(home(), "Library/Logs"), 0755).has_value());
  // The link leads to a real folder that does contain ON, so only the check for a link can keep
  // the diagnostics off.
  ASSERT_EQ(::symlink(Files::parentFolder(target).c_str(), diag().c_str()), 0);
  EXPECT_FALSE(DodiRerDiag::isOn());
  DodiRerDiag::line("COVER through a link");
  DodiRerDiag::save(picture(), nullptr, "link");
  EXPECT_FALSE(Files::exists(Paths::join(home(), "elsewhere/cover.log")));
  EXPECT_FALSE(Files::exists(Paths::join(home(), "elsewhere/shots")));
  bool said = false;
  for (const auto& entry : SystemLog::capturedForTesting()) {
    said = said || entry.text.find("is a symbolic link; diagnostics stay off") != std::string::npos;
  }
  EXPECT_TRUE(said);

  ASSERT_EQ(::unlink(diag().c_str()), 0);
  turnOn();
  // Now the folder is real and carries the marker, but anyone may write into it. chmod is used
  // because it is not subject to the umask.
  ASSERT_EQ(::chmod(diag().c_str(), 0777), 0);
  driver.advance(10);
  EXPECT_FALSE(DodiRerDiag::isOn());
  DodiRerDiag::line("COVER into a folder open to all");
  EXPECT_FALSE(Files::exists(diag("cover.log")));
  // Mode 0755 lets others read but not write. That is accepted, and the folder is tightened to
  // 0700, as the end of the test shows.
  ASSERT_EQ(::chmod(diag().c_str(), 0755), 0);
  // Giving a folder to another user normally takes root, so other accounts skip this part. The
  // owner is set back afterwards, or the final check would fail.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(diag().c_str(), 4242, 4242), 0);
    driver.advance(10);
    EXPECT_FALSE(DodiRerDiag::isOn());
    DodiRerDiag::line("COVER into someone else's folder");
    EXPECT_FALSE(Files::exists(diag("cover.log")));
    ASSERT_EQ(::chown(diag().c_str(), 0, 0), 0);
  }
  // Outlasts the last refusal, so the repaired folder is looked at again.
  driver.advance(10);
  EXPECT_TRUE(DodiRerDiag::isOn());
  EXPECT_EQ(modeOf(diag()), 0700u);
}

// What the diagnostics write inside their folder passes the same check: a `shots` that is a
// link, and a log or picture name that is one, get nothing written through them, each said once
// in the system log.
TEST_F(DodiRerDiagTest, LinksPlantedInsideTheFolderGetNothingWrittenThroughThem) {
  // Counts the entries containing the text, so that a message repeated on each attempt is noticed.
  const auto saidTimes = [](const std::string& text) {
    int times = 0;
    for (const auto& entry : SystemLog::capturedForTesting()) times += entry.text.find(text) != std::string::npos ? 1 : 0;
    return times;
  };
  // Unlike shots(), this throws when the folder is missing, so a vanished target cannot pass for
  // an empty one.
  const auto entriesIn = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  turnOn();
  const std::string elsewhere = Files::parentFolder(writeFile("elsewhere/kept.png", "keep me"));
  // Also creates the cover.log that is removed further down to make way for a link.
  DodiRerDiag::line("COVER before the link");
  ASSERT_TRUE(std::filesystem::is_directory(diag()));
  ASSERT_EQ(::symlink(elsewhere.c_str(), diag("shots").c_str()), 0);
  Patch view(Rect::make(0, 0, 4, 4));
  // Three ways of saving, run twice, make six attempts through the link, yet the system log may
  // hold the message just once.
  for (int round = 0; round < 2; ++round) {
    DodiRerDiag::save(picture(), picture(), "through");
    DodiRerDiag::saveHiddenBar(picture(), 3);
    DodiRerDiag::saveOwnRender(view, "panel");
  }
  EXPECT_THAT(entriesIn(elsewhere), ElementsAre("kept.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(diag("shots")));
  EXPECT_EQ(saidTimes("diagnostics pictures folder " + diag("shots") + " is a symbolic link; no pictures are written"), 1);

  // A real shots folder, with links planted at the log's name and at the next picture's name
  // (the stamp is the virtual clock's: 2001-01-01 00:00:00.000 UTC).
  ASSERT_EQ(::unlink(diag("shots").c_str()), 0);
  ASSERT_TRUE(Files::remove(diag("cover.log")).has_value());
  const std::string plantedPicture = diag("shots/20010101-000000-000-planted-glyphs.png");
  ASSERT_TRUE(Files::createFolders(diag("shots"), 0700).has_value());
  ASSERT_EQ(::symlink(Paths::join(elsewhere, "kept.png").c_str(), plantedPicture.c_str()), 0);
  ASSERT_EQ(::symlink(Paths::join(elsewhere, "kept.png").c_str(), diag("cover.log").c_str()), 0);
  // The clock stands still, so both rounds aim at the same picture name, and each of the two links
  // must be reported once, not once per round.
  for (int round = 0; round < 2; ++round) {
    DodiRerDiag::save(picture(), nullptr, "planted");
    DodiRerDiag::line("COVER through a planted log");
  }
  EXPECT_EQ(readFile(Paths::join(elsewhere, "kept.png")), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(plantedPicture));
  EXPECT_TRUE(std::filesystem::is_symlink(diag("cover.log")));
  EXPECT_EQ(saidTimes("diagnostics file " + plantedPicture + " is a symbolic link; nothing is written through it"), 1);
  EXPECT_EQ(saidTimes("diagnostics file " + diag("cover.log") + " is a symbolic link; nothing is written through it"), 1);
  // Other pictures still go into the real folder.
  DodiRerDiag::save(picture(), nullptr, "fine");
  // The earlier refusal of the linked shots folder does not stick: once a real folder stands
  // there, pictures are written again without a reset.
  EXPECT_TRUE(Files::exists(diag("shots/20010101-000000-000-fine-glyphs.png")));
}

TEST_F(DodiRerDiagTest, PictureNamesCarryStampTagAndLayer) {
  turnOn();
  // 12 · 3600 + 34 · 60 + 56 = 45296, and the fraction gives the 789 milliseconds.
  driver.advance(45296.789);  // 2001-01-01 12:34:56.789
  Patch view(Rect::make(0, 0, 4, 4));
  DodiRerDiag::save(picture(), picture(), "mirror");
  DodiRerDiag::saveHiddenBar(picture(), 42);
  DodiRerDiag::saveOwnRender(view, "panel");
  // One save call with both images makes two files, while the other two calls make one each. The
  // order is alphabetical, not that of the calls.
  EXPECT_THAT(shots(), ElementsAre("20010101-123456-789-hiddenbar-42-glyphs.png", "20010101-123456-789-mirror-background.png",
                                   "20010101-123456-789-mirror-glyphs.png", "20010101-123456-789-panel-ownrender.png"));
  // Set by the own render above; a later cover report uses it up.
  EXPECT_TRUE(DodiRerDiag::keepNextShots());
}

TEST_F(DodiRerDiagTest, FourHundredSavingCallsPerRunAndOwnRendersDoNotCount) {
  turnOn();
  Patch view(Rect::make(0, 0, 4, 4));
  // The stamp is the same throughout, so each call needs its own tag or the files would share one
  // name.
  for (int i = 0; i < 5; ++i) DodiRerDiag::saveOwnRender(view, "own" + std::to_string(i));
  for (int i = 0; i < 399; ++i) DodiRerDiag::save(picture(), nullptr, "s" + std::to_string(i));
  // This is call 400: 399 pictures plus this one. The five own renders are left out of the count.
  DodiRerDiag::save(nullptr, nullptr, "empty");  // counts although it writes nothing
  EXPECT_EQ(shots().size(), 5u + 399u);

  DodiRerDiag::save(picture(), picture(), "late");
  DodiRerDiag::saveHiddenBar(picture(), 7);
  // Own renders do not use up the limit, but once it is reached they are refused as well.
  DodiRerDiag::saveOwnRender(view, "lateown");
  EXPECT_EQ(shots().size(), 5u + 399u);

  DodiRerDiag::resetForTesting();
  DodiRerDiag::save(picture(), nullptr, "next-run");
  EXPECT_EQ(shots().size(), 5u + 399u + 1u);
}

using DodiRerDiag::CoverReport;
using DodiRerDiag::DrawnItem;
using DodiRerDiag::ItemRect;

// Three items 20 wide with gaps of 10, spanning 10..30, 40..60 and 70..90.
std::vector<ItemRect> frames() {
  return {{"a", Rect::make(10, 0, 20, 22)}, {"b", Rect::make(40, 0, 20, 22)}, {"c", Rect::make(70, 0, 20, 22)}};
}

TEST_F(DodiRerDiagTest, CoverReportListsMissingAndShrunkItemsAndSavesTheRightPictures) {
  turnOn();
  // Item b has a frame but no box, which makes it the missing one. Item a is drawn twice, and the
  // report shows the first entry, at 12, not the one at 99. Item c has a box but was not drawn, so
  // the two findings are independent.
  DodiRerDiag::cover(CoverReport{
      .reason = "first",
      .frames = frames(),
      .boxes = {{"a", Rect::make(12, 3, 16, 16)}, {"c", Rect::make(72, 3, 16, 16)}},
      .drawn = {{"a", Rect::make(24, 6, 32, 32), Rect::make(12, 3, 16, 16)},
                {"a", Rect::make(0, 0, 1, 1), Rect::make(99, 0, 1, 1)}},
      .coverMinX = 5,
      .coverMaxX = 95.25,
      .glyphs = picture(),
      .background = picture(),
  });
  // Numbers carry one decimal. 95.25 is exact in binary, a tie that goes to the even digit and
  // prints as 95.2.
  EXPECT_THAT(texts(), ElementsAre("COVER first  items 3  boxed 2  drawn 2  span 5.0..95.2  NO BOX: b",
                                   "    a  frame 10.0..30.0 w 20.0  ink 12.0..28.0 w 16.0  drawn at 12.0 w 16.0",
                                   "    b  frame 40.0..60.0 w 20.0  ink NONE  NOT DRAWN",
                                   "    c  frame 70.0..90.0 w 20.0  ink 72.0..88.0 w 16.0  NOT DRAWN"));
  EXPECT_THAT(shots(), ElementsAre(HasSubstr("-missing-background.png"), HasSubstr("-missing-glyphs.png")));

  // a narrows by exactly 0.4 pt (not shrunk), c by 1 pt (shrunk).
  ASSERT_TRUE(Files::remove(diag("cover.log")).has_value());
  // The next report is measured against the boxes of the first one, so no reset may come between
  // them; only the files are cleared. In doubles 16 − 15.6 comes out just above 0.4, while 16 −
  // 0.4 rounds to 15.6 itself, so the way the limit is compared decides whether a counts as
  // shrunk.
  std::filesystem::remove_all(diag("shots"));
  DodiRerDiag::cover(CoverReport{
      .reason = "second",
      .frames = frames(),
      .boxes = {{"a", Rect::make(12, 3, 15.6, 16)}, {"b", Rect::make(42, 3, 16, 16)}, {"c", Rect::make(72, 3, 15, 16)}},
      .coverMinX = 5,
      .coverMaxX = 95,
      .glyphs = picture(),
      .background = picture(),
  });
  // Item b had no box in the first report, so it has no earlier width to shrink from.
  EXPECT_EQ(texts().front(), "COVER second  items 3  boxed 3  drawn 0  span 5.0..95.0  SHRANK: c 16.0->15.0");
  EXPECT_THAT(shots(), ElementsAre(HasSubstr("-shrank-background.png"), HasSubstr("-shrank-glyphs.png")));
}

TEST_F(DodiRerDiagTest, CleanCoverReportKeepsOnlyTheGlyphPhotoAfterAnOwnRender) {
  turnOn();
  // Each frame has a box, so nothing is missing, and the widths stay the same each time this
  // report is passed.
  const CoverReport clean{
      .reason = "clean",
      .frames = frames(),
      .boxes = {{"a", Rect::make(12, 3, 16, 16)}, {"b", Rect::make(42, 3, 16, 16)}, {"c", Rect::make(72, 3, 16, 16)}},
      .glyphs = picture(),
      .background = picture(),
  };
  DodiRerDiag::cover(clean);
  EXPECT_THAT(shots(), IsEmpty());

  Patch view(Rect::make(0, 0, 4, 4));
  DodiRerDiag::saveOwnRender(view, "panel");
  // Removes the picture of the own render itself, so that the list below holds just what the
  // report saves.
  std::filesystem::remove_all(diag("shots"));
  DodiRerDiag::cover(clean);
  EXPECT_THAT(shots(), ElementsAre(HasSubstr("-own-glyphs.png")));
  // The report has used up the request, so the same report saves nothing the next time.
  EXPECT_FALSE(DodiRerDiag::keepNextShots());

  std::filesystem::remove_all(diag("shots"));
  DodiRerDiag::cover(clean);
  EXPECT_THAT(shots(), IsEmpty());
}

TEST_F(DodiRerDiagTest, TestScreensListsWordsSplitAtWhiteSpaceAndCommas) {
  turnOn();
  // Commas, a newline, a tab, spaces and a no-break space (the bytes c2 a0) all separate words.
  // The run of commas leaves empty pieces, and these do not make the empty word listed.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "nomirror,freeze3\nnohl\t,, quiet30\xc2\xa0redraw1\n");
  const std::pair<const char*, bool> cases[] = {
      {"nomirror", true}, {"freeze3", true},  {"nohl", true},   {"quiet30", true}, {"redraw1", true},
      {"NOMIRROR", false}, {"Nohl", false},   {"freeze", false}, {"", false},       {"nomirror,freeze3", false},
  };
  // Words must match whole and in the same case: "freeze" does not match freeze3. Only the five
  // hits leave a line in the log.
  for (const auto& [word, listed] : cases) EXPECT_EQ(DodiRerDiag::testSkips(word), listed) << word;
  EXPECT_THAT(texts(), ElementsAre("TEST_SCREENS skips nomirror", "TEST_SCREENS skips freeze3", "TEST_SCREENS skips nohl",
                                   "TEST_SCREENS skips quiet30", "TEST_SCREENS skips redraw1"));

  // Read afresh on every call; a missing or broken file lists nothing.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "nocapture");
  EXPECT_FALSE(DodiRerDiag::testSkips("nomirror"));
  EXPECT_TRUE(DodiRerDiag::testSkips("nocapture"));
  // One invalid byte spoils the whole file, even the good word in front of it.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "nocapture \xff");
  EXPECT_FALSE(DodiRerDiag::testSkips("nocapture"));
  ASSERT_TRUE(Files::remove(diag("TEST_SCREENS")).has_value());
  EXPECT_FALSE(DodiRerDiag::testSkips("nocapture"));
}

TEST_F(DodiRerDiagTest, EventLineDescribesTheCurrentEventItsSourceAndThePointer) {
  turnOn();
  // No event has been set yet, which gives the first line checked below.
  DodiRerDiag::eventLine("click");
  const pid_t app = driver.launchApp("com.example.Drawer", "Drawer");
  // The log counts y from the opposite edge, and 30.2 + 869.8 = 900. Fractions are cut, not
  // rounded: 100.6 and 869.8 appear as 100 and 869.
  driver.movePointer(Point{100.6, 30.2});  // AppKit: 100.6, 869.8
  driver.setPressedMouseButtons(3);

  struct Case {
    std::optional<SystemEvent> system;
    std::string from;
  };
  // Without system data both numbers read −1. Process 0 counts as hardware too, a running app is
  // given by name, and an unknown process by its number.
  const Case cases[] = {
      {std::nullopt, "from hardware (pid -1, state -1)"},
      {SystemEvent{0, 1}, "from hardware (pid 0, state 1)"},
      {SystemEvent{app, 2}, "from Drawer (pid " + std::to_string(app) + ", state 2)"},
      {SystemEvent{4242, 1}, "from pid 4242 (pid 4242, state 1)"},
  };
  for (const auto& c : cases) {
    // Uptime starts at 1000 s in tests.
    driver.setCurrentEvent(Event{EventType::leftMouseDown, 12, Point{12.7, -3.9}, 999.5, c.system});
    // The age is the uptime less the event's time: 1000 − 999.5 = 0.50 s. The event's position is
    // cut toward zero, so −3.9 becomes −3, not −4.
    DodiRerDiag::eventLine("click");
  }
  const auto lines = texts();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "EVENT click: no current event");
  // Shifted by one, because the first line belongs to the call made without an event.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(lines[i + 1], "EVENT click: type 1 window 12 at 12,-3 age 0.50 s  " + cases[i].from +
                                "  mouse 100,869 buttons 3");
  }
}

}  // namespace
