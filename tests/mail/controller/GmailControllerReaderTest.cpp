/*
 * Follows a message from a click to the window that shows it: the reader, the attachment peek
 * panel or, when fetching fails, the web mail. A test puts the answer into the recording provider,
 * calls the controller and then runs the queue. Whatever happens between the call and
 * driver.runUntilIdle() happens while the fetch is still under way, and this is how the tests on
 * late answers, replaced opens and sign-outs work. The attachment tests extend the reader's
 * fixture with a helper that also acts on a menu while it tracks. The placement rules are tested
 * on plain rectangles, without a controller.
 */
#include "app/WindowCoordinator.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/windows/dropdown/AttachmentPeekPanel.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "mail/windows/reader/GmailReadView.h"
#include "mail/windows/reader/ReaderPlacementMath.h"
#include "platform/InputState.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Popover.h"
#include "platform/QuickLookPreviewView.h"
#include "platform/Screen.h"
#include "platform/sim/Desktop.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "tests/mail/support/MailControllerWorld.h"
#include "tests/mail/support/RecordingMailProvider.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mail {
namespace {

using mailtest::RecordingMailProvider;

const Account kAnn{"a1", "ann@example.com", MailProviderKind::gmail, false};
const Account kBob{"b1", "bob@example.com", MailProviderKind::icloud, false};

// messageIDHeader matters here, because the web mail link is made from it.
Envelope message(const Account& account, const std::string& id) {
  Envelope e;
  e.accountId = account.id();
  e.id = id;
  e.from = "Sender " + id;
  e.subject = "Subject " + id;
  e.messageIDHeader = "<" + id + "@example.com>";
  e.isUnread = true;
  return e;
}

// Wraps an envelope as the provider's answer to a fetch. The provider gives this answer whichever
// message is asked for, so a test sets it anew before opening another one.
GmailFullMessage full(const Envelope& envelope, std::vector<MailAttachment> attachments = {}) {
  GmailFullMessage m;
  m.envelope = envelope;
  m.bodyText = "Body of " + envelope.id;
  m.fromFull = "Sender <sender@example.com>";
  m.attachments = std::move(attachments);
  return m;
}

// The first field is the section that shows up in the recorded call: fetching report.pdf of m1 is
// logged as "fetchAttachment:m1:2". The last field marks an image shown inside the text, which
// isn't offered as an attachment.
const MailAttachment kPdf{"2", "report.pdf", "application/pdf", 10, false};
const MailAttachment kSheet{"3", "sheet.csv", "text/csv", 10, false};
const MailAttachment kInlineImage{"4", "logo.png", "image/png", 10, true};

class GmailControllerReaderTest : public mailtest::MailControllerWorld<RecordingMailProvider> {
 protected:
  // Unlike a list test, this puts no messages into the providers; the tests hand their own
  // envelopes to the controller.
  GmailController& start(const std::vector<Account>& accounts = {kAnn}) {
    storeAccounts(accounts);
    makeController();
    driver.runUntilIdle();
    return *controller;
  }
  // Valid after start() with Ann among the accounts. For a missing key operator[] would add an
  // empty pointer, and this would dereference it.
  RecordingMailProvider& ann() { return *providers[kAnn.id()]; }
  // Asks the controller for the link, so tests compare with its own rule. This also works for an
  // account without a context, but not after the controller was reset.
  std::string webLink(const Envelope& envelope) const {
    return controller->messageWebURL(envelope.messageIDHeader, controller->provider(envelope.accountId));
  }
  // Counts exact matches over all accounts, so the string needs the full form with the message id,
  // such as "fetchFullMessage:m1".
  int callsOf(const std::string& call) const {
    int count = 0;
    for (const auto& [id, provider] : providers) count += static_cast<int>(std::ranges::count(provider->calls, call));
    return count;
  }
};

TEST_F(GmailControllerReaderTest, OpeningShowsTheReaderAndASecondOpenOfTheSameMessageClosesIt) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a);
  mail.openReader(a);
  // The key is the account id, a \x01 byte and the message id. It marks an open as under way while
  // there is no reader yet.
  EXPECT_EQ(mail.currentReaderKey(), kAnn.id() + "\x01" + "m1") << "set before the fetch returns";
  EXPECT_EQ(mail.currentReader(), nullptr);
  driver.runUntilIdle();
  auto reader = mail.currentReader();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(reader->window(), nullptr);
  EXPECT_TRUE(reader->window()->isVisible());
  EXPECT_EQ(reader->window()->title(), "Subject m1");
  EXPECT_TRUE(windows->isManaging(*reader));

  // The key equals that of the shown reader, so this open acts as a close.
  mail.openReader(a);
  driver.runUntilIdle();
  EXPECT_FALSE(reader->window()->isVisible());
  EXPECT_EQ(mail.currentReader(), nullptr);
  EXPECT_EQ(mail.currentReaderKey(), std::nullopt);
  EXPECT_EQ(callsOf("fetchFullMessage:m1"), 1) << "closing fetches nothing";
  EXPECT_TRUE(driver.openedURLs().empty());
}

TEST_F(GmailControllerReaderTest, OnlyTheLatestOpenIsShownAndAShownReaderClosesFirst) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  const auto b = message(kAnn, "m2");
  ann().fullMessage = full(a);
  mail.openReader(a);
  // The title can't show whose answer was used, as both would read "Subject m2". The window count
  // does: a second window would mean that the first answer was used too.
  ann().fullMessage = full(b);  // both answers now carry B's text; only B's open may use its answer
  mail.openReader(b);
  driver.runUntilIdle();
  ASSERT_NE(mail.currentReader(), nullptr);
  EXPECT_EQ(mail.currentReader()->window()->title(), "Subject m2");
  EXPECT_EQ(windows->windowCount(), 1u) << "A's answer was dropped";

  // With B shown, opening C closes B at once, before C's fetch answers, and keeps C's key.
  auto shownB = mail.currentReader();
  // shownB keeps the reader alive after the controller lets go of it, so its window can still be
  // asked whether it is visible.
  const auto c = message(kAnn, "m3");
  ann().fullMessage = full(c);
  mail.openReader(c);
  EXPECT_FALSE(shownB->window()->isVisible());
  EXPECT_EQ(mail.currentReaderKey(), kAnn.id() + "\x01" + "m3");
  driver.runUntilIdle();
  ASSERT_NE(mail.currentReader(), nullptr);
  EXPECT_EQ(mail.currentReader()->window()->title(), "Subject m3");

  // Closing the window by hand clears the key, so the next open fetches again.
  mail.currentReader()->window()->close();
  EXPECT_EQ(mail.currentReaderKey(), std::nullopt);
  EXPECT_EQ(mail.currentReader(), nullptr);
}

TEST_F(GmailControllerReaderTest, FailuresAndMissingAccountsOpenTheWebMailInstead) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  // A failed fetch clears the key as well. If it stayed, the next open of m1 would be taken for a
  // close.
  ann().failures["fetchFullMessage"] = MailError::http(500, "");
  mail.openReader(a);
  driver.runUntilIdle();
  EXPECT_EQ(mail.currentReader(), nullptr);
  EXPECT_EQ(mail.currentReaderKey(), std::nullopt);
  EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{webLink(a)}));

  // A message of an account without a context: the web mail, no fetch.
  const auto stray = message(kBob, "m9");
  // Bob isn't among the accounts passed to start(), so there is no provider to ask.
  mail.openReader(stray);
  driver.runUntilIdle();
  EXPECT_EQ(driver.openedURLs().size(), 2u);
  EXPECT_EQ(driver.openedURLs().back(), webLink(stray));
  EXPECT_EQ(mail.currentReaderKey(), std::nullopt);
  EXPECT_EQ(callsOf("fetchFullMessage:m9"), 0);
}

TEST_F(GmailControllerReaderTest, ASignOutDuringTheFetchOpensNothing) {
  auto& mail = start({kAnn, kBob});
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a);
  mail.openReader(a);
  mail.closeReaderIfAccount(kBob.id());
  EXPECT_TRUE(mail.currentReaderKey()) << "another account's sign-out leaves the open alone";
  // Signed out before the queue runs, so the answer comes too late. It must be dropped without a
  // trace: no window, and no web mail either, since this isn't a failed fetch.
  mail.handleAccountSignedOut(kAnn.id());
  driver.runUntilIdle();
  EXPECT_EQ(mail.currentReader(), nullptr);
  EXPECT_EQ(windows->windowCount(), 0u);
  EXPECT_TRUE(driver.openedURLs().empty());

  // A shown reader of the account closes with it.
  mail.openReader(a);
  // The sign-out handler above leaves the account usable for a new open, so this one does get a
  // reader.
  driver.runUntilIdle();
  auto reader = mail.currentReader();
  ASSERT_NE(reader, nullptr);
  mail.closeReaderIfAccount(kAnn.id());
  EXPECT_FALSE(reader->window()->isVisible());
}

TEST_F(GmailControllerReaderTest, TheReadersDownloadsReachTheProviderAndItsBrowserButtonTheWebMail) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a, {kPdf});
  ann().raw = {'h', 'i'};
  mail.openReader(a);
  driver.runUntilIdle();
  auto reader = mail.currentReader();
  ASSERT_NE(reader, nullptr);
  EXPECT_FALSE(reader->canSend == false || reader->canManage == false);

  std::optional<MessageBytes> raw;
  // A failure would store empty bytes, while a callback that never ran leaves raw without a value.
  // The comparison below therefore catches both. The recording provider answers both downloads
  // from its one raw field.
  reader->callbacks.onFetchRawMessage([&](MailResult<MessageBytes> r) { raw = r.value_or(MessageBytes{}); });
  std::optional<MessageBytes> bytes;
  reader->callbacks.onFetchAttachment(kPdf, [&](MailResult<MessageBytes> r) { bytes = r.value_or(MessageBytes{}); });
  driver.runUntilIdle();
  EXPECT_EQ(raw, (MessageBytes{'h', 'i'}));
  EXPECT_EQ(bytes, (MessageBytes{'h', 'i'}));
  EXPECT_EQ(callsOf("fetchRawMessage:m1"), 1);
  EXPECT_EQ(callsOf("fetchAttachment:m1:2"), 1);

  reader->callbacks.onOpenInBrowser();
  EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{webLink(a)}));

  // Once the controller is gone the downloads still work; the controller's actions do nothing.
  controller->tearDown();
  EXPECT_FALSE(reader->window()->isVisible()) << "switching mail off closes the open reader";
  controller.reset();
  // Emptied first, so the value found at the end can come from the second download alone.
  raw.reset();
  reader->callbacks.onFetchRawMessage([&](MailResult<MessageBytes> r) { raw = r.value_or(MessageBytes{}); });
  reader->callbacks.onOpenInBrowser();
  reader->callbacks.onArchive();
  reader->callbacks.onReply(true);
  driver.runUntilIdle();
  EXPECT_TRUE(raw);
  EXPECT_EQ(driver.openedURLs().size(), 1u);
}

TEST_F(GmailControllerReaderTest, TheReaderStandsLeftOfTheDropDown) {
  auto& mail = start();
  mail.openPopover(mail.statusItem()->button());
  ASSERT_TRUE(mail.popover().isShown());
  mail.populatePopover();
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a);
  mail.openReader(a);
  driver.runUntilIdle();
  auto reader = mail.currentReader();
  ASSERT_NE(reader, nullptr);
  const auto dropDown = mail.popover().window()->frame();
  const auto frame = reader->window()->frame();
  const auto visible = mail.popover().window()->screen()->visibleFrame;
  EXPECT_EQ(frame.width(), GmailReadView::kWidth);
  // Compared with the placement function and then with plain numbers, so a mistake in the function
  // doesn't go unnoticed here.
  EXPECT_EQ(frame.origin, ReaderPlacementMath::origin(dropDown, visible, frame.size));
  EXPECT_EQ(frame.maxX(), dropDown.minX() - 8);
  EXPECT_EQ(frame.maxY(), std::min(dropDown.maxY(), visible.maxY() - 8)) << "top edges aligned, 8 pt under the frame's top";
}

// The reader goes left of the drop-down if it fits there, otherwise right, otherwise on the
// roomier side, pushed inside the visible frame. Its top edge lines up with the drop-down's, and 8
// pt are kept to the drop-down and to the frame's edges.
TEST(ReaderPlacementMathTest, Placements) {
  const platform::Rect visible = platform::Rect::make(0, 0, 1440, 875);
  const platform::Size reader{640, 560};
  struct Case {
    const char* name;
    platform::Rect visible;
    platform::Rect dropDown;
    platform::Size reader;
    platform::Point expected;
  };
  // Worked for x: on the left 1000 - 8 - 640 = 352; on the right 100 + 420 + 8 = 528. In the last
  // narrow case the right has 900 - 520 = 380 and the left 100, so the reader ends 8 pt before the
  // right edge: 900 - 8 - 640 = 252.
  const std::vector<Case> cases = {
      {"room on the left", visible, platform::Rect::make(1000, 200, 420, 575), reader, {352, 215}},
      {"only the right has room", visible, platform::Rect::make(100, 200, 420, 575), reader, {528, 215}},
      // 900 wide: left 380, right 100; neither fits, the left is roomier: kept 8 pt inside.
      {"narrow, left roomier", platform::Rect::make(0, 0, 900, 875), platform::Rect::make(380, 200, 420, 575), reader,
       {8, 215}},
      {"narrow, right roomier", platform::Rect::make(0, 0, 900, 875), platform::Rect::make(100, 200, 420, 575), reader,
       {252, 215}},
      {"top kept inside", visible, platform::Rect::make(1000, 600, 420, 400), reader, {352, 307}},
      {"bottom kept inside", visible, platform::Rect::make(1000, 0, 420, 300), reader, {352, 8}},
      {"taller than the frame", platform::Rect::make(0, 20, 1440, 500), platform::Rect::make(1000, 100, 420, 400),
       reader, {352, 28}},
  };
  // Worked for y: the drop-down's top at 775 gives 775 - 560 = 215. A top at 1000 is capped at 875
  // - 8 = 867, which gives 307. A top at 300 would give -260 and is raised to 8. When the reader
  // is taller than the frame, the lower limit wins: 20 + 8 = 28.
  for (const auto& c : cases) {
    EXPECT_EQ(ReaderPlacementMath::origin(c.dropDown, c.visible, c.reader), c.expected) << c.name;
  }
}

class GmailControllerAttachmentTest : public GmailControllerReaderTest {
 protected:
  // Runs the list's paper clip; while a menu tracks, `whileTracking` acts on it.
  void clickPaperClip(const Envelope& envelope, platform::Point at, std::function<void(platform::Menu&)> whileTracking) {
    // Reset for each click. The titles are appended and not cleared, so they are best read after a
    // test's first menu.
    menuShown = false;
    // Queued before the click so that it runs while a menu tracks. With no menu it does nothing,
    // and menuShown stays false, which is how a test sees that none appeared.
    platform::MainQueue::asyncAfter(0.1, [this, whileTracking] {
      platform::Menu* menu = platform::Menu::trackingMenu();
      if (!menu) return;
      menuShown = true;
      for (std::size_t i = 0; i < menu->numberOfItems(); ++i) menuTitles.push_back(menu->item(i)->title());
      if (menu->window()) menuFrame = menu->window()->frame();
      // Recorded during tracking, because the pending open is gone again once the menu has ended.
      pendingWhileTracking = controller->pendingAttachmentOpen().has_value();
      whileTracking(*menu);
    });
    controller->popoverVC().onOpenAttachment(envelope, at);
    driver.runUntilIdle();
  }
  bool peekShows(const std::string& fileName) {
    // Keeps the queue running until the panel shows the file, since the download and the writing
    // take several turns. The slash in front makes the whole file name count and not just its
    // ending.
    return runMainQueueUntil([&] {
      auto* peek = controller->attachmentPeek();
      return peek && peek->panel->isVisible() && peek->preview->previewItem().ends_with("/" + fileName);
    });
  }

  bool menuShown = false;
  bool pendingWhileTracking = false;
  std::vector<std::string> menuTitles;
  std::optional<platform::Rect> menuFrame;
};

TEST_F(GmailControllerAttachmentTest, OneAttachmentOpensStraightIntoThePeekPanelAndOnlyInlineOnesOpenTheReader) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  // The inline image is left out, so one attachment remains and no menu is needed. The callback
  // passed below cancels a menu should one appear, so that it wouldn't go on tracking.
  ann().fullMessage = full(a, {kInlineImage, kPdf});
  ann().raw = {'%', 'P', 'D', 'F'};
  clickPaperClip(a, {500, 500}, [](platform::Menu& menu) { menu.cancelTracking(); });
  EXPECT_FALSE(menuShown);
  ASSERT_TRUE(peekShows("report.pdf"));
  // The preview item is the path of a real file, whose content can be compared with the bytes the
  // provider sent.
  const auto path = mail.attachmentPeek()->preview->previewItem();
  EXPECT_EQ(readFile(path), "%PDF");
  EXPECT_EQ(mail.attachmentPeek()->panel->title(), "report.pdf");
  EXPECT_EQ(mail.currentReaderKey(), std::nullopt) << "the reader stays shut";
  EXPECT_EQ(callsOf("markRead:m1"), 0);

  // Only inline images: the reader instead.
  const auto b = message(kAnn, "m2");
  ann().fullMessage = full(b, {kInlineImage});
  clickPaperClip(b, {500, 500}, [](platform::Menu& menu) { menu.cancelTracking(); });
  EXPECT_FALSE(menuShown);
  ASSERT_NE(mail.currentReader(), nullptr);
  EXPECT_EQ(mail.currentReader()->window()->title(), "Subject m2");
}

TEST_F(GmailControllerAttachmentTest, TheSameSectionOfTwoMessagesLandsInTwoFiles) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  const auto b = message(kAnn, "m2");
  // Section and file name are the same for both messages, so the message has to be part of what
  // tells the files apart. Otherwise the second download would overwrite the first or be skipped
  // for it.
  ann().fullMessage = full(a, {kPdf});
  ann().raw = {'A'};
  clickPaperClip(a, {500, 500}, [](platform::Menu&) {});
  ASSERT_TRUE(peekShows("report.pdf"));
  const auto first = mail.attachmentPeek()->preview->previewItem();
  ann().fullMessage = full(b, {kPdf});
  ann().raw = {'B'};
  clickPaperClip(b, {500, 500}, [](platform::Menu&) {});
  // peekShows() would be true at once here, because the panel still shows the first message's file
  // of the same name. Waiting for another path avoids that.
  ASSERT_TRUE(runMainQueueUntil([&] { return mail.attachmentPeek()->preview->previewItem() != first; }));
  EXPECT_EQ(readFile(first), "A");
  EXPECT_EQ(readFile(mail.attachmentPeek()->preview->previewItem()), "B");
}

TEST_F(GmailControllerAttachmentTest, SeveralAttachmentsOfferAMenuWhoseChoiceOpens) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a, {kPdf, kInlineImage, kSheet});
  ann().raw = {'x'};
  // Item 1 is counted in the menu, which leaves out the inline image, and so means sheet.csv in
  // section 3. Counted in the message's own list it would be the image.
  clickPaperClip(a, {700, 400}, [](platform::Menu& menu) { menu.performActionForItem(1); });
  EXPECT_TRUE(menuShown);
  EXPECT_TRUE(pendingWhileTracking);
  EXPECT_EQ(menuTitles, (std::vector<std::string>{"report.pdf", "sheet.csv"}));
  ASSERT_TRUE(menuFrame);
  // The menu hangs from the clicked point: its left edge is at x 700 and its top edge at y 400,
  // with y growing upwards.
  EXPECT_EQ(menuFrame->minX(), 700);
  EXPECT_EQ(menuFrame->maxY(), 400);
  EXPECT_FALSE(mail.pendingAttachmentOpen());
  ASSERT_TRUE(peekShows("sheet.csv"));
  EXPECT_EQ(callsOf("fetchAttachment:m1:3"), 1);
}

TEST_F(GmailControllerAttachmentTest, ADismissedMenuLeavesNothingPendingAndAClickAtTheOriginUsesThePointer) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a, {kPdf, kSheet});
  driver.postMouseMove({300, 200});
  driver.runUntilIdle();
  // Read back in screen coordinates, because the posted position needn't have the same origin as
  // the menu's frame.
  const auto pointer = platform::InputState::mouseLocation();
  clickPaperClip(a, {0, 0}, [](platform::Menu& menu) { menu.cancelTracking(); });
  EXPECT_TRUE(menuShown);
  ASSERT_TRUE(menuFrame);
  EXPECT_EQ(menuFrame->minX(), pointer.x);
  EXPECT_EQ(menuFrame->maxY(), pointer.y);
  EXPECT_FALSE(mail.pendingAttachmentOpen());
  EXPECT_EQ(callsOf("fetchAttachment:m1:2") + callsOf("fetchAttachment:m1:3"), 0);
  EXPECT_EQ(mail.attachmentPeek(), nullptr);

  // A pick with no menu pending, or of an item without an attachment, does nothing.
  platform::MenuItem stray("report.pdf");
  // The item carries a real attachment, so the missing pending open is the one reason for nothing
  // to happen.
  stray.setRepresentedObject(kPdf);
  mail.attachmentPicked(stray);
  driver.runUntilIdle();
  EXPECT_EQ(callsOf("fetchAttachment:m1:2"), 0);
}

TEST_F(GmailControllerAttachmentTest, AFailedDownloadAlertsWithTheNameInCurlyQuotesAndAFailedFetchOpensTheWebMail) {
  auto& mail = start();
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a, {kPdf});
  ann().failures["fetchAttachment"] = MailError::http(0, "imap: down");
  clickPaperClip(a, {500, 500}, [](platform::Menu&) {});
  // A reference to the desktop's list, so the later size check also sees alerts added by then. It
  // has to stay at 1: a failed fetch opens the web mail and shows no alert.
  auto& alerts = sim::Desktop::shared().shownAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].style, platform::AlertStyle::warning);
  EXPECT_EQ(alerts[0].messageText, "Couldn't open the attachment");
  EXPECT_EQ(alerts[0].informativeText,
            "\u201Creport.pdf\u201D couldn't be downloaded. Check your connection and try again.");
  EXPECT_EQ(mail.attachmentPeek(), nullptr);

  ann().failures["fetchFullMessage"] = MailError::http(500, "");
  clickPaperClip(a, {500, 500}, [](platform::Menu&) {});
  EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{webLink(a)}));
  EXPECT_EQ(alerts.size(), 1u);

  // An account without a context goes to the reader, which opens the web mail.
  clickPaperClip(message(kBob, "m9"), {500, 500}, [](platform::Menu&) {});
  EXPECT_EQ(driver.openedURLs().size(), 2u);
}

TEST_F(GmailControllerAttachmentTest, AnswersThatComeAfterTheAccountSignedOutChangeNothing) {
  auto& mail = start({kAnn, kBob});
  const auto a = message(kAnn, "m1");
  ann().fullMessage = full(a, {kPdf});
  ann().raw = {'x'};
  // Signed out while the message is fetched: no download starts.
  mail.popoverVC().onOpenAttachment(a, {500, 500});
  // Comes before the queue runs. clickPaperClip() isn't used here, because it would run the queue
  // to its end and leave no moment for the sign-out.
  mail.handleAccountSignedOut(kAnn.id());
  driver.runUntilIdle();
  EXPECT_EQ(callsOf("fetchAttachment:m1:2"), 0);

  // Signed out while the attachment downloads: no panel, and a failure no alert.
  auto& bob = *providers[kBob.id()];
  const auto b = message(kBob, "m2");
  bob.fullMessage = full(b, {kPdf});
  bob.failures["fetchAttachment"] = MailError::http(0, "imap: down");
  // Starts at the download step, without a fetch of the message before it, so the sign-out that
  // follows falls into the download. The failure set above would normally raise an alert.
  mail.openCachedAttachment(kPdf, kBob.id(), "m2", providers[kBob.id()], {500, 500});
  mail.handleAccountSignedOut(kBob.id());
  driver.runUntilIdle();
  EXPECT_EQ(mail.attachmentPeek(), nullptr);
  EXPECT_TRUE(sim::Desktop::shared().shownAlerts().empty());
  EXPECT_TRUE(driver.openedURLs().empty());
}

}  // namespace
}  // namespace mail
