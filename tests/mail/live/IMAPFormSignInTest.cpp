/*
 * Drives the add-account form of GmailController end to end against local test servers standing in
 * for iCloud. The fixture redirects the iCloud preset, a test queues the form's answers,
 * beginAddIMAPAccount starts the sign-in, and waitFor runs until the outcome shows in the status
 * line, the contexts or an alert. Answers have to be queued before the sign-in begins, because it
 * consumes them.
 */
#include "app/DodiRerDiag.h"
#include "app/WindowCoordinator.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/imap/IMAPModels.h"
#include "platform/Alert.h"
#include "platform/SecureTextField.h"
#include "platform/sim/Desktop.h"
#include "platform/SystemLog.h"
#include "tests/mail/live/LiveMailTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The preset override outlives a single test object, so SetUp installs it and TearDown must clear
// it again.
class IMAPFormSignInTest : public livemail::LiveMailTest {
 protected:
  void SetUp() override {
    LiveMailTest::SetUp();
    mail::ServerPreset::setForTesting(mail::MailProviderKind::icloud, settings());
  }
  void TearDown() override {
    // The controller goes first, while the preset and the servers it may be using are still in
    // place. It is null if a test stopped before creating one.
    if (controller) controller->tearDown();
    controller.reset();
    mail::ServerPreset::setForTesting(mail::MailProviderKind::icloud, std::nullopt);
    LiveMailTest::TearDown();
  }
  // Notifier and windows are declared ahead of the controller built from them, so they are
  // destroyed after it.
  mail::GmailNotifier notifier;
  std::shared_ptr<WindowCoordinator> windows = std::make_shared<WindowCoordinator>();
  std::unique_ptr<mail::GmailController> controller;
};

TEST_F(IMAPFormSignInTest, TheFormSignsInAgainstARealServerAndRefusesAWrongPassword) {
  ASSERT_FALSE(servers.users.empty());
  const auto& [user, password] = *servers.users.begin();
  controller = std::make_unique<mail::GmailController>(notifier, *windows);
  auto& mail = *controller;

  livemail::answerIMAPForm(user, password + "x");
  mail.beginAddIMAPAccount(mail::MailProviderKind::icloud);
  // Waits for the progress text to go; whatever replaces it is the outcome.
  ASSERT_TRUE(waitFor([&] { return mail.statusLine() != "Signing in to iCloud\u2026"; }));
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Incorrect email or app password"));
  EXPECT_TRUE(mail.contexts().empty());

  // Spaced in groups, as app passwords are shown; the blanks never reach the server.
  std::string spaced;
  // Puts a blank before index 4, 8 and so on: abcdefgh becomes abcd efgh.
  for (std::size_t i = 0; i < password.size(); ++i) spaced += (i && i % 4 == 0 ? " " : "") + password.substr(i, 1);
  livemail::answerIMAPForm("  " + user + " ", spaced);
  mail.beginAddIMAPAccount(mail::MailProviderKind::icloud);
  ASSERT_TRUE(waitFor([&] { return !mail.contexts().empty(); }));
  // The key holds the trimmed address, although the form was given blanks around it.
  EXPECT_TRUE(mail.contexts().contains("icloud:" + user));
  EXPECT_EQ(mail.state(), mail::GmailController::State::signedIn);
  EXPECT_FALSE(mail.statusLine());
}

TEST_F(IMAPFormSignInTest, AnUntrustedCertificateKeepsTheFormsWordsAndLogsTheClientsReason) {
  auto where = settings();
  where.imapHost = "127.0.0.1";
  where.imapPort = servers.selfSigned;
  // Replaces the fixture's override with the port that presents a self-signed certificate.
  mail::ServerPreset::setForTesting(mail::MailProviderKind::icloud, where);
  DodiRerDiag::resetForTesting();
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  // Capture has to start before the sign-in, or the line checked below would be missed.
  platform::SystemLog::startCaptureForTesting();
  controller = std::make_unique<mail::GmailController>(notifier, *windows);
  auto& mail = *controller;

  const std::string password = "abcd efgh ijkl mnop";
  livemail::answerIMAPForm("alice@localhost", password);
  std::optional<std::string> shown;
  // Storing the text also signals that the alert came up, which the wait below relies on.
  sim::Desktop::shared().queueAlertAnswer(0, [&](const platform::Alert& alert) { shown = alert.informativeText; });
  mail.beginAddIMAPAccount(mail::MailProviderKind::icloud);
  ASSERT_TRUE(waitFor([&] { return shown.has_value(); }));
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Couldn't connect to iCloud - try again"));
  EXPECT_EQ(*shown, "Couldn't reach iCloud's mail server. Check your internet connection and try again.");

  std::vector<std::string> lines;
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    if (entry.text.starts_with("Tarnfold: iCloud sign-in failed: ")) lines.push_back(entry.text);
  }
  platform::SystemLog::stopCaptureForTesting();
  // Exactly one line per failed sign-in; the assertion also guards the lines[0] reads that follow.
  ASSERT_EQ(lines.size(), 1u);
  // The verifier's own words: the chain ends in a certificate that signed itself.
  EXPECT_NE(lines[0].find("certificate of 127.0.0.1 not trusted: self"), std::string::npos) << lines[0];
  // Split from the check above so that both "self signed" and "self-signed" match.
  EXPECT_NE(lines[0].find("signed certificate"), std::string::npos) << lines[0];
  std::ifstream trace(home() + "/Library/Logs/Quorvel-diag/cover.log");
  std::stringstream text;
  text << trace.rdbuf();
  EXPECT_NE(text.str().find(lines[0]), std::string::npos) << text.str();
  // Looks for the password with its blanks removed, the form in which it is used to sign in.
  EXPECT_EQ(text.str().find("abcdefghijklmnop"), std::string::npos);
  EXPECT_TRUE(mail.contexts().empty());
}

}  // namespace
