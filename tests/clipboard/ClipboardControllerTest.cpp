#include "app/AppSettings.h"
#include "app/GlobalHotKey.h"
#include "app/PowerMonitor.h"
#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardPanelController.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/posix/TiffCodec.h"
#include "platform/sim/SimPasteboard.h"
#include "tests/clipboard/ClipboardTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

namespace clipboardtest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::uint32_t kCommandShift = 256 | 512;
constexpr const char* kConflictLine =
    "Tarnfold: clipboard quick-access shortcut could not be registered (likely in use by another app) - open the "
    "panel from the menu-bar icon, or choose a different shortcut";

// A PNG's header rewritten to declare another size (the chunk's checksum follows it).
std::string withDeclaredSize(std::string png, std::uint32_t width, std::uint32_t height) {
  const auto putBigEndian = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  };
  putBigEndian(16, width);
  putBigEndian(20, height);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 12; i < 29; ++i) {  // "IHDR" and its 13 bytes
    crc ^= static_cast<std::uint8_t>(png[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  putBigEndian(29, crc ^ 0xFFFFFFFFu);
  return png;
}

class ClipboardControllerTest : public ClipboardWorldTest {
 protected:
  void SetUp() override {
    ClipboardWorldTest::SetUp();
    GlobalHotKey::resetForTesting();
    PowerMonitor::restartSharedForTesting();
    platform::Bundle::setMainForTesting(platform::Bundle("/Applications/Quorvel.app", "com.ovtek.Quorvel", "1", "quorvel"));
    driver.addDisplay({0, 0, 1440, 900}, 2);
  }
  void TearDown() override {
    controller.reset();
    platform::Bundle::setMainForTesting(std::nullopt);
    ClipboardWorldTest::TearDown();
  }

  ClipboardController& start() {
    controller = std::make_unique<ClipboardController>();
    return *controller;
  }
  const std::vector<ClipboardEntry>& entries() { return controller->store().entries(); }
  // One poll interval on mains power.
  void poll() { driver.advance(0.6); }
  void copy(sim::PasteboardCopy what) { driver.anotherApplicationCopies(what); }
  void copyText(const std::string& text) { driver.anotherApplicationCopiesText(text); }
  static sim::PasteboardCopy textCopy(std::string text) {
    sim::PasteboardCopy copy;
    copy.text = std::move(text);
    return copy;
  }

  std::unique_ptr<ClipboardController> controller;
};

TEST_F(ClipboardControllerTest, WhatIsThereAtStartIsNotRecordedButTheSameCopyAgainIs) {
  copyText("before");
  ClipboardController& clipboard = start();
  EXPECT_EQ(clipboard.statusItem()->button()->toolTip(), "Clipboard History");
  EXPECT_EQ(clipboard.statusItem()->button()->sendActionMask(),
            platform::eventMask(platform::EventType::leftMouseUp) | platform::eventMask(platform::EventType::rightMouseUp));
  poll();
  EXPECT_TRUE(entries().empty());
  copyText("  before\n");
  poll();
  copyText("  before\n");
  poll();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].text, "  before\n");  // as read, untrimmed
  EXPECT_EQ(entries()[0].numberOfCopies, 2);
}

TEST_F(ClipboardControllerTest, ConcealedAndTransientCopiesLeaveNoTrace) {
  start();
  for (const char* marker : {"org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType"}) {
    sim::PasteboardCopy secret = textCopy("hunter2");
    secret.markerTypes = {marker};
    secret.files = {"/secret/file"};
    secret.png = png(2, 2);
    copy(secret);
    poll();
  }
  EXPECT_TRUE(entries().empty());
  copyText("ordinary");
  poll();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].text, "ordinary");
  EXPECT_THAT(readFile(historyPath()), Not(HasSubstr("hunter2")));
  for (const auto& line : platform::SystemLog::capturedForTesting()) EXPECT_THAT(line.text, Not(HasSubstr("hunter2")));
}

TEST_F(ClipboardControllerTest, FilesBeatTextBeatPicturesAndSwitchedOffKindsArePassedOver) {
  struct Case {
    bool files, text, images;
    bool blankText;
    std::optional<ClipboardKind> recorded;
  };
  const Case cases[] = {
      {true, true, true, false, ClipboardKind::files},
      {false, true, true, false, ClipboardKind::text},
      {false, false, true, false, ClipboardKind::image},
      {true, true, true, true, ClipboardKind::files},
      {false, true, true, true, ClipboardKind::image},  // spaces and line breaks are no text
      {false, false, false, false, std::nullopt},
  };
  start();
  std::uint8_t n = 0;
  for (const Case& c : cases) {
    ++n;
    SCOPED_TRACE(n);
    setSetting("settings.clipboardSaveFiles", c.files);
    setSetting("settings.clipboardSaveText", c.text);
    setSetting("settings.clipboardSaveImages", c.images);
    sim::PasteboardCopy mixed = textCopy(c.blankText ? " \n\t " : "words " + std::to_string(n));
    mixed.files = {"/Users/me/file" + std::to_string(n) + ".txt"};
    mixed.png = png(4, 3, n);
    const auto before = entries().size();
    copy(mixed);
    poll();
    if (!c.recorded) {
      EXPECT_EQ(entries().size(), before);
      continue;
    }
    ASSERT_EQ(entries().size(), before + 1);
    EXPECT_EQ(entries()[0].kind, *c.recorded);
  }
  EXPECT_EQ(entries()[0].imagePixelSize, "4×3");
  EXPECT_EQ(entries()[0].sourceBundleID, std::nullopt);  // no application in front
}

TEST_F(ClipboardControllerTest, PicturesArriveAsPngFromTiffOrAnImageObject) {
  start();
  platform::Image picture(640, 480);
  picture.setPixel(10, 20, platform::Pixel{30, 60, 90, 255});
  sim::PasteboardCopy tiffOnly;
  tiffOnly.tiff = platform::TiffCodec::encode(picture).value();
  copy(tiffOnly);
  poll();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].imagePixelSize, "640×480");
  const auto stored = platform::PngCodec::read(*controller->store().imageURL(entries()[0]));
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)->pixel(10, 20), (platform::Pixel{30, 60, 90, 255}));

  sim::PasteboardCopy objectOnly;
  objectOnly.imageObject = std::make_shared<platform::Image>(3, 5);
  copy(objectOnly);
  poll();
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0].imagePixelSize, "3×5");
  EXPECT_EQ(ClipboardCaptureLogic::kMaxPixels, 16384LL * 16384);
}

TEST_F(ClipboardControllerTest, AHugeOrBrokenPictureIsRefusedAndTheNextSourceTried) {
  start();
  const std::string huge = withDeclaredSize(png(1, 1), 20000, 20000);
  sim::PasteboardCopy hostile;
  hostile.png = huge;
  copy(hostile);
  poll();
  EXPECT_TRUE(entries().empty());

  sim::PasteboardCopy fallback;
  fallback.png = "not a picture";
  fallback.tiff = platform::TiffCodec::encode(platform::Image(7, 2)).value();
  copy(fallback);
  poll();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].imagePixelSize, "7×2");

  const std::string whole = png(64, 64, 5);
  sim::PasteboardCopy truncated;
  truncated.png = whole.substr(0, whole.size() / 2);
  copy(truncated);
  poll();
  EXPECT_EQ(entries().size(), 1u);

  sim::PasteboardCopy garbage;
  garbage.tiff = "II*\0garbage";
  copy(garbage);
  poll();
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(ClipboardControllerTest, TheSourceIsTheFrontApplicationButNeverOurselves) {
  start();
  sim::PasteboardCopy fromEditor = textCopy("from the editor");
  fromEditor.sourceBundleID = "com.example.editor";
  copy(fromEditor);
  poll();
  sim::PasteboardCopy fromUs = textCopy("from our panel");
  fromUs.sourceBundleID = "com.ovtek.Quorvel";
  copy(fromUs);
  poll();
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[1].sourceBundleID, "com.example.editor");
  EXPECT_EQ(entries()[0].sourceBundleID, std::nullopt);
}

TEST_F(ClipboardControllerTest, PollsAreSpacedByThePowerModeAtOnce) {
  start();
  const auto recordedAfter = [&](double seconds) {
    const auto before = entries().size();
    copyText("copy " + std::to_string(before));
    driver.advance(seconds - 0.01);
    const bool early = entries().size() != before;
    driver.advance(0.01);
    return !early && entries().size() == before + 1;
  };
  EXPECT_TRUE(recordedAfter(0.6));
  driver.setPowerSourceType("Battery Power");
  driver.runUntilIdle();
  EXPECT_TRUE(recordedAfter(1.2));
  EXPECT_TRUE(recordedAfter(1.2));
  driver.setLowPowerMode(true);
  driver.runUntilIdle();
  EXPECT_TRUE(recordedAfter(1.8));
  driver.setLowPowerMode(false);
  driver.setPowerSourceType("AC Power");
  driver.runUntilIdle();
  EXPECT_TRUE(recordedAfter(0.6));
}

// The watch polls in the default mode, so while an alert is up it waits, and once the alert is
// answered it sees only the last copy made meanwhile.
TEST_F(ClipboardControllerTest, CopiesMadeWhileAnAlertIsUpArriveAsTheLastOneOnly) {
  start();
  copyText("before the alert");
  poll();
  ASSERT_EQ(entries().size(), 1u);
  std::size_t seenDuringAlert = 0;
  driver.desktop().queueAlertAnswer(0, [&](const platform::Alert&) {
    copyText("first during the alert");
    platform::RunLoop::main().advance(3, platform::RunLoopMode::modalPanel);
    copyText("last during the alert");
    platform::RunLoop::main().advance(3, platform::RunLoopMode::modalPanel);
    seenDuringAlert = entries().size();
  });
  platform::MainQueue::async([] {
    platform::Alert alert;
    alert.messageText = "Something to answer";
    (void)alert.runModal();
  });
  driver.runUntilIdle();
  EXPECT_EQ(seenDuringAlert, 1u) << "no poll ran while the alert was up";
  poll();
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[0].text, "last during the alert");
  EXPECT_EQ(entries()[1].text, "before the alert");
}

TEST_F(ClipboardControllerTest, TheHotKeyFollowsItsSettings) {
  AppSettings& settings = AppSettings::shared();
  driver.claimHotKeyElsewhere(9, kCommandShift);
  ClipboardController& clipboard = start();
  EXPECT_FALSE(clipboard.hasHotKeyForTesting());
  EXPECT_TRUE(settings.clipboardHotkeyConflict);
  std::vector<std::string> lines;
  for (const auto& line : platform::SystemLog::capturedForTesting()) lines.push_back(line.text);
  EXPECT_THAT(lines, testing::Contains(kConflictLine));

  struct Case {
    const char* name;
    bool enabled;
    std::int64_t modifiers;
    bool hotKey;
  };
  const Case cases[] = {
      {"another key", true, 0x100000 | 0x80000, true},  // Command-Option
      {"switched off", false, 0x100000 | 0x80000, false},
      {"no modifier", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.clipboardHotkeyConflict = true;
    setSetting("settings.clipboardHotkeyEnabled", c.enabled);
    setSetting("settings.clipboardHotkeyModifiers", c.modifiers);
    clipboard.installHotKeyIfEnabled();
    EXPECT_EQ(clipboard.hasHotKeyForTesting(), c.hotKey);
    EXPECT_FALSE(settings.clipboardHotkeyConflict);
  }

  setSetting("settings.clipboardHotkeyEnabled", true);
  setSetting("settings.clipboardHotkeyModifiers", std::int64_t{0x100000 | 0x80000});
  clipboard.installHotKeyIfEnabled();
  driver.pressHotKey(9, 256 | 2048);
  driver.runUntilIdle();
  EXPECT_TRUE(clipboard.panel().shown);
}

TEST_F(ClipboardControllerTest, TearDownLeavesNothingRunning) {
  ClipboardController& clipboard = start();
  ASSERT_TRUE(clipboard.hasHotKeyForTesting());
  clipboard.tearDown();
  EXPECT_FALSE(clipboard.hasHotKeyForTesting());
  EXPECT_FALSE(clipboard.hasTimerForTesting());
  EXPECT_EQ(clipboard.statusItem(), nullptr);
  EXPECT_EQ(GlobalHotKey::registryCountForTesting(), 0u);
  platform::NotificationCenter::shared().post(QuorvelPowerModeChanged);
  copyText("after");
  driver.advance(5);
  EXPECT_TRUE(entries().empty());
}

TEST_F(ClipboardControllerTest, SummariesLeaveSnippetsOut) {
  ClipboardController& clipboard = start();
  copyText("first\tline\nsecond");
  poll();
  sim::PasteboardCopy files;
  files.files = {"/Users/me/a b.txt", "/Users/me/c.txt"};
  copy(files);
  poll();
  (void)clipboard.store().addSnippet("a snippet", 100);
  const auto summaries = clipboard.clipboardEntrySummaries("");
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].preview, "2 files");
  EXPECT_EQ(summaries[0].firstPath, "/Users/me/a b.txt");
  EXPECT_EQ(summaries[1].preview, "first line second");
  EXPECT_EQ(clipboard.clipboardEntrySummaries("SECOND").size(), 1u);
  // A limit counts the entries given, never the snippets passed over.
  EXPECT_EQ(clipboard.clipboardEntrySummaries("", 1), (std::vector<ClipboardEntrySummary>{summaries[0]}));
  EXPECT_TRUE(clipboard.clipboardEntrySummaries("", 0).empty());
}

}  // namespace
}  // namespace clipboardtest
