#include "mail/imap/IMAPFormText.h"
#include "mail/model/GmailFullMessage.h"
#include "mail/model/ServerText.h"
#include "platform/SystemLog.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/Button.h"
#include "platform/Popover.h"
#include "platform/SecureInput.h"
#include "platform/SecureTextField.h"
#include "platform/sim/Desktop.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/mail/support/MailSendFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace mail;
using namespace mailtest;

namespace {

class AccountsTest : public MailSendTest {
 protected:
  const std::vector<platform::Alert>& alerts() { return sim::Desktop::shared().shownAlerts(); }
  // Answers the next alert after typing into its form and pressing the links named.
  void answerForm(int button, std::string address, std::string password, std::vector<std::string> links = {}) {
    sim::Desktop::shared().queueAlertAnswer(button, [this, address, password, links](const platform::Alert& alert) {
      ASSERT_TRUE(alert.accessoryView);
      EXPECT_TRUE(controller->imapHelpProvider());
      for (const auto& view : alert.accessoryView->subviews()) {
        if (auto* secure = dynamic_cast<platform::SecureTextField*>(view.get())) {
          secure->setStringValue(password);
        } else if (auto* field = dynamic_cast<platform::TextField*>(view.get())) {
          field->setStringValue(address);
        }
      }
      for (const auto& view : alert.accessoryView->subviews()) {
        auto* link = dynamic_cast<platform::Button*>(view.get());
        if (link && std::ranges::find(links, link->title()) != links.end()) link->performClick();
      }
    });
  }
  // The form's sign-in providers, by the address and password they were made with.
  std::vector<std::pair<std::string, std::string>> made;
  std::shared_ptr<ScriptedSendProvider> formProvider = std::make_shared<ScriptedSendProvider>();
  void recordFormProviders() {
    controller->makeSignInProvider = [this](MailProviderKind, const std::string& address, const std::string& password) {
      made.emplace_back(address, password);
      formProvider->signInResult = {address, address};
      return std::static_pointer_cast<MailProvider>(formProvider);
    };
  }
};

TEST_F(AccountsTest, AddAccountOffersTheConfiguredKindsAndGmailWithoutOAuthGoesToTheForm) {
  auto& mail = start({});
  sim::Desktop::shared().queueAlertAnswer(0);
  sim::Desktop::shared().queueAlertAnswer(1);  // cancel the form
  mail.addAccount();
  ASSERT_EQ(alerts().size(), 2u);
  EXPECT_EQ(alerts()[0].messageText, "Add an email account");
  EXPECT_EQ(alerts()[0].informativeText, "Which provider would you like to sign in to?");
  EXPECT_EQ(alerts()[0].buttons, (std::vector<std::string>{"Gmail", "iCloud", "Yahoo", "Fastmail", "Cancel"}));
  EXPECT_EQ(alerts()[1].messageText, "Add your Gmail (App Password) account");
  EXPECT_EQ(alerts()[1].informativeText, IMAPFormText::informative(MailProviderKind::gmailIMAP));
  EXPECT_EQ(alerts()[1].buttons, (std::vector<std::string>{"Add Account", "Cancel"}));
  EXPECT_EQ(alerts()[1].accessoryView->frame().size.height, 112);
  EXPECT_FALSE(mail.imapHelpProvider()) << "cleared after cancel";
  EXPECT_FALSE(mail.imapHelpEmailFieldSet());

  mail.addOutlookAccount();
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Outlook isn't configured"));
}

TEST_F(AccountsTest, WithTheGmailClientFileGmailAsksForTheMethod) {
  writeFile("Library/Application Support/Tarnfold/gmail_oauth.json", R"({"client_id":"id-1"})");
  auto& mail = start({});
  sim::Desktop::shared().queueAlertAnswer(0);
  sim::Desktop::shared().queueAlertAnswer(2);
  mail.addAccount();
  ASSERT_EQ(alerts().size(), 2u);
  EXPECT_EQ(alerts()[0].buttons.front(), "Gmail");
  EXPECT_EQ(alerts()[1].messageText, "Connect Gmail");
  EXPECT_EQ(alerts()[1].buttons,
            (std::vector<std::string>{"Use an App Password (Recommended)", "Sign in with Google", "Cancel"}));
}

TEST_F(AccountsTest, AdoptingAHealthyIdOnlyUpdatesItsAddressAndReconnectNeedsAStaleAccount) {
  auto& mail = start({kAnn});
  const auto before = mail.contexts().at("gmail:a1").api;
  auto other = std::make_shared<ScriptedSendProvider>();
  mail.adoptAccount(other, MailProviderKind::gmail, {"a1", "renamed@example.com"});
  EXPECT_EQ(mail.contexts().at("gmail:a1").api, before);
  EXPECT_EQ(mail.contexts().at("gmail:a1").account.email, "renamed@example.com");

  mail.reconnectAccount("gmail:a1");
  mail.reconnectAccount("gmail:nobody");
  EXPECT_TRUE(alerts().empty());
  EXPECT_FALSE(mail.statusLine());
}

TEST_F(AccountsTest, SigningOutTheLastAccountClosesTheDropDown) {
  auto& mail = start({kAnn});
  auto api = providers.at("gmail:a1");
  mail.openPopover(mail.statusItem()->button());
  ASSERT_TRUE(mail.popover().isShown());
  mail.signOutPrimary();
  driver.advance(0.01);
  EXPECT_EQ(mail.state(), GmailController::State::signedOut);
  EXPECT_FALSE(mail.popover().isShown());
  EXPECT_TRUE(mail.store().accounts().empty());
  EXPECT_EQ(std::ranges::count(api->calls, std::string("signOut")), 1);
  mail.signOutPrimary();
  mail.signOut("gmail:a1");
}

TEST_F(AccountsTest, RemovalAsksOnTheNextTurnAndNotForAVanishedAccount) {
  auto& mail = start({kAnn, kBob});
  mail.confirmDeleteAccountFromDropdown("icloud:b1");
  mail.signOut("icloud:b1");
  driver.advance(0.01);
  EXPECT_TRUE(alerts().empty());

  sim::Desktop::shared().queueAlertAnswer(0);
  mail.confirmDeleteAccountFromDropdown("gmail:a1");
  EXPECT_TRUE(alerts().empty()) << "not yet";
  driver.advance(0.01);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].messageText, "Remove ann@example.com - Gmail?");
  EXPECT_EQ(alerts()[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));
  EXPECT_EQ(alerts()[0].style, platform::AlertStyle::warning);
  EXPECT_TRUE(mail.contexts().empty());
}

TEST_F(AccountsTest, SnapshotsListTheAccounts) {
  auto& mail = start({kBob, {"s1", "old@example.com", MailProviderKind::yahoo, true}, kAnn});
  const auto compose = mail.composeAccountSnapshot();
  ASSERT_EQ(compose.size(), 2u);
  EXPECT_EQ(compose[0], (ComposeAccount{"gmail:a1", "ann@example.com", "ann@example.com"}));
  EXPECT_EQ(compose[1].id, "icloud:b1");
  const auto rows = mail.settingsAccountSnapshot();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[2].needsReauth);
}

// The app-password form.

TEST_F(AccountsTest, FormTidiesWhatWasTypedAndSignsIn) {
  auto& mail = start({});
  recordFormProviders();
  answerForm(0, "  Bob@ICloud.com \n", "abcd efgh\tijkl mnop");
  mail.beginAddIMAPAccount(MailProviderKind::icloud);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::pair<std::string, std::string>{"bob@icloud.com", "abcdefghijklmnop"}));
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Signing in to iCloud\u2026"));
  EXPECT_EQ(alerts()[0].accessoryView->frame().size.height, 96);
  driver.advance(0.01);
  EXPECT_TRUE(mail.contexts().contains("icloud:bob@icloud.com"));
  EXPECT_EQ(mail.state(), GmailController::State::signedIn);
  EXPECT_FALSE(mail.statusLine());

  answerForm(0, "bob@icloud.com", "abcdefghijklmnop");
  mail.beginAddIMAPAccount(MailProviderKind::icloud);
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("bob@icloud.com is already added"));
  EXPECT_EQ(made.size(), 1u);

  answerForm(0, "no-at-sign", "abcdefghijklmnop");
  mail.beginAddIMAPAccount(MailProviderKind::yahoo);
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Enter an email and app password"));
  EXPECT_EQ(made.size(), 1u) << "refused before any network work";

  mail.beginAddIMAPAccount(MailProviderKind::imap);
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("IMAP isn't configured"));
}

TEST_F(AccountsTest, AStaleAccountIsReplacedThroughTheForm) {
  auto& mail = start({{"bob@icloud.com", "bob@icloud.com", MailProviderKind::icloud, true}});
  const auto stale = mail.contexts().at("icloud:bob@icloud.com").api;
  recordFormProviders();
  answerForm(0, "bob@icloud.com", "abcdefghijklmnop");
  mail.reconnectAccount("icloud:bob@icloud.com");
  driver.advance(0.01);
  ASSERT_EQ(made.size(), 1u);
  const auto& ctx = mail.contexts().at("icloud:bob@icloud.com");
  EXPECT_FALSE(ctx.account.needsReauth);
  EXPECT_NE(ctx.api, stale);
}

TEST_F(AccountsTest, RefusedSignInExplainsWithTheTypedLength) {
  auto& mail = start({});
  recordFormProviders();
  formProvider->failures["signIn"] = MailError::auth("  [AUTHENTICATIONFAILED] Invalid credentials \n");
  answerForm(0, "bob@icloud.com", "abcd-efgh");
  mail.beginAddIMAPAccount(MailProviderKind::icloud);
  driver.advance(0.01);
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Incorrect email or app password"));
  EXPECT_EQ(mail.state(), GmailController::State::signedOut);
  EXPECT_EQ(std::ranges::count(formProvider->calls, std::string("signOut")), 1);
  ASSERT_EQ(alerts().size(), 2u);
  EXPECT_EQ(alerts()[1].messageText, "Couldn't add your iCloud account");
  EXPECT_EQ(alerts()[1].informativeText,
            "iCloud rejected the sign-in. Use your email address and an app-specific password (not your normal "
            "password) generated with the link in the form. You entered 9 characters.\n\niCloud's mail server "
            "said:\n[AUTHENTICATIONFAILED] Invalid credentials");
  for (const auto& alert : alerts()) EXPECT_EQ(alert.informativeText.find("abcd-efgh"), std::string::npos);

  formProvider->failures["signIn"] = MailError::http(0, "connection reset");
  answerForm(0, "ann@gmail.com", "abcdefghijklmnop");
  mail.beginAddIMAPAccount(MailProviderKind::gmailIMAP);
  driver.advance(0.01);
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Couldn't connect to Gmail (App Password) - try again"));
  EXPECT_EQ(alerts().back().informativeText,
            "Couldn't reach Gmail (App Password)'s mail server. Check your internet connection and try again.");
}

// A server may refuse with any amount of text, even echoing what it was sent: the alert shows
// the start of it, the log the whole, never the password.
TEST_F(AccountsTest, ALongRefusalIsShortenedInTheAlertAndLoggedWhole) {
  auto& mail = start({});
  recordFormProviders();
  const std::string password = "abcdefghijklmnop";
  const std::string reason = "NO [AUTHENTICATIONFAILED] " + std::string(100'000, 'w') + " you sent " + password;
  formProvider->failures["signIn"] = MailError::auth(reason);
  platform::SystemLog::startCaptureForTesting();
  answerForm(0, "bob@icloud.com", password);
  mail.beginAddIMAPAccount(MailProviderKind::icloud);
  driver.advance(0.01);
  const auto logged = platform::SystemLog::capturedForTesting();
  platform::SystemLog::stopCaptureForTesting();
  ASSERT_EQ(alerts().size(), 2u);
  const std::string shown = "NO [AUTHENTICATIONFAILED] " + std::string(300 - 26, 'w') + "\u2026";
  EXPECT_TRUE(alerts()[1].informativeText.ends_with("iCloud's mail server said:\n" + shown));
  EXPECT_EQ(alerts()[1].informativeText.find(password), std::string::npos);
  const auto whole = std::ranges::find_if(logged, [](const auto& entry) { return entry.text.find(" you sent ") != std::string::npos; });
  ASSERT_NE(whole, logged.end()) << "the whole reason is in the log";
  EXPECT_NE(whole->text.find(std::string(100'000, 'w') + " you sent \u2022\u2022\u2022"), std::string::npos);
  for (const auto& entry : logged) EXPECT_EQ(entry.text.find(password), std::string::npos) << "no password in the log";
}

TEST(ServerTextTest, ShortensToAFewHundredWholeCharactersInAFewKilobytes) {
  struct Case {
    std::string text, shown;
  };
  const auto repeated = [](std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  // 8 bytes a flag or a waving hand with a skin tone, 25 a family of four, 3 an e with its accent.
  const std::string flag = "\U0001F1E9\U0001F1EA", wave = "\U0001F44B\U0001F3FD", accented = "e\u0301";
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
  // One character each: a letter under half a million marks (1 MB), and 30,000 joined emoji.
  const std::string tower = "a" + repeated("\u0301", 500'000);
  const std::string joined = "\U0001F469" + repeated("\u200D\U0001F469", 29'999);
  const std::vector<Case> cases = {
      {"  short reason \r\n", "short reason"},
      {std::string(300, 'a'), std::string(300, 'a')},
      {std::string(301, 'a'), std::string(300, 'a') + "\u2026"},
      {std::string(299, 'a') + " b" + std::string(50, 'c'), std::string(299, 'a') + "\u2026"},
      {repeated(accented, 300), repeated(accented, 300)},
      {repeated(accented, 301), repeated(accented, 300) + "\u2026"},
      // 2,048 bytes at most: 256 flags fill them exactly, 81 families nearly.
      {repeated(flag, 256), repeated(flag, 256)},
      {repeated(flag, 256) + "x", repeated(flag, 256) + "\u2026"},
      {repeated(wave, 300), repeated(wave, 256) + "\u2026"},
      {repeated(family, 100), repeated(family, 81) + "\u2026"},
      {tower, "\u2026"},
      {"refused " + tower + " and more", "refused\u2026"},
      {joined, "\u2026"},
      {"bad \xFF byte", "bad \uFFFD byte"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServerText::shown(c.text), c.shown) << c.text.size();
    EXPECT_EQ(ServerText::isShortened(c.text), c.shown.ends_with("\u2026")) << c.text.size();
    EXPECT_LE(ServerText::shown(c.text).size(), 2048u + 3) << c.text.size();
  }
  EXPECT_EQ(ServerText::forLog("pw pwpw p", "pw"), "\u2022\u2022\u2022 \u2022\u2022\u2022\u2022\u2022\u2022 p");
  EXPECT_EQ(ServerText::forLog("\u2022\u2022\u2022", "\u2022\u2022\u2022"), "\u2022\u2022\u2022") << "ends";
}

TEST(IMAPFormTextTest, GmailHintCountsWhatWasTyped) {
  struct Case {
    std::size_t n;
    std::string hint;
  };
  const std::vector<Case> cases = {
      {15, "You entered 15 characters - a Gmail App Password is 16 letters, so double-check what you pasted."},
      {16, "You entered 16 characters - the right length."},
      {17, "You entered 17 characters - a Gmail App Password is 16 letters, so double-check what you pasted."},
  };
  for (const auto& c : cases) {
    const auto text = IMAPFormText::refused(MailProviderKind::gmailIMAP, c.n, "");
    EXPECT_TRUE(text.starts_with("Google rejected the sign-in. Check that:\n\u2022  You entered your full Gmail address"));
    EXPECT_NE(text.find(c.hint), std::string::npos) << c.n;
    EXPECT_EQ(text.find("mail server said"), std::string::npos) << "no reason, no suffix";
  }
  EXPECT_TRUE(IMAPFormText::refused(MailProviderKind::gmailIMAP, 16, "bad").ends_with(
      "\n\nGoogle's mail server said:\nbad"));
  EXPECT_EQ(IMAPFormText::compactPassword(" ab\u00A0cd\n"), "abcd");
}

TEST_F(AccountsTest, HelpLinksOpenForTheTypedAddressAndTheFieldsClear) {
  auto& mail = start({});
  recordFormProviders();
  answerForm(1, "Ann@Gmail.com", "secret", {"Turn On 2-Step Verification \u2197", "Generate an App Password \u2197"});
  mail.beginAddIMAPAccount(MailProviderKind::gmailIMAP);
  EXPECT_EQ(driver.openedURLs(),
            (std::vector<std::string>{"https://myaccount.google.com/apppasswords?authuser=Ann@Gmail.com",
                                      "https://myaccount.google.com/signinoptions/twosv?authuser=Ann@Gmail.com"}));
  EXPECT_FALSE(mail.imapHelpProvider());
  EXPECT_TRUE(made.empty());
  mail.openIMAPHelp();
  EXPECT_EQ(driver.openedURLs().size(), 2u) << "no form, no page";
}

TEST_F(AccountsTest, TheHelpLinksAreUnderlinedElevenPointTitlesInTheLinkColour) {
  auto& mail = start({});
  std::vector<std::string> seen;
  sim::Desktop::shared().queueAlertAnswer(0);  // Gmail, which without OAuth goes to the form
  sim::Desktop::shared().queueAlertAnswer(1, [&](const platform::Alert& alert) {
    ASSERT_TRUE(alert.accessoryView);
    for (const auto& view : alert.accessoryView->subviews()) {
      auto* link = dynamic_cast<platform::Button*>(view.get());
      if (!link) continue;
      seen.push_back(link->title());
      EXPECT_FALSE(link->isBordered());
      EXPECT_EQ(link->buttonType(), platform::ButtonType::momentaryChange);
      const platform::AttributedString title = link->attributedTitle();
      EXPECT_EQ(title.string(), link->title());
      ASSERT_EQ(title.runs().size(), 1u) << "one look over the whole title";
      const platform::TextAttributes& look = title.runs().front().attributes;
      EXPECT_EQ(look.foregroundColor, platform::TextColor::catalog(platform::NamedColor::link));
      EXPECT_EQ(look.underlineStyle, 1);
      EXPECT_EQ(look.font, (platform::TextFont{11, false, false}));
    }
  });
  mail.addAccount();
  EXPECT_EQ(seen, (std::vector<std::string>{"Generate an App Password \u2197", "Turn On 2-Step Verification \u2197"}));
}

TEST_F(AccountsTest, AHelpLinkEndsTheSecureInputOfThePasswordFieldTheUserClickedInto) {
  auto& mail = start({});
  recordFormProviders();
  bool secureWhileTyping = false;
  bool secureAfterTheLink = true;
  sim::Desktop::shared().queueAlertAnswer(1, [&](const platform::Alert& alert) {
    ASSERT_TRUE(alert.accessoryView);
    platform::View* password = nullptr;
    platform::Button* link = nullptr;
    for (const auto& view : alert.accessoryView->subviews()) {
      if (dynamic_cast<platform::SecureTextField*>(view.get())) password = view.get();
      if (auto* button = dynamic_cast<platform::Button*>(view.get()); button && button->title().starts_with("Generate")) {
        link = button;
      }
    }
    ASSERT_TRUE(password && link);
    const double height = driver.desktop().displays().front().frame.height();
    const auto centre = [height](const platform::View& view) {
      const platform::Rect global = platform::ScreenSpace::globalFromAppKit(view.convertToScreen(view.bounds()), height);
      return platform::Point{global.midX(), global.midY()};
    };
    driver.postClick(centre(*password));
    secureWhileTyping = platform::SecureInput::isSecureEventInputEnabled();
    driver.postClick(centre(*link));
    secureAfterTheLink = platform::SecureInput::isSecureEventInputEnabled();
  });
  mail.beginAddIMAPAccount(MailProviderKind::gmailIMAP);
  EXPECT_TRUE(secureWhileTyping) << "a focused password field keeps secure input on";
  EXPECT_FALSE(secureAfterTheLink) << "the browser gets the keyboard without secure input";
  EXPECT_EQ(driver.openedURLs().size(), 1u);
}

// Compose, reply and forward.

TEST_F(AccountsTest, WithoutAnAccountComposeOpensTheWebPage) {
  auto& mail = start({});
  mail.openCompose();
  EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{"https://mail.google.com/mail/?view=cm&fs=1&tf=1"}));
  EXPECT_TRUE(composeWindows().empty());
}

TEST_F(AccountsTest, TheSendingAccountFollowsFilterThenDefaultThenFirst) {
  struct Case {
    std::optional<std::string> filter, defaultId;
    std::string from;
    std::string chosen;
    std::set<std::string> hidden = {};
  };
  const std::vector<Case> cases = {
      {"icloud:b1", "gmail:a1", "", "icloud:b1"},
      {std::nullopt, "icloud:b1", "", "icloud:b1"},
      {std::nullopt, std::nullopt, "", "gmail:a1"},
      {std::nullopt, "yahoo:gone", "", "gmail:a1"},
      {std::nullopt, "gmail:a1", "bob@example.com", "icloud:b1"},
      {"gmail:a1", std::nullopt, "bob@example.com", "gmail:a1"},
      // A selection left for an account since hidden from the program filters nothing.
      {"icloud:b1", "gmail:a1", "", "gmail:a1", {"icloud:b1"}},
  };
  for (const auto& c : cases) {
    auto& mail = start({kAnn, kBob});
    if (c.defaultId) set("settings.defaultSendAccountId", platform::Value(*c.defaultId));
    if (c.filter) mail.popoverVC().onSelectAccount(c.filter);
    AppSettings::shared().setHiddenMailAccounts(c.hidden);
    ComposeDraft draft;
    draft.from = c.from;
    mail.openCompose(draft);
    auto open = composeWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->draft.fromAccountId, std::optional<std::string>(c.chosen)) << c.filter.value_or("-");
    EXPECT_FALSE(open[0]->draft.from.empty());
    EXPECT_TRUE(open[0]->chooseFiles) << "Attach can ask for files";
    open[0]->window()->close();
    controller->tearDown();
    controller.reset();
    providers.clear();
    AppSettings::shared().store().remove("settings.defaultSendAccountId");
  }
}

TEST_F(AccountsTest, ReplyKeepsItsAccountAndAFailedHeaderFetchOpensNothing) {
  auto& mail = start({kAnn, kBob});
  mail.popoverVC().onSelectAccount(std::string("gmail:a1"));
  auto& api = provider("icloud:b1");
  api.replyHeaders.from = "Carl <carl@example.com>";
  api.replyHeaders.to = "bob@example.com, dee@example.com";
  api.replyHeaders.subject = "Plans";
  api.replyHeaders.messageID = "<m1@example.com>";
  Envelope envelope;
  envelope.accountId = "icloud:b1";
  envelope.id = "m1";
  mail.reply(envelope, true);
  driver.advance(0.01);
  auto open = composeWindows();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->draft.fromAccountId, std::optional<std::string>("icloud:b1"));
  EXPECT_EQ(open[0]->draft.subject, "Re: Plans");
  EXPECT_EQ(open[0]->draft.cc, "dee@example.com");
  open[0]->window()->close();

  api.failures["fetchHeadersForReply"] = MailError::http(404, "");
  mail.reply(envelope, false);
  driver.advance(0.01);
  EXPECT_TRUE(composeWindows().empty());
}

TEST_F(AccountsTest, ForwardPrefixesTheSubjectOnceAndQuotesTheText) {
  auto& mail = start({kAnn});
  struct Case {
    std::string subject, expected;
  };
  const std::vector<Case> cases = {{"FWD: x", "FWD: x"}, {"fwd:x", "fwd:x"}, {"Fwd: x", "Fwd: x"},
                                   {"Re: x", "Fwd: Re: x"}, {"", "Fwd: "}};
  for (const auto& c : cases) {
    GmailFullMessage message;
    message.envelope.accountId = "gmail:a1";
    message.envelope.subject = c.subject;
    message.envelope.from = "Carl";
    message.envelope.snippet = "the snippet";
    message.bodyHTML = "<p>html</p>";
    mail.forward(message);
    auto open = composeWindows();
    ASSERT_EQ(open.size(), 1u);
    const auto& draft = open[0]->draft;
    EXPECT_EQ(draft.subject, c.expected);
    EXPECT_EQ(draft.fromAccountId, std::optional<std::string>("gmail:a1"));
    EXPECT_TRUE(draft.to.empty());
    EXPECT_TRUE(draft.body.starts_with("\n\n---------- Forwarded message ----------\nFrom: Carl\nDate: "));
    EXPECT_TRUE(draft.body.ends_with("\nSubject: " + c.subject + "\n\nthe snippet")) << "HTML-only quotes the snippet";
    open[0]->window()->close();
  }
}

}  // namespace
