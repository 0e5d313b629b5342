/*
 * Drives a ComposeWindowController from draft to sent message. The fixture's open builds the
 * window with a send callback that stores the draft and keeps its SendAnswer, so a test decides
 * when the send ends and whether it was refused. Some tests set fields and call methods directly;
 * others activate the app and go through the driver's keys and clicks, and a few measure frames or
 * rendered pixels. A test calls open before it touches `compose`, and sends before it calls
 * `pendingAnswer`.
 */
#include "mail/windows/compose/ComposeWindowController.h"

#include "mail/windows/compose/AttachDropTextView.h"
#include "mail/windows/compose/AttachmentChipButton.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/PopUpButton.h"
#include "platform/ProgressIndicator.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/TokenField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <unistd.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace mail;

namespace {

class ComposeWindowControllerTest : public testsupport::WorldTest {
 protected:
  // Nine of the ten recent recipients start with "an", all but bob, which is one more than the
  // eight that completions may offer. Calling open again replaces the window, but `sentDrafts`,
  // `pendingAnswer` and `closed` keep what earlier windows left in them.
  void open(ComposeDraft draft, std::vector<ComposeAccount> accounts = {}) {
    compose = std::make_shared<ComposeWindowController>(
        std::move(draft), std::move(accounts),
        std::vector<std::string>{"Ann Example <ann@example.com>", "anna@example.org", "bob@example.com", "Annika <ak@x.example>",
                                 "annette@y.example", "anouk@z.example", "annabel@w.example", "anya@v.example",
                                 "anne@u.example", "annie@t.example"},
        [this](const ComposeDraft& sent, ComposeWindowController::SendAnswer answer) {
          sentDrafts.push_back(sent);
          pendingAnswer = std::move(answer);
        });
    compose->setOnClose([this] { closed = true; });
    compose->window()->orderFront();
  }
  // Writes exactly `bytes` letters and returns the path, so a test can hit the attachment cap to
  // the byte.
  std::string file(const std::string& name, std::size_t bytes) { return writeFile(name, std::string(bytes, 'a')); }
  std::string error() const { return compose->errorLabel->stringValue(); }

  std::shared_ptr<ComposeWindowController> compose;
  std::vector<ComposeDraft> sentDrafts;
  // Has nothing to call until a send went out, and each send replaces it.
  ComposeWindowController::SendAnswer pendingAnswer;
  bool closed = false;
};

// Account id, address and display name. The tests rely on the popup listing accounts in this
// order: item 0 is Gmail, item 1 is Work.
const std::vector<ComposeAccount> kTwo = {{"gmail:1", "me@example.com", "Me (Gmail)"}, {"imap:2", "me@work.example", "Work"}};

TEST_F(ComposeWindowControllerTest, WindowTitleFromChoiceAndFocus) {
  ComposeDraft draft;
  draft.from = "fallback@example.com";
  // Without accounts the popup shows the draft's own sender as its single item and is disabled.
  open(draft);
  EXPECT_EQ(compose->window()->title(), "New Message");
  EXPECT_EQ(compose->fromPopup->itemTitles(), std::vector<std::string>{"fallback@example.com"});
  EXPECT_FALSE(compose->fromPopup->isEnabled());
  compose->focusInitialField();
  EXPECT_EQ(compose->window()->firstResponder(), compose->toField);
  EXPECT_EQ(compose->toField->placeholderString(), "To");
  EXPECT_EQ(compose->ccField->placeholderString(), "Cc (Optional)");
  EXPECT_TRUE(compose->attachmentsScroll->isHidden());
  EXPECT_EQ(compose->sendButton->toolTip(), "Send (\u2318\u21A9)");
  EXPECT_EQ(compose->cancelButton->keyEquivalent(), "\x1b");

  // One account leaves nothing to choose, so the popup stays disabled.
  open(draft, {kTwo[0]});
  EXPECT_FALSE(compose->fromPopup->isEnabled());

  ComposeDraft reply;
  reply.kind = ComposeKind::reply;
  reply.from = "me@work.example";
  reply.to = "ann@example.com";
  reply.body = "quoted";
  open(reply, kTwo);
  EXPECT_EQ(compose->window()->title(), "Re:");
  EXPECT_TRUE(compose->fromPopup->isEnabled());
  EXPECT_EQ(compose->fromPopup->indexOfSelectedItem(), 1);
  // A reply starts in the body, where a new message starts in To.
  compose->focusInitialField();
  EXPECT_EQ(compose->window()->firstResponder(), compose->bodyTextView);
  reply.subject = "Re: Lunch";
  reply.fromAccountId = "gmail:1";
  open(reply, kTwo);
  EXPECT_EQ(compose->window()->title(), "Re: Lunch");
  EXPECT_EQ(compose->fromPopup->indexOfSelectedItem(), 0);
}

TEST_F(ComposeWindowControllerTest, SendingNeedsARecipientAndWaitsForTheAnswer) {
  ComposeDraft draft;
  draft.from = "fallback@example.com";
  draft.threadId = "t1";
  open(draft, kTwo);
  // Text without an address does not count as a recipient, so the send stops before the callback.
  compose->toField->setStringValue("Just A Name");
  compose->sendTapped();
  EXPECT_EQ(error(), "Add at least one recipient.");
  // Checks the label's frame as well as its text, because a label left at its earlier, narrower
  // size would hold the message without showing all of it.
  EXPECT_GE(compose->errorLabel->frame().width(),
            platform::TextLayout::width(error(), platform::TextLayout::systemFont(12)))
      << "the text is laid out where it can be seen";
  EXPECT_TRUE(sentDrafts.empty());

  EXPECT_EQ(compose->toField->tokens(), std::vector<std::string>{"Just A Name"}) << "the typed text was finished";
  // The refused attempt turned the typed name into a token; it is cleared so that only the new
  // address goes out.
  compose->toField->setTokens({});
  compose->toField->setStringValue("Ann <ann@example.com>");
  compose->subjectField->setStringValue("Hello");
  compose->bodyTextView->setString("Body text");
  // The popup's choice replaces the draft's sender, which matches neither account.
  compose->fromPopup->selectItem(1);
  compose->sendTapped();
  ASSERT_EQ(sentDrafts.size(), 1u);
  EXPECT_EQ(error(), "");
  EXPECT_EQ(sentDrafts[0].from, "me@work.example");
  EXPECT_EQ(sentDrafts[0].fromAccountId, "imap:2");
  EXPECT_EQ(sentDrafts[0].to, "Ann <ann@example.com>");
  EXPECT_EQ(sentDrafts[0].cc, "");
  EXPECT_EQ(sentDrafts[0].subject, "Hello");
  EXPECT_EQ(sentDrafts[0].body, "Body text");
  EXPECT_EQ(sentDrafts[0].threadId, "t1");
  // Until the answer arrives the form is locked, so what is being sent can't be edited or sent
  // twice.
  EXPECT_TRUE(compose->isSending());
  EXPECT_TRUE(compose->spinner->isAnimating());
  EXPECT_FALSE(compose->sendButton->isEnabled());
  EXPECT_FALSE(compose->toField->isEnabled());
  EXPECT_FALSE(compose->bodyTextView->isEditable());

  // A text answer is a refusal: it is shown as given, the form unlocks with its content intact,
  // and the window stays open for another try.
  pendingAnswer("The server refused the message.");
  EXPECT_EQ(error(), "The server refused the message.");
  EXPECT_FALSE(compose->spinner->isAnimating());
  EXPECT_TRUE(compose->sendButton->isEnabled());
  EXPECT_TRUE(compose->bodyTextView->isEditable());
  EXPECT_EQ(compose->bodyTextView->string(), "Body text");
  EXPECT_FALSE(closed);

  compose->sendTapped();
  // std::nullopt means the message was accepted, and only then does the window close.
  pendingAnswer(std::nullopt);
  EXPECT_TRUE(closed);
}

// With no account to pick from, the draft's address and account id must both pass through
// unchanged.
TEST_F(ComposeWindowControllerTest, NoAccountsKeepTheDraftsSender) {
  ComposeDraft draft;
  draft.from = "fallback@example.com";
  draft.fromAccountId = "gmail:9";
  open(draft);
  compose->toField->setStringValue("bob@example.com");
  compose->sendTapped();
  ASSERT_EQ(sentDrafts.size(), 1u);
  EXPECT_EQ(sentDrafts[0].from, "fallback@example.com");
  EXPECT_EQ(sentDrafts[0].fromAccountId, "gmail:9");
}

TEST_F(ComposeWindowControllerTest, AttachmentsAreAllOrNothingUnderTheCap) {
  ComposeDraft draft;
  // These 100 bytes count towards the cap, which is why the sizes below subtract 100.
  draft.attachments = {{"old.txt", "text/plain", std::vector<std::uint8_t>(100, 'o')}};
  open(draft);
  const std::int64_t cap = ComposeWindowController::kAttachmentCap;
  const std::string tooLarge = "Attachments exceed 26.2 MB - remove some files first.";

  const std::string half = file("half.pdf", static_cast<std::size_t>(cap / 2));
  // Together with half.pdf and the 100 bytes already attached, this comes to one byte over. With a
  // cap of 1001 it would be 100 + 500 + 402 = 1002. Using cap - cap / 2 for the second half keeps
  // the sum exact for an odd cap.
  const std::string rest = file("rest.bin", static_cast<std::size_t>(cap - cap / 2 - 100 + 1));
  compose->addFiles({half, rest});
  EXPECT_EQ(error(), tooLarge);
  // half.pdf would have fitted alone, but one file too many turns down the whole batch.
  EXPECT_EQ(compose->attachments.size(), 1u);

  const std::string exact = file("exact.bin", static_cast<std::size_t>(cap - cap / 2 - 100));
  const std::string fifo = home() + "/pipe";
  // A blocking open of a FIFO for reading waits for a writer, and none comes here, so addFiles has
  // to refuse the pipe rather than wait on it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  compose->addFiles({half, fifo});
  EXPECT_EQ(error(), "Couldn't read \u201Cpipe\u201D.");
  compose->addFiles({half, home() + "/missing.txt"});
  EXPECT_EQ(error(), "Couldn't read \u201Cmissing.txt\u201D.");
  // A folder is refused like an unreadable file, and the message names just the last part of its
  // path.
  compose->addFiles({half, home()});
  EXPECT_EQ(error(), "Couldn't read \u201C" + home().substr(home().find_last_of('/') + 1) + "\u201D.");
  EXPECT_EQ(compose->attachments.size(), 1u);

  // A file URL and a plain path both work. The total is now exactly the cap (100 + 500 + 401 =
  // 1001 in the example above), which is allowed, and the success clears the old error.
  compose->addFiles({"file://" + half, exact});
  EXPECT_EQ(error(), "");
  ASSERT_EQ(compose->attachments.size(), 3u);
  EXPECT_EQ(compose->attachments[1].filename, "half.pdf");
  EXPECT_EQ(compose->attachments[1].mimeType, "application/pdf");
  EXPECT_EQ(compose->attachments[2].mimeType, "application/octet-stream");
  EXPECT_FALSE(compose->attachmentsScroll->isHidden());
  ASSERT_EQ(compose->removeButtons().size(), 3u);
  EXPECT_EQ(compose->removeButtons()[1]->toolTip(), "Remove \u201Chalf.pdf\u201D");
  EXPECT_EQ(compose->chipButtons()[0]->title(), "old.txt  \u00B7  100 bytes");

  // The draft is full to the byte, so even one byte more is turned down.
  const std::string one = file("one.txt", 1);
  compose->addFiles({one});
  EXPECT_EQ(error(), tooLarge);
  // An index past the end is ignored; there are three attachments here.
  compose->removeAttachmentTapped(9);
  EXPECT_EQ(compose->attachments.size(), 3u);
  // Removing an attachment also clears the error about the size, and exact.bin moves from index 2
  // to 1.
  compose->removeButtons()[1]->performClick();
  EXPECT_EQ(error(), "");
  EXPECT_EQ(compose->attachments.size(), 2u);
  EXPECT_EQ(compose->attachments[1].filename, "exact.bin");
}

TEST_F(ComposeWindowControllerTest, AChipIsAtMost260PointsWideAndShortensALongNameInTheMiddle) {
  open(ComposeDraft{});
  const std::string longName = std::string(146, 'n') + ".pdf";  // 150 characters
  compose->addFiles({file(longName, 2000), file("a.txt", 3)});
  ASSERT_EQ(compose->chipButtons().size(), 2u);
  // The cast to a reference throws if the button is of another type, which fails the test at once.
  auto& chip = dynamic_cast<AttachmentChipButton&>(*compose->chipButtons()[0]);
  ASSERT_TRUE(chip.title().starts_with(longName + "  \u00B7  "));
  // Everything after the name, separator included, so the checks below don't depend on how the
  // size is worded.
  const std::string size = chip.title().substr(longName.size());
  // Only the drawn title is shortened: title() keeps the full name, and the tooltip shows it.
  EXPECT_EQ(chip.frame().width(), 260);
  EXPECT_EQ(chip.toolTip(), longName);
  // The start of the name, an ellipsis, then the extension and the size.
  const std::string shown = chip.shownTitle();
  EXPECT_TRUE(shown.starts_with("nnnn")) << shown;
  EXPECT_NE(shown.find("\u2026"), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("n.pdf" + size)) << shown;
  EXPECT_LT(platform::TextLayout::width(shown, chip.font()), 260);
  // The whole chip: the name button, 2 pt, the remove button.
  const platform::View& whole = *chip.superview();
  EXPECT_EQ(whole.fittingSize().width, 260 + 2 + compose->removeButtons()[0]->frame().width());

  // A short name keeps its natural width and its whole title.
  auto& shortChip = dynamic_cast<AttachmentChipButton&>(*compose->chipButtons()[1]);
  EXPECT_LT(shortChip.frame().width(), 260);
  EXPECT_EQ(shortChip.shownTitle(), shortChip.title());
}

TEST_F(ComposeWindowControllerTest, TheBodySitsInsideALineBorderOnTheTextBackground) {
  open(ComposeDraft{});
  // The text view sits in a clip view, which in turn sits in the scroll view; the border is the
  // gap between the outer two.
  platform::View* clip = compose->bodyTextView->superview();
  ASSERT_NE(clip, nullptr);
  auto* scroll = dynamic_cast<platform::ScrollView*>(clip->superview());
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->backgroundColor(), platform::DynamicColor(platform::NamedColor::textBackground));
  EXPECT_TRUE(scroll->drawsBackground());
  const platform::Rect outer = scroll->frame();
  ASSERT_GT(outer.width(), 2);
  // One point of border on each side: a scroll view 300 wide leaves 298 for the clip view and the
  // body.
  EXPECT_EQ(clip->frame(), platform::Rect::make(1, 1, outer.width() - 2, outer.height() - 2));
  EXPECT_EQ(compose->bodyTextView->frame().width(), outer.width() - 2);
  EXPECT_FALSE(scroll->showsVerticalScroller());
  // Still so after the window grows and shrinks again: no scroller over an empty body.
  for (const platform::Size size : {platform::Size{700, 600}, platform::Size{500, 430}}) {
    // Growing first and then shrinking catches a body that widens with the window but does not
    // narrow again.
    compose->window()->setContentSize(size);
    EXPECT_EQ(clip->frame().width(), scroll->frame().width() - 2);
    EXPECT_EQ(compose->bodyTextView->frame().width(), scroll->frame().width() - 2);
    EXPECT_FALSE(scroll->showsVerticalScroller());
  }
}

TEST_F(ComposeWindowControllerTest, DropsAndCompletions) {
  open(ComposeDraft{});
  const std::string a = file("a.txt", 3);
  EXPECT_EQ(compose->bodyTextView->draggingEntered({a}, ""), AttachDropTextView::DragOperation::copy);
  // When a drop carries both files and text, the files win: they are attached and the text is not
  // inserted.
  EXPECT_TRUE(compose->bodyTextView->performDragOperation({a}, "ignored"));
  EXPECT_EQ(compose->bodyTextView->string(), "");
  EXPECT_EQ(compose->attachments.size(), 1u);
  // With no files in the drop, the text goes into the body.
  EXPECT_TRUE(compose->bodyTextView->performDragOperation({}, "dropped words"));
  EXPECT_EQ(compose->bodyTextView->string(), "dropped words");

  EXPECT_TRUE(compose->completions("a").empty());
  // Blanks around the text don't count: " a \t" is still one character, one short of the two
  // needed.
  EXPECT_TRUE(compose->completions(" a \t").empty());
  const auto offered = compose->completions("an");
  EXPECT_FALSE(offered.empty());
  EXPECT_LE(offered.size(), 8u);
  EXPECT_EQ(ComposeWindowController::tokenDisplay("Ann Example <ann@example.com>"), "Ann Example");
}

using Strings = std::vector<std::string>;

// The draft's recipients arrive as tokens, one per address, and go back out as one list.
TEST_F(ComposeWindowControllerTest, RecipientsAreTokensBothWays) {
  ComposeDraft reply;
  reply.kind = ComposeKind::replyAll;
  reply.to = "Lee, Ann <ann@example.com>, bob@example.com";
  reply.cc = "Just some words";
  open(reply);
  EXPECT_EQ(compose->toField->tokens(), (Strings{"\"Lee, Ann\" <ann@example.com>", "bob@example.com"}));
  EXPECT_EQ(compose->toField->tokenDisplayStrings(), (Strings{"Lee, Ann", "bob@example.com"}));
  EXPECT_TRUE(compose->ccField->tokens().empty());
  EXPECT_EQ(compose->ccField->stringValue(), "Just some words") << "text without an address is kept as typed";
  EXPECT_EQ(compose->toField->delegate(), compose.get());
  EXPECT_EQ(compose->ccField->delegate(), compose.get());

  compose->ccField->setStringValue("");
  compose->ccField->setTokens({"carl@example.com"});
  compose->sendTapped();
  ASSERT_EQ(sentDrafts.size(), 1u);
  EXPECT_EQ(sentDrafts[0].to, "\"Lee, Ann\" <ann@example.com>, bob@example.com");
  EXPECT_EQ(sentDrafts[0].cc, "carl@example.com");
}

// Typed on the keyboard into the To field of a shown window: suggestions from the second
// character, at most 8, chosen with the arrows; a comma, Return and Delete work on tokens.
TEST_F(ComposeWindowControllerTest, TypingInToOffersTheRecentRecipients) {
  open(ComposeDraft{});
  compose->window()->makeKeyAndOrderFront();
  // The driver's keys go through the desktop, so the window must be key, this process active and
  // To focused before any typing.
  driver.activateApp(::getpid());
  compose->focusInitialField();
  platform::TokenField& to = *compose->toField;

  driver.typeText("a");
  EXPECT_EQ(to.stringValue(), "a");
  EXPECT_TRUE(to.completions().empty()) << "one character offers nothing";
  driver.typeText("n");
  EXPECT_EQ(to.completions().size(), 8u) << "nine candidates match; eight are offered";
  EXPECT_EQ(to.completions(), compose->completions("an"));
  ASSERT_NE(to.completionWindow(), nullptr);
  EXPECT_TRUE(to.completionWindow()->isVisible());

  // No row is chosen when the list opens; Down picks the first and Return turns it into a token.
  driver.pressKey(platform::KeyCode::downArrow);
  driver.pressKey(platform::KeyCode::returnKey);
  EXPECT_EQ(to.tokens(), Strings{compose->completions("an").front()});
  EXPECT_FALSE(to.completionWindow()->isVisible());

  // The comma ends the token and is not kept in it.
  driver.typeText("zed@example.org,");
  EXPECT_EQ(to.tokens().back(), "zed@example.org");
  driver.pressKey(platform::KeyCode::deleteKey);
  EXPECT_EQ(to.tokens().size(), 1u) << "Delete took the last token";

  // No comma or Return follows, so the send itself has to finish this text as a recipient.
  driver.typeText("bob@example.com");
  compose->sendTapped();
  ASSERT_EQ(sentDrafts.size(), 1u);
  EXPECT_EQ(sentDrafts[0].to, compose->completions("an").front() + ", bob@example.com");
}

// The body is the system's text view: a typo is mended by going back to it, a click places the
// caret, and what was sent is what the body shows.
TEST_F(ComposeWindowControllerTest, TheBodyIsMendedAtTheCaretAsTyped) {
  ComposeDraft draft;
  draft.to = "bob@example.com";
  open(draft);
  compose->window()->makeKeyAndOrderFront();
  driver.activateApp(::getpid());
  compose->window()->makeFirstResponder(compose->bodyTextView);
  driver.typeText("Helo world");
  // The caret starts after all 10 characters; seven steps left put it at 3, between "Hel" and "o
  // world", where the missing "l" belongs.
  for (int i = 0; i < 7; ++i) driver.pressKey(platform::KeyCode::leftArrow);
  driver.typeText("l");
  EXPECT_EQ(compose->bodyTextView->string(), "Hello world");

  // A click after "Hello" puts the caret there; Option-Shift-Right then Delete takes the word after.
  const platform::Font font{AttachDropTextView::kFontSize};
  // An empty rectangle marking a point: across, the left inset plus the width of "Hello"; down,
  // the middle of the first line. The font must be the body's own, or the click would land beside
  // another letter.
  const platform::Rect inView = platform::Rect::make(
      AttachDropTextView::kInsetWidth + platform::TextLayout::width("Hello", font),
      AttachDropTextView::kInsetHeight + platform::TextLayout::lineHeight(font) / 2, 0, 0);
  const double screenHeight = driver.desktop().displays().front().frame.height();
  // AppKit's screen space counts up from the bottom while the posted click counts down from the
  // top, so the height of the display is needed to flip y.
  const platform::Point at = platform::ScreenSpace::globalFromAppKit(compose->bodyTextView->convertToScreen(inView), screenHeight).origin;
  driver.postClick(at);
  // The selection runs from the caret to the end of the next word and so includes the space before
  // it; Delete then leaves "Hello" with no trailing blank.
  driver.pressKey(platform::KeyCode::rightArrow, platform::ModifierFlag::option | platform::ModifierFlag::shift);
  driver.pressKey(platform::KeyCode::deleteKey);
  EXPECT_EQ(compose->bodyTextView->string(), "Hello");
  // A single undo brings the deleted word back.
  driver.pressKey(6, platform::ModifierFlag::command);  // Z
  EXPECT_EQ(compose->bodyTextView->string(), "Hello world");
  compose->sendTapped();
  ASSERT_EQ(sentDrafts.size(), 1u);
  EXPECT_EQ(sentDrafts[0].body, "Hello world");
}

// Attach opens the panel as a sheet for files only; the chosen ones become chips.
TEST_F(ComposeWindowControllerTest, AttachAsksWithASheetAndChipsSayWhatTheyDo) {
  // The panel answers and records are static and outlive a test; leftovers would upset the count
  // of shown panels below.
  sim::ModalAnswers::resetForTesting();
  open(ComposeDraft{});
  EXPECT_EQ(compose->attachButton->accessibilityLabel(), "Attach files");
  const std::string chosen = file("notes.txt", 12);
  // Queued before the click, so that the answer is waiting when the panel opens.
  sim::ModalAnswers::queueOpenPanelAnswer(chosen);
  compose->attachButton->performClick();
  ASSERT_EQ(sim::ModalAnswers::shownOpenPanels().size(), 1u);
  const platform::OpenPanel& panel = sim::ModalAnswers::shownOpenPanels().back();
  EXPECT_EQ(panel.message, "Choose files to attach");
  EXPECT_EQ(panel.prompt, "Attach");
  EXPECT_TRUE(panel.canChooseFiles);
  EXPECT_FALSE(panel.canChooseDirectories);
  EXPECT_TRUE(panel.allowsMultipleSelection);
  EXPECT_TRUE(compose->attachments.empty()) << "a sheet answers on a later turn";
  // Runs the later turn in which the sheet hands over its answer.
  driver.runUntilIdle();
  ASSERT_EQ(compose->attachments.size(), 1u);
  EXPECT_EQ(compose->attachments[0].filename, "notes.txt");
  ASSERT_EQ(compose->removeButtons().size(), 1u);
  EXPECT_EQ(compose->removeButtons()[0]->accessibilityLabel(), "Remove attachment");

  // The one queued answer is used up, so this panel counts as cancelled and the attachments stay
  // as they were.
  compose->attachButton->performClick();  // cancelled: nothing queued
  driver.runUntilIdle();
  EXPECT_EQ(compose->attachments.size(), 1u);
}

}  // namespace

namespace {

// The window's content rectangle of a view, in the window's space (y up).
platform::Rect inWindow(const platform::View& view) { return view.convertToWindow(view.bounds()); }

TEST_F(ComposeWindowControllerTest, ALongErrorWrapsInsideTheWindowAndReadsWhole) {
  open(ComposeDraft{});
  compose->window()->makeKeyAndOrderFront();
  driver.activateApp(::getpid());
  compose->focusInitialField();
  // Each comma finishes a token. The compose window itself lets bob@localhost through; the refusal
  // below comes from the test's own answer.
  driver.typeText("someone@example.com, bob@localhost,");
  const double screenHeight = driver.desktop().displays().front().frame.height();
  // The button's rectangle in the coordinates a posted click uses, so that the send goes through a
  // real click on its centre.
  const platform::Rect send = platform::ScreenSpace::globalFromAppKit(
      compose->sendButton->convertToScreen(compose->sendButton->bounds()), screenHeight);
  driver.postClick(platform::Point{send.midX(), send.midY()});
  ASSERT_EQ(sentDrafts.size(), 1u);
  const std::string refusal =
      "\u201C" "bob@localhost\u201D isn\u2019t a valid email address. Fix the recipient and try again.";
  pendingAnswer(refusal);
  ASSERT_EQ(error(), refusal);

  const platform::Font font = platform::TextLayout::systemFont(12);
  // The label's height is compared with two rounded-down line heights, since a frame may lose the
  // fraction of a point.
  const double lineHeight = platform::TextLayout::lineHeight(font);
  const platform::Rect label = inWindow(*compose->errorLabel);
  const platform::Rect content = compose->window()->contentView()->bounds();
  // Too long for one line beside the buttons: it takes two or more, all inside the window.
  EXPECT_GE(label.height(), 2 * std::floor(lineHeight));
  EXPECT_GE(label.minX(), content.minX());
  // The text must end before Cancel begins, so wrapping can't run under the buttons.
  EXPECT_LE(label.maxX(), inWindow(*compose->cancelButton).minX());
  EXPECT_GE(label.minY(), content.minY());
  // Every word is drawn, none cut off with an ellipsis.
  const auto lines = platform::TextLayout::wrap(refusal, font, compose->errorLabel->frame().width() - 2 * platform::TextField::kPadding);
  // Wrapping drops the space at each break, so joining the lines with single spaces must give back
  // the refusal word for word.
  std::string shown;
  for (const std::string& line : lines) shown += (shown.empty() ? "" : " ") + line;
  EXPECT_EQ(shown, refusal);
  // The one extra point allows for rounding in the label's height.
  EXPECT_LE(static_cast<double>(lines.size()) * lineHeight, label.height() + 1);
  // The buttons stay inside the window, where a click reaches them.
  EXPECT_GE(inWindow(*compose->sendButton).minY(), content.minY());
}

}  // namespace

namespace {

TEST_F(ComposeWindowControllerTest, TheSuggestionListCastsAShadowAndHighlightsTheRowTheArrowsChoose) {
  open(ComposeDraft{});
  compose->window()->makeKeyAndOrderFront();
  driver.activateApp(::getpid());
  compose->focusInitialField();
  platform::TokenField& to = *compose->toField;
  driver.typeText("an");
  platform::Window* list = to.completionWindow();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  // Behind the list, a window of its shadow that reaches round it and lets clicks through.
  const platform::Window* shadow = nullptr;
  for (const platform::Window* child : compose->window()->childWindows()) {
    const platform::Rect f = child->frame();
    const platform::Rect l = list->frame();
    // The shadow has no handle of its own to ask for; it is recognised as a visible child window
    // that reaches past the list on all four sides.
    const bool around = f.minX() < l.minX() && f.maxX() > l.maxX() && f.minY() < l.minY() && f.maxY() > l.maxY();
    if (child != list && child->isVisible() && around) shadow = child;
  }
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->ignoresMouseEvents());
  // The cast is there because render is called on a pointer to const. At scale 1 a point is one
  // pixel, so window measurements can index the image directly.
  const platform::ImageRef shade = const_cast<platform::Window*>(shadow)->render(1);
  ASSERT_TRUE(shade);
  const platform::Rect s = shadow->frame();
  const platform::Rect l = list->frame();
  // Just under the list's bottom edge it is darkened; it fades out towards its own edge.
  const auto alphaAt = [&](double x, double yFromTop) {
    // Four bytes to a pixel with alpha last: x = 10 reads byte 43 of the row.
    return shade->row(static_cast<int>(yFromTop))[static_cast<std::size_t>(x) * 4 + 3];
  };
  // Window frames count y upwards but image rows count from the top. A shadow whose top is at 500
  // and a list whose bottom is at 300 put that edge at row 200, and two rows further lies just
  // below the list.
  const double listBottom = s.maxY() - l.minY();
  EXPECT_GT(alphaAt(s.width() / 2, listBottom + 2), alphaAt(s.width() / 2, s.height() - 1));
  EXPECT_GT(alphaAt(s.width() / 2, listBottom + 2), 0);
  // No row is chosen at first; Down chooses the first, drawn on the accent colour.
  EXPECT_EQ(to.highlightedCompletion(), std::nullopt);
  driver.pressKey(platform::KeyCode::downArrow);
  ASSERT_EQ(to.highlightedCompletion(), std::optional<std::size_t>(0));
  const platform::ImageRef rows = list->render(1);
  ASSERT_TRUE(rows);
  // A pixel inside the first row: 3 below the list's padding and 6 in from the left, at four bytes
  // each.
  const std::uint8_t* p = rows->row(static_cast<int>(platform::TokenField::kListPadding + 3)) + 6 * 4;
  const platform::Color accent = platform::Appearance::accentColor();
  // The bytes run blue, green, red, so red is read from p[2]. The tolerance of 0.02 allows about 5
  // of 255 steps for rounding.
  EXPECT_NEAR(p[2] / 255.0, accent.red, 0.02);
  EXPECT_NEAR(p[1] / 255.0, accent.green, 0.02);
  EXPECT_NEAR(p[0] / 255.0, accent.blue, 0.02);
}

}  // namespace
