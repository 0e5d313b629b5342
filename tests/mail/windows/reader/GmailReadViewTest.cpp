/*
 * Drives a message reading window inside a simulated desktop and checks what it shows, loads,
 * opens and saves. The helper tests call static functions directly, while the others go through
 * open(), which builds a reader whose callbacks write to one shared log. A raw message is answered
 * on the spot, but an attachment download waits in a list until the test completes it, so a test
 * can look at the state in between. Much of the work lands on a later turn, so a test acts, moves
 * the driver's clock on and only then checks. Teardown lets go of the reader before the world
 * under it goes away.
 */
#include "mail/windows/reader/GmailReadView.h"

#include "app/AppSettings.h"
#include "mail/windows/reader/AttachmentCache.h"
#include "mail/windows/reader/ReaderTextView.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/ExtendedAttributes.h"
#include "platform/Event.h"
#include "platform/Files.h"
#include "platform/Pasteboard.h"
#include "platform/TextLayout.h"
#include "platform/TextView.h"
#include "platform/Screen.h"
#include "platform/WebView.h"
#include "platform/sim/WebWorld.h"
#include "platform/SystemLog.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace mail;

namespace {

// The last two arguments steer what the chips show: a size of 0 gives a title without a size, and
// an inline part gets no chip at all.
MailAttachment attachmentOf(std::string id, std::string name, std::string type, std::int64_t size, bool isInline = false) {
  return MailAttachment{std::move(id), std::move(name), std::move(type), size, isInline};
}

// The tests below count what is in this message, so a change here shifts their numbers.
GmailFullMessage fixture() {
  GmailFullMessage message;
  message.envelope.accountId = "gmail:123";
  message.envelope.accountEmail = "me@example.com";
  message.envelope.id = "m1";
  message.envelope.from = "Ann";
  message.envelope.subject = "Quarterly report";
  message.envelope.date = 800000000;
  message.fromFull = "Ann Example <ann@example.com>";
  message.toLine = "me@example.com";
  // Holds two remote addresses, one in an img and one in a CSS background, next to a data: image
  // that needs no network. The blocked and made load counts of 2 come from those. The four links
  // are, in order, mailto, javascript, file and https, and the click test relies on that order for
  // the addresses it expects.
  message.bodyHTML = R"re(<table bgcolor="white"><tr><td style="color:#222">Figures</td></tr></table>)re"
                     R"re(<img src="https://tracker.example/p.png"><div style="background:url('http://cdn.example/bg.jpg')">x</div>)re"
                     R"re(<img src="data:image/png;base64,AAAA"><script>steal()</script>)re"
                     R"re(<a href="mailto:ann@example.com">mail</a><a href="javascript:alert(1)">js</a>)re"
                     R"re(<a href="file:///etc/passwd">file</a><a href="https://example.com/x" target="_blank">new</a>)re"
                     R"re(<form action="https://evil.example/"></form>)re";
  // Chips are numbered without the inline logo, so chip 0 is id 2 and chip 1 is id 4, not id 3.
  message.attachments = {attachmentOf("2", "report.pdf", "application/pdf", 52000),
                         attachmentOf("3", "logo.png", "image/png", 100, true),
                         attachmentOf("4", "notes.txt", "text/plain", 0)};
  return message;
}

// The callbacks from recording() capture this fixture by raw pointer, so a reader must not outlive
// it.
class GmailReadViewTest : public testsupport::WorldTest {
 protected:
  // Points TMPDIR at a folder inside the test's own home. The old value is recorded before the
  // assertion that can leave this method early, because TearDown still runs then and restores from
  // it.
  void SetUp() override {
    WorldTest::SetUp();
    const char* tmp = std::getenv("TMPDIR");
    // Copied into a string at once, because the pointer from getenv may no longer hold the old
    // value after setenv. An unset variable stays nullopt, which keeps it apart from one set to an
    // empty string.
    savedTmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    const std::string temporary = home() + "/private-tmp";
    ASSERT_TRUE(platform::Files::createFolders(temporary, platform::Files::kPrivateFolder));
    ::setenv("TMPDIR", temporary.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    // Goes first, so the reader is destroyed while the driver and the world it was opened in still
    // stand.
    reader.reset();
    // Tests that switch the store to absent or failing do not switch it back themselves; this line
    // does it for them.
    driver.setContentRuleStore(sim::ContentRuleStoreMode::working);
    driver.answerSavePanels(std::nullopt);
    if (savedTmp) {
      ::setenv("TMPDIR", savedTmp->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    WorldTest::TearDown();
  }

  // Each callback appends one word to calls, so a test can compare both which callbacks ran and in
  // what order. "reply" and "reply all" share one callback and differ only by its flag.
  GmailReadView::Callbacks recording() {
    GmailReadView::Callbacks callbacks;
    callbacks.onReply = [this](bool all) { calls.push_back(all ? "reply all" : "reply"); };
    callbacks.onForward = [this] { calls.push_back("forward"); };
    callbacks.onArchive = [this] { calls.push_back("archive"); };
    callbacks.onMarkUnread = [this] { calls.push_back("unread"); };
    callbacks.onTrash = [this] { calls.push_back("trash"); };
    callbacks.onSpam = [this] { calls.push_back("spam"); };
    callbacks.onOpenInBrowser = [this] { calls.push_back("browser"); };
    // Answers before returning, with whatever rawAnswer holds at that moment, so a test sets up a
    // failure by changing rawAnswer before it saves.
    callbacks.onFetchRawMessage = [this](MailCompletion<MessageBytes> done) {
      calls.push_back("fetch raw");
      done(rawAnswer);
    };
    // Keeps the completion instead of calling it, which leaves the download in flight until the
    // test answers through pendingFetches.
    callbacks.onFetchAttachment = [this](const MailAttachment& item, MailCompletion<MessageBytes> done) {
      calls.push_back("fetch " + item.id);
      pendingFetches.push_back(std::move(done));
    };
    return callbacks;
  }

  // Can be called several times in a test. Each call replaces the reader, so pointers and
  // references taken from the earlier one must not be used afterwards. The log and the pending
  // fetches carry over, and a test that compares the whole log after reopening has to clear it
  // first.
  void open(GmailFullMessage message = fixture(), bool canSend = true, bool canManage = true) {
    reader = std::make_shared<GmailReadView>(std::move(message), recording(), canSend, canManage);
    reader->setOnClose([this] { calls.push_back("closed"); });
    reader->window()->orderFront();
    driver.advance(0.01);  // the rule list compiles on a later turn
  }

  // Takes the title where a button has one and the tooltip otherwise, so picture-only buttons can
  // be listed by name beside titled ones, in toolbar order.
  std::vector<std::string> tooltips() const {
    std::vector<std::string> out;
    for (const platform::Button* button : reader->toolbarButtons()) {
      out.push_back(button->title().empty() ? button->toolTip() : button->title());
    }
    return out;
  }

  std::vector<std::string> alerts() {
    std::vector<std::string> out;
    for (const auto& alert : driver.desktop().shownAlerts()) out.push_back(alert.messageText);
    return out;
  }

  std::shared_ptr<GmailReadView> reader;
  std::vector<std::string> calls;
  // Answered completions stay in the list: index 0 is the first fetch of the test and back() the
  // newest.
  std::vector<MailCompletion<MessageBytes>> pendingFetches;
  MailResult<MessageBytes> rawAnswer = MessageBytes{'R', 'A', 'W'};
  std::optional<std::string> savedTmp;
};

// Counts matches that do not overlap, since the search resumes after the whole fragment: "aa" in
// "aaa" counts once, at 0, because the next search starts at 2. The fragment must not be empty, or
// the search would stay where it is.
int WorldTestOccurrences(const std::string& text, const std::string& fragment) {
  int count = 0;
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size())) ++count;
  return count;
}

TEST(GmailReadViewHelpersTest, HeaderRows) {
  GmailFullMessage message = fixture();
  // Both sender fields hold only white space, which counts as missing, so the From row falls back
  // to its placeholder. The empty To line yields no row, leaving From, Cc, Date and Account.
  message.fromFull = "  ";
  message.envelope.from = " \n";
  message.toLine = "";
  // A folded header: the line break, tab and space after the comma come out as a single space, and
  // the outer spaces are trimmed.
  message.ccLine = " a@b.example,\r\n\t c@d.example ";
  message.envelope.accountId = "fastmail:me";
  const auto rows = GmailReadView::headerRows(message);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (ReaderHeaderRow{"From", "(unknown sender)"}));
  EXPECT_EQ(rows[1], (ReaderHeaderRow{"Cc", "a@b.example, c@d.example"}));
  EXPECT_EQ(rows[2].label, "Date");
  EXPECT_FALSE(rows[2].value.empty());
  EXPECT_EQ(rows[3], (ReaderHeaderRow{"Account", "me@example.com - Fastmail"}));

  // A blank address drops the Account row altogether, which makes Date the last one.
  message.envelope.accountEmail = " ";
  EXPECT_EQ(GmailReadView::headerRows(message).back().label, "Date");
}

TEST(GmailReadViewHelpersTest, ProviderLabelsSymbolsAndChips) {
  // The piece before the colon is matched with its case, so "IMAP:x" is not IMAP, and an unknown
  // or empty provider falls back to "Gmail".
  const std::pair<const char*, const char*> labels[] = {
      {"gmailimap:x", "Gmail (App Password)"}, {"outlook:x", "Outlook"}, {"icloud:x", "iCloud"},
      {"yahoo:x", "Yahoo"}, {"fastmail:x", "Fastmail"}, {"imap:x", "IMAP"}, {"gmail:x", "Gmail"},
      {"exchange:x", "Gmail"}, {"", "Gmail"}, {":imap", "IMAP"}, {"IMAP:x", "Gmail"},
      // Empty pieces do not count: the first non-empty piece names the provider.
      {":fastmail:x", "Fastmail"}, {"::yahoo", "Yahoo"}, {":::", "Gmail"}};
  for (const auto& [id, label] : labels) EXPECT_EQ(GmailReadView::providerLabel(id), label) << id;

  // The PDF row has a generic type, so only the extension of its name can give the symbol, and its
  // capitals do not matter. "VIDEO/mp4" shows that the type is matched without regard to case as
  // well.
  const struct {
    const char *type, *name, *symbol;
  } symbols[] = {{"application/octet-stream", "report.PDF", "doc.richtext"}, {"image/svg+xml", "a.svg", "photo"},
                 {"application/x-gzip", "a.gz", "doc.zipper"},                 {"application/x-tar", "a.tar", "doc.zipper"},
                 {"application/json", "a.json", "doc"},                        {"VIDEO/mp4", "a", "film"},
                 {"audio/mpeg", "a", "music.note"},                            {"text/csv", "a.csv", "doc.text"}};
  for (const auto& c : symbols) EXPECT_EQ(GmailReadView::attachmentSymbol(c.type, c.name), c.symbol) << c.type;

  EXPECT_EQ(GmailReadView::chipTitle(attachmentOf("1", "a.txt", "text/plain", 0)), "a.txt");
  // Sizes use decimal units: 52000 / 1000 gives 52 KB, and below, 2500000 / 1000000 gives 2.5 MB.
  EXPECT_EQ(GmailReadView::chipTitle(attachmentOf("1", "a.txt", "text/plain", 52000)), "a.txt  \u00B7  52 KB");
  EXPECT_EQ(GmailReadView::byteCount(999), "999 bytes");
  EXPECT_EQ(GmailReadView::byteCount(2500000), "2.5 MB");
}

TEST(GmailReadViewHelpersTest, AnAttachmentIsSavedAsTheTypeItsNameOrElseItsMIMETypeGives) {
  // A known extension wins over the declared type. An unknown or absent one falls back to the MIME
  // type, lowercased and without its parameters, and when that is unknown too the result is plain
  // binary.
  const struct {
    const char *name, *type, *saved;
  } cases[] = {
      {"report.pdf", "application/octet-stream", "application/pdf"},
      {"data.unknownext", "application/pdf", "application/pdf"},
      {"notes", "Text/Plain; charset=utf-8", "text/plain"},
      {"notes", "", "application/octet-stream"},
      {"notes", "x-unknown/thing", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GmailReadView::saveType(attachmentOf("1", c.name, c.type, 10)), c.saved) << c.name << " " << c.type;
  }
}

TEST(GmailReadViewHelpersTest, LoadImagesConditionAndDocument) {
  // True only for an http or https address in an img src or a CSS url(), whatever the case, quotes
  // or padding. Stylesheets, frames and srcset do not count, so a message with nothing but those
  // does not qualify.
  const struct {
    const char* html;
    bool remote;
  } cases[] = {
      {R"re(<IMG alt="x" SRC="HTTPS://a.example/p.png">)re", true},
      {R"re(<img src='http://a.example/p.png'>)re", true},
      {R"re(<td style="background:url( 'https://a.example/bg.png')">)re", true},
      {R"re(<img src="data:image/png;base64,AAAA">)re", false},
      {R"re(<link rel="stylesheet" href="https://a.example/s.css"><iframe src="https://a.example"></iframe>)re", false},
      {R"re(<img srcset="https://a.example/p.png 2x">)re", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GmailReadView::mentionsRemoteImages(c.html), c.remote) << c.html;

  const std::string selectors = GmailReadView::whiteBackgroundSelectors();
  // Each selector ends in " i]", the CSS flag for matching without case, so 62 endings and 61
  // joins mean a comma between every pair and none left over at the end. Adding or removing a
  // selector changes both numbers.
  EXPECT_EQ(WorldTestOccurrences(selectors, " i]"), 62);
  EXPECT_EQ(WorldTestOccurrences(selectors, " i],["), 61);
  EXPECT_TRUE(selectors.starts_with(R"re([bgcolor="#ffffff" i],[style*="background:#ffffff" i],)re"));
  EXPECT_TRUE(selectors.ends_with(R"re([style*="rgba(255,255,255" i],[style*="rgba(255, 255, 255" i])re"));
  const std::string page = GmailReadView::document("<p>hi</p>");
  // The body passed in has no line break, so all 8 come from the wrapper around it.
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 8);
  EXPECT_TRUE(page.ends_with("</head><body><p>hi</p></body></html>"));
}

TEST_F(GmailReadViewTest, WindowRowsToolbarAndChips) {
  open();
  EXPECT_EQ(reader->window()->title(), "Quarterly report");
  EXPECT_EQ(reader->window()->contentView()->frame().size, (platform::Size{640, 560}));
  EXPECT_EQ(tooltips(), (std::vector<std::string>{"Reply", "Reply All", "Forward", "Archive", "Mark As Unread", "Delete",
                                                  "Report Spam", "Load Images", "Save\u2026", "Open In Browser", "Close"}));
  // Three attachments give two chips because the inline logo is left out; the text file of size 0
  // shows its bare name.
  ASSERT_EQ(reader->attachmentChips().size(), 2u);
  EXPECT_EQ(reader->attachmentChips()[0]->title(), "report.pdf  \u00B7  52 KB");
  EXPECT_EQ(reader->attachmentChips()[1]->title(), "notes.txt");
  // The last button is Close, and "\x1b" is the Escape character, so Escape closes the window.
  EXPECT_EQ(reader->toolbarButtons().back()->keyEquivalent(), "\x1b");
  EXPECT_EQ(reader->toolbarButtons().front()->accessibilityLabel(), "Reply") << "a picture-only button is named";

  // With sending and managing both off, the reply, forward, archive, unread, delete and spam
  // buttons go. Load Images goes too, as there is no HTML body to load images for.
  GmailFullMessage plain = fixture();
  plain.bodyHTML.reset();
  plain.attachments.clear();
  open(plain, false, false);
  EXPECT_EQ(tooltips(), (std::vector<std::string>{"Save\u2026", "Open In Browser", "Close"}));
  EXPECT_TRUE(reader->attachmentChips().empty());
}

TEST_F(GmailReadViewTest, ActionsCallBackThenClose) {
  const struct {
    void (GmailReadView::*action)();
    const char* call;
  } cases[] = {{&GmailReadView::replyTapped, "reply"},        {&GmailReadView::replyAllTapped, "reply all"},
               {&GmailReadView::forwardTapped, "forward"},    {&GmailReadView::archiveTapped, "archive"},
               {&GmailReadView::markUnreadTapped, "unread"},  {&GmailReadView::deleteTapped, "trash"},
               {&GmailReadView::spamTapped, "spam"},          {&GmailReadView::openBrowserTapped, "browser"}};
  for (const auto& c : cases) {
    // Every action closes its window, so each case needs a new reader. The log is cleared next, to
    // drop what the previous case wrote.
    open();
    calls.clear();
    (reader.get()->*c.action)();
    // The order is part of the check: the callback has to run before the window reports that it
    // closed.
    EXPECT_EQ(calls, (std::vector<std::string>{c.call, "closed"}));
    EXPECT_FALSE(reader->window()->isVisible());
  }
}

TEST_F(GmailReadViewTest, RemoteContentIsBlockedUntilLoadImages) {
  open();
  platform::WebView* web = reader->webView;
  ASSERT_NE(web, nullptr);
  EXPECT_FALSE(web->configuration().defaultWebpagePreferences.allowsContentJavaScript);
  EXPECT_EQ(web->scriptsRun(), 0);
  EXPECT_EQ(web->loadCount(), 1);
  EXPECT_EQ(web->baseURL(), std::nullopt);
  ASSERT_EQ(web->userContentController().contentRuleLists().size(), 1u);
  EXPECT_EQ(web->userContentController().contentRuleLists()[0]->identifier(), "tarnfold-block-remote");
  // The page itself is loaded, but both remote addresses are stopped by the rule list. The data:
  // image is not listed, as it needs no request.
  EXPECT_EQ(web->blockedLoads(),
            (std::vector<std::string>{"https://tracker.example/p.png", "http://cdn.example/bg.jpg"}));
  EXPECT_TRUE(web->madeLoads().empty());

  // Loading images takes the rule list away and loads the page a second time, since the blocked
  // requests were part of the first load. A second tap finds nothing left to do, so the count
  // stays at 2.
  reader->loadImagesTapped();
  EXPECT_TRUE(reader->loadImagesButton->isHidden());
  EXPECT_EQ(web->loadCount(), 2);
  EXPECT_TRUE(web->userContentController().contentRuleLists().empty());
  EXPECT_EQ(web->madeLoads().size(), 2u);
  reader->loadImagesTapped();
  EXPECT_EQ(web->loadCount(), 2);
}

TEST_F(GmailReadViewTest, AutoLoadSettingAndAbsentStore) {
  AppSettings::shared().store().set("settings.gmailAutoLoadRemoteImages", true);
  open();
  // With the setting on, the button is not created at all, which differs from the hidden button
  // left behind by a tap.
  EXPECT_EQ(reader->loadImagesButton, nullptr);
  EXPECT_EQ(reader->webView->madeLoads().size(), 2u);
  // Turned off again so that the next open needs the block. Without a store to compile the rules
  // in, the page is not loaded, rather than being loaded unblocked.
  AppSettings::shared().store().set("settings.gmailAutoLoadRemoteImages", false);

  driver.setContentRuleStore(sim::ContentRuleStoreMode::absent);
  open();
  EXPECT_EQ(reader->webView->loadCount(), 0);
}

TEST_F(GmailReadViewTest, AFailedBlockCompileShowsTextAndLoadsNothing) {
  // Capture has to start before open(), because the rules are compiled, and the failure logged,
  // while open() moves the clock on.
  platform::SystemLog::startCaptureForTesting();
  driver.setContentRuleStore(sim::ContentRuleStoreMode::failing);
  GmailFullMessage message = fixture();
  open(message);
  EXPECT_EQ(reader->webView->loadCount(), 0);
  ASSERT_NE(reader->failClosedTextView, nullptr);
  EXPECT_FALSE(reader->failClosedTextView->isHidden());
  EXPECT_TRUE(reader->webView->isHidden());
  EXPECT_NE(reader->failClosedTextView->text().find("Figures"), std::string::npos);
  EXPECT_EQ(reader->failClosedTextView->text().find("steal"), std::string::npos);
  EXPECT_FALSE(reader->loadImagesButton->isHidden());
  bool logged = false;
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    logged = logged || entry.text.find(sim::WebWorld::kCompileFailure) != std::string::npos;
  }
  platform::SystemLog::stopCaptureForTesting();
  EXPECT_TRUE(logged);

  // The user's own choice still works after the failure: the count goes from 0 to 1 and the web
  // view takes the place of the text.
  reader->loadImagesTapped();
  EXPECT_EQ(reader->webView->loadCount(), 1);
  EXPECT_FALSE(reader->webView->isHidden());
  EXPECT_TRUE(reader->failClosedTextView->isHidden());
}

TEST_F(GmailReadViewTest, DarkAppearanceRewritesTheBody) {
  driver.setDarkMode(true);
  open();
  // The white table background and the #222 text are both replaced. The cell has no light
  // background of its own beside its text colour, so that colour may be lightened.
  EXPECT_NE(reader->webView->loadedHTML().find(R"re(<table bgcolor="#1a1a1a">)re"), std::string::npos);
  EXPECT_NE(reader->webView->loadedHTML().find("color:#d0d0d0\">Figures"), std::string::npos);
  // A second reader is opened because the body is checked as it was loaded; in light mode the
  // markup arrives unchanged.
  driver.setDarkMode(false);
  open();
  EXPECT_NE(reader->webView->loadedHTML().find(R"re(<table bgcolor="white">)re"), std::string::npos);
}

TEST_F(GmailReadViewTest, LinksOpenOnlyTheFourSchemesAndNeverNavigate) {
  open();
  platform::WebView* web = reader->webView;
  ASSERT_EQ(web->links().size(), 4u);
  // A click returns false even for the links that open, since they are handed to the system
  // instead of loaded here. That is why the load count is still 1 below.
  for (std::size_t i = 0; i < web->links().size(); ++i) EXPECT_FALSE(web->clickLink(i)) << i;
  EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{"mailto:ann@example.com", "https://example.com/x"}));
  EXPECT_EQ(web->loadCount(), 1);

  // The policy itself: only the document's own loads go ahead; a submitted form goes nowhere.
  const struct {
    platform::NavigationType type;
    std::optional<std::string> url;
    platform::NavigationActionPolicy expected;
  } policies[] = {
      {platform::NavigationType::formSubmitted, "https://evil.example/", platform::NavigationActionPolicy::cancel},
      {platform::NavigationType::linkActivated, std::nullopt, platform::NavigationActionPolicy::cancel},
      {platform::NavigationType::linkActivated, "TEL:+15550100", platform::NavigationActionPolicy::cancel},
      {platform::NavigationType::other, "about:blank", platform::NavigationActionPolicy::allow},
      {platform::NavigationType::reload, "about:blank", platform::NavigationActionPolicy::allow},
      {platform::NavigationType::backForward, std::nullopt, platform::NavigationActionPolicy::allow},
  };
  for (const auto& c : policies) {
    // Starts empty so that a handler that is not called fails the comparison, instead of passing
    // as one of the two answers.
    std::optional<platform::NavigationActionPolicy> decided;
    reader->decidePolicy(*web, {c.type, c.url, false}, [&](platform::NavigationActionPolicy p) { decided = p; });
    EXPECT_EQ(decided, c.expected) << c.url.value_or("(none)");
  }
  // Two rows of the table add an address here although both are cancelled: the form's and the TEL
  // one, whose scheme is matched without case and whose text is passed on as written. The row
  // without an address and the allowed rows add nothing.
  EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{"mailto:ann@example.com", "https://example.com/x",
                                                           "https://evil.example/", "TEL:+15550100"}));

  GmailFullMessage plain = fixture();
  plain.bodyHTML.reset();
  // Three candidates give two links: the comma after the first address is not part of it, the bare
  // mail address gains "mailto:", and the ftp address stays plain text.
  plain.bodyText = "See https://a.example/x, write bob@example.com or fetch ftp://files.example/f.";
  open(plain);
  auto* text = dynamic_cast<ReaderTextView*>(reader->bodyView);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->links().size(), 2u);
  EXPECT_EQ(text->links()[0].url, "https://a.example/x");
  EXPECT_EQ(text->links()[1].url, "mailto:bob@example.com");

  plain.bodyText.reset();
  open(plain);
  EXPECT_EQ(dynamic_cast<ReaderTextView*>(reader->bodyView)->text(), "(no text content)");
}

TEST_F(GmailReadViewTest, SavingTheEmail) {
  GmailFullMessage message = fixture();
  message.envelope.subject = "";
  open(message);
  // The trailing slash names a folder, so the panel accepts the suggested file name inside it. An
  // empty subject makes that name "email".
  driver.answerSavePanels(home() + "/");
  reader->saveAsEML();
  driver.advance(0.1);
  EXPECT_EQ(readFile(home() + "/email.eml"), "RAW");
  reader->saveAsText();
  driver.advance(0.1);
  EXPECT_NE(readFile(home() + "/email.txt").find("From: Ann Example <ann@example.com>"), std::string::npos);
  EXPECT_EQ(driver.shownSavePanels(), (std::vector<std::string>{"Save Email: email.eml", "Save Email as Text: email.txt"}));

  // The message is fetched only after the panel is answered, so this failure arrives when a place
  // has already been chosen. It shows an alert and leaves the window open.
  rawAnswer = std::unexpected(MailError::http(503, "busy"));
  reader->saveAsEML();
  driver.advance(0.1);
  EXPECT_EQ(alerts(), std::vector<std::string>{"Couldn\u2019t save the email"});
  EXPECT_TRUE(reader->window()->isVisible());

  // Stands for a cancelled panel. The log stays empty, which shows that nothing is fetched unless
  // a place was chosen.
  driver.answerSavePanels(std::nullopt);
  calls.clear();
  reader->saveAsEML();
  driver.advance(0.1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(GmailReadViewTest, ChipsDownloadOnceIntoThePrivateCache) {
  open();
  reader->attachmentClicked(0);
  // The second click comes while the first download is still in flight and starts no other, so one
  // fetch is logged. The id stays in downloadingAttachmentIDs until the answer arrives.
  reader->attachmentClicked(0);
  driver.advance(0.01);
  ASSERT_EQ(calls, std::vector<std::string>{"fetch 2"});
  pendingFetches[0](MessageBytes{'%', 'P', 'D', 'F'});
  driver.advance(0.1);
  const auto opened = driver.openedURLs();
  ASSERT_EQ(opened.size(), 1u);
  const std::string path = opened[0].substr(std::string("file://").size());
  // The cache place depends on the account, message and attachment ids together with the file
  // name.
  EXPECT_EQ(path, *AttachmentCache::cacheURL({"gmail:123", "m1", "2"}, "report.pdf"));
  EXPECT_EQ(readFile(path), "%PDF");
  EXPECT_TRUE(reader->downloadingAttachmentIDs.empty());

  reader->attachmentClicked(7);  // no such chip
  reader->attachmentReveal(1);
  driver.advance(0.01);
  // A failure has to remove the id just as success does, or the attachment would go on counting as
  // being downloaded.
  pendingFetches.back()(std::unexpected(MailError::http(0, "")));
  driver.advance(0.1);
  EXPECT_EQ(alerts(), std::vector<std::string>{"Couldn\u2019t open the attachment"});
  EXPECT_TRUE(reader->downloadingAttachmentIDs.empty());
}

TEST_F(GmailReadViewTest, SavingAnAttachmentMarksIt) {
  open();
  driver.answerSavePanels(home() + "/");
  reader->attachmentSaveAs(0);
  driver.advance(0.01);
  ASSERT_EQ(pendingFetches.size(), 1u);
  pendingFetches[0](MessageBytes{'x'});
  driver.advance(0.1);
  EXPECT_EQ(driver.shownSavePanels(), std::vector<std::string>{"Save Attachment: report.pdf"});
  EXPECT_EQ(readFile(home() + "/report.pdf"), "x");
  // The mark is checked only where the attribute can be read, so the test also passes on a system
  // or volume that gives the file none.
  if (auto mark = platform::Files::extendedAttribute(home() + "/report.pdf", "com.apple.quarantine")) {
    EXPECT_TRUE(mark->ends_with(";Tarnfold;"));
  }
  reader->attachmentSaveAs(0);
  driver.advance(0.01);
  pendingFetches.back()(std::unexpected(MailError::http(404, "")));
  driver.advance(0.1);
  EXPECT_EQ(alerts(), std::vector<std::string>{"Couldn\u2019t save the attachment"});
}

}  // namespace

namespace {

// Names past the file system's 255 bytes, or ones that would come out hidden, still save under
// a name the folder shows.
TEST_F(GmailReadViewTest, ALongOrDottedNameSavesWhereTheUserChose) {
  std::string emoji;
  // Each emoji takes four bytes in UTF-8, so the name passes 255 bytes after only 64 of them.
  for (int i = 0; i < 80; ++i) emoji += "\U0001F600";  // 320 bytes
  GmailFullMessage message = fixture();
  message.envelope.subject = ". .hidden";
  message.attachments = {attachmentOf("2", emoji + ".pdf", "application/pdf", 1)};
  open(message);
  // A folder of its own, so the listing at the end holds nothing but what the three saves left
  // there.
  const std::string folder = home() + "/Downloads";
  ASSERT_TRUE(platform::Files::createFolders(folder, platform::Files::kPlainFolder));
  driver.answerSavePanels(folder + "/");
  reader->attachmentSaveAs(0);
  driver.advance(0.01);
  ASSERT_EQ(pendingFetches.size(), 1u);
  pendingFetches.back()(MessageBytes{'x'});
  driver.advance(0.1);
  reader->saveAsEML();
  driver.advance(0.1);
  GmailFullMessage longSubject = fixture();
  longSubject.envelope.subject = emoji;
  open(longSubject);
  reader->saveAsText();
  driver.advance(0.1);
  EXPECT_TRUE(alerts().empty());
  // 60 emoji make 240 bytes and ".pdf" brings that to 244. The name is cut between whole
  // characters and the extension is kept.
  const std::string longName = emoji.substr(0, 60 * 4) + ".pdf";
  ASSERT_EQ(longName.size(), 244u);
  EXPECT_EQ(readFile(folder + "/" + longName), "x");
  // The leading dots and the space between them are dropped from ". .hidden", since a name that
  // starts with a dot would be hidden.
  EXPECT_EQ(readFile(folder + "/hidden.eml"), "RAW");
  // A subject saved as text: its name within 244 bytes with the ".txt" the save adds.
  EXPECT_NE(readFile(folder + "/" + emoji.substr(0, 60 * 4) + ".txt").find("Subject: "), std::string::npos);
  const auto listed = platform::Files::listFolder(folder);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 3u) << "no temporary file left behind";
}

// Words of four to nine letters, one space apart, about `bytes` long, ending in "finis", a word
// found nowhere else in it.
std::string paragraphOf(std::size_t bytes) {
  std::string out;
  // Adding 6 on the left avoids the unsigned wrap that bytes - 6 would give for small sizes. The
  // last word can overshoot, so the result is between bytes - 1 and bytes + 8 long, or just
  // "finis" when bytes is 6 or less.
  for (std::size_t n = 0; out.size() + 6 < bytes; ++n) {
    // Letters run on through the alphabet, giving "abcd", "defgh", "ghijkl" and so on. An f is
    // followed by g or a space, which is why "finis" cannot turn up early.
    for (std::size_t i = 0; i < 4 + n % 6; ++i) out += static_cast<char>('a' + (n * 3 + i) % 26);
    out += ' ';
  }
  return out + "finis";
}

// The centre of a view in the driver's global space, y down from the top of the first screen.
platform::Point globalCentreOf(const platform::View& view) {
  const platform::Rect onScreen = view.convertToScreen(view.bounds());
  // Screen coordinates grow upwards and the driver's grow downwards, so y is flipped: on a screen
  // 900 high, a centre at 700 becomes 200.
  return {onScreen.midX(), platform::Screens::all().front().frame.height() - onScreen.midY()};
}

// Flicks the wheel down over `view` until it scrolls no further (at most `flicks` times).
template <typename View>
void flickToTheEnd(sim::Driver& driver, View& view, int flicks = 200) {
  for (int i = 0; i < flicks; ++i) {
    // An offset that a flick leaves unchanged means the end is reached. The limit on flicks keeps
    // a view that goes on growing from looping forever.
    const double before = view.scrollOffset();
    driver.postScroll(globalCentreOf(view), -1e5);
    if (view.scrollOffset() == before) return;
  }
}

TEST_F(GmailReadViewTest, TheLastLineOfAMegabyteParagraphIsReadAfterScrolling) {
  const std::string paragraph = paragraphOf(1024 * 1024);
  GmailFullMessage plain = fixture();
  plain.bodyHTML.reset();
  plain.bodyText = paragraph;
  open(plain);
  auto* text = dynamic_cast<ReaderTextView*>(reader->bodyView);
  ASSERT_NE(text, nullptr);
  (void)text->visibleLines();  // the first draw asks for its lines
  driver.runUntilIdle();
  std::vector<std::string> shown = text->visibleLines();
  ASSERT_FALSE(shown.empty());
  // Before any scrolling the first visible line must be the very start of the paragraph, which
  // makes the check after the flicks meaningful.
  EXPECT_TRUE(paragraph.starts_with(shown.front()));
  flickToTheEnd(driver, *text);
  shown = text->visibleLines();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown.back().ends_with("finis")) << shown.back();
  EXPECT_FALSE(text->leavesTextOut());

  GmailFullMessage html = fixture();
  html.bodyHTML = "<p>" + paragraph + "</p>";
  open(html);
  platform::WebView* web = reader->webView;
  ASSERT_NE(web, nullptr);
  driver.runUntilIdle();  // the page is read off the main thread
  (void)web->pageLayout();
  driver.runUntilIdle();  // and laid out there
  const platform::HtmlPageLayout& page = web->pageLayout();
  EXPECT_FALSE(page.cut);
  ASSERT_FALSE(page.runs.empty());
  const platform::HtmlTextRun& last = page.runs.back();
  EXPECT_TRUE(last.text.ends_with("finis")) << last.text;
  // Shows that the paragraph was really laid out over many lines, far below the window's height of
  // 560, so the scrolling that follows has something to do.
  EXPECT_GT(last.frame().minY(), 100000);
  flickToTheEnd(driver, *web);
  // Together with the next check, this places the whole last run inside the visible band, from the
  // scroll offset to the offset plus the view's height.
  EXPECT_GE(last.frame().minY(), web->scrollOffset());
  EXPECT_LE(last.frame().maxY(), web->scrollOffset() + web->frame().height());
}

TEST_F(GmailReadViewTest, APlainBodyTooLongToShowSaysTheRestWasLeftOut) {
  GmailFullMessage plain = fixture();
  plain.bodyHTML.reset();
  // 64 KiB over the limit, so the closing "finis" falls in the part that is not shown.
  plain.bodyText = paragraphOf(ReaderTextView::kMaxShownBytes + 64 * 1024);
  open(plain);
  auto* text = dynamic_cast<ReaderTextView*>(reader->bodyView);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->leavesTextOut());
  // Only the display is shortened; text() still returns the complete body.
  EXPECT_EQ(text->text(), *plain.bodyText);
  (void)text->visibleLines();
  driver.runUntilIdle();
  flickToTheEnd(driver, *text);
  std::string end;
  // The note may wrap over several lines, so the visible lines are joined with single spaces
  // before it is compared. Blank lines add nothing: "a", "" and "b" become "a b".
  for (const std::string& line : text->visibleLines()) end += (end.empty() || line.empty() ? "" : " ") + line;
  EXPECT_TRUE(end.ends_with(ReaderTextView::kLeftOutNote)) << end.substr(end.size() > 200 ? end.size() - 200 : 0);
  EXPECT_EQ(end.find("finis"), std::string::npos);
}

// The plain body is a text view a person reads from: a drag selects a sentence and Command-C
// copies it; typing changes nothing.
TEST_F(GmailReadViewTest, ASentenceOfAPlainBodyIsSelectedByDraggingAndCopied) {
  GmailFullMessage plain = fixture();
  plain.bodyHTML.reset();
  const std::string before = "Thanks for the figures. ";
  const std::string sentence = "The second quarter looks better.";
  plain.bodyText = before + sentence + " More soon.";
  open(plain);
  // The window must be key, the app active and the text view first responder before Command-C and
  // the typed keys can reach the body.
  reader->window()->makeKeyAndOrderFront();
  driver.activateApp(::getpid());
  reader->focusInitialField();
  auto* body = dynamic_cast<ReaderTextView*>(reader->bodyView);
  ASSERT_NE(body, nullptr);
  platform::TextView& text = body->textView();
  EXPECT_EQ(reader->window()->firstResponder(), &text);
  EXPECT_FALSE(text.isEditable());
  const platform::Font font{ReaderTextView::kFontSize};
  // Gives the point just after a prefix, at half the height of the first line. It measures with
  // the view's own font size and inset, and works only for text that has not wrapped, as y does
  // not depend on the prefix.
  const auto global = [&](const std::string& prefix) {
    const platform::Rect inView = platform::Rect::make(ReaderTextView::kInset + platform::TextLayout::width(prefix, font),
                                                       ReaderTextView::kInset + platform::TextLayout::lineHeight(font) / 2, 0, 0);
    const platform::Rect onScreen = text.convertToScreen(inView);
    return platform::Point{onScreen.minX(), platform::Screens::all().front().frame.height() - onScreen.minY()};
  };
  driver.postMouseDown(global(before));
  driver.postMouseMove(global(before + sentence));
  driver.postMouseUp(global(before + sentence));
  // A range is a start and a length, here 24 and 32. The text is plain ASCII, so string sizes can
  // serve as positions.
  EXPECT_EQ(text.selectedRanges().front(), (platform::TextRange{before.size(), sentence.size()}));
  driver.pressKey(8, platform::ModifierFlag::command);  // C
  EXPECT_EQ(platform::Pasteboard::general().string(), sentence);
  driver.typeText("x");
  driver.pressKey(platform::KeyCode::deleteKey);
  EXPECT_EQ(text.string(), *plain.bodyText);

  // A click on a link (no drag) opens it; a drag over it only selects.
  const std::string lead = "Figures at ";
  plain.bodyText = lead + "https://a.example/q3 today.";
  open(plain);
  reader->window()->makeKeyAndOrderFront();
  platform::TextView& linked = dynamic_cast<ReaderTextView*>(reader->bodyView)->textView();
  // The same sum as before, but bound to the new view, because the one that the earlier helper
  // refers to was replaced by open().
  const auto at = [&](const std::string& prefix) {
    const platform::Rect inView = platform::Rect::make(ReaderTextView::kInset + platform::TextLayout::width(prefix, font),
                                                       ReaderTextView::kInset + platform::TextLayout::lineHeight(font) / 2, 0, 0);
    const platform::Rect onScreen = linked.convertToScreen(inView);
    return platform::Point{onScreen.minX(), platform::Screens::all().front().frame.height() - onScreen.minY()};
  };
  // The I-beam over the text, the pointing hand over the link.
  driver.movePointer(at("Fig"));
  driver.postMouseMove(at("Fig"));
  EXPECT_EQ(driver.cursor(), platform::Cursor::iBeam);
  driver.postMouseMove(at(lead + "https://a.ex"));
  EXPECT_EQ(driver.cursor(), platform::Cursor::pointingHand);
  // Openings add up over the test, so the checks compare with this count rather than with zero.
  const std::size_t opened = driver.openedURLs().size();
  driver.postMouseDown(at(lead + "https://"));
  // The drag begins and ends inside the link, so only the movement sets it apart from a click.
  driver.postMouseMove(at(lead + "https://a.exa"));
  driver.postMouseUp(at(lead + "https://a.exa"));
  EXPECT_EQ(driver.openedURLs().size(), opened);
  // Keeps the coming click well apart in time from the drag before it.
  driver.advance(1);
  driver.postClick(at(lead + "https://a.ex"));
  ASSERT_EQ(driver.openedURLs().size(), opened + 1);
  // The click lands in the middle of the address, yet the whole link is opened.
  EXPECT_EQ(driver.openedURLs().back(), "https://a.example/q3");
}

}  // namespace
