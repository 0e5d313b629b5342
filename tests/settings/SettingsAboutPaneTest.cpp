/*
 * Opens the about pane on a simulated desktop and checks what it shows, copies and mails, then
 * checks the mail text helpers directly. The fixture installs a fake main bundle and clears the
 * URL handlers, and each pane test opens the pane and clicks its buttons or calls its controller.
 * Results are read back from the pasteboard, the shown alerts and the desktop's list of
 * happenings. The bundle and the handlers are shared by the whole process, so teardown resets
 * both.
 */
#include "settings/SettingsWindowController.h"

#include "platform/Bundle.h"
#include "platform/Button.h"
#include "platform/Pasteboard.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimURLHandlers.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SupportContact.h"
#include "tests/settings/SettingsPaneFixture.h"

#include <gmock/gmock.h>

namespace {

using settingstest::buttonTitled;
using settingstest::collect;
using settingstest::texts;

class SettingsAboutPaneTest : public settingstest::SettingsPaneFixture {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    sim::URLHandlers::resetForTesting();
    // The pane's "Version 2.1 (88)" is put together from this short version string and build
    // number.
    platform::Bundle::setMainForTesting(platform::Bundle(home() + "/Quorvel.app", "com.ovtek.Quorvel", "88", "quorvel",
                                                         {{"CFBundleShortVersionString", "2.1"}}));
  }
  void TearDown() override {
    // The window goes first, while the fake bundle and handlers it was opened with are still in
    // place.
    window.reset();
    platform::Bundle::setMainForTesting(std::nullopt);
    sim::URLHandlers::resetForTesting();
    SettingsPaneFixture::TearDown();
  }
  SettingsDetailController& open(SettingsWindowArguments arguments = {}) {
    return openPane(PreferencesTab::about, std::move(arguments));
  }
  platform::View& pane() { return paneOf(PreferencesTab::about); }
  // Call this only after an alert has been shown, since back() needs a non-empty list.
  static const platform::Alert& lastAlert() { return sim::Desktop::shared().shownAlerts().back(); }
  static std::vector<std::string> openedMailURLs() {
    std::vector<std::string> urls;
    for (const auto& happening : sim::Desktop::shared().happenings()) {
      // "open url " is 9 characters long, so the cut leaves the URL starting at "mailto:".
      if (happening.starts_with("open url mailto:")) urls.push_back(happening.substr(9));
    }
    return urls;
  }
};

TEST_F(SettingsAboutPaneTest, ShowsTheBundleVersionAndTheUpdaterFlagAsBuilt) {
  bool autoCheck = false;
  std::vector<std::string> calls;
  SettingsWindowArguments arguments;
  // These callbacks refer to locals of the test body, which end before TearDown releases the
  // window, so nothing may call them later than that.
  arguments.updaterAutoCheck = [&autoCheck] { return autoCheck; };
  arguments.setUpdaterAutoCheck = [&calls](bool on) { calls.push_back(on ? "auto on" : "auto off"); };
  arguments.checkForUpdatesNow = [&calls] { calls.push_back("check"); };
  open(std::move(arguments));
  EXPECT_THAT(texts(pane()), ::testing::IsSupersetOf({"Quorvel", "Version 2.1 (88)", "Software Update", "Support",
                                                      "Check For Updates Automatically:"}));
  std::vector<platform::Switch*> switches;
  collect(pane(), switches);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_FALSE(switches[0]->isOn());
  autoCheck = true;  // read once, when built
  EXPECT_FALSE(switches[0]->isOn());
  // The click turns the switch from its shown off state to on, so the setter receives true
  // although autoCheck is already true.
  switches[0]->performClick();
  buttonTitled(pane(), "Check For Updates Now\u2026")->performClick();
  EXPECT_THAT(calls, ::testing::ElementsAre("auto on", "check"));

  buttonTitled(pane(), "quorvel.example")->performClick();
  EXPECT_THAT(sim::Desktop::shared().happenings(), ::testing::Contains("open url https://quorvel.example"));
}

TEST_F(SettingsAboutPaneTest, MissingVersionKeysFallBackAndUpdateCallbacksMayBeAbsent) {
  // With no build number and no version string, the pane falls back to "1" and "1.0".
  platform::Bundle::setMainForTesting(platform::Bundle(home() + "/Quorvel.app", "com.ovtek.Quorvel", std::nullopt, "quorvel"));
  open();
  EXPECT_THAT(texts(pane()), ::testing::Contains("Version 1.0 (1)"));
  std::vector<platform::Switch*> switches;
  collect(pane(), switches);
  ASSERT_EQ(switches.size(), 1u);
  // Without a callback to ask, the switch starts on.
  EXPECT_TRUE(switches[0]->isOn());
  // No expectation follows these clicks: the test is that they get through with no callbacks set.
  switches[0]->performClick();
  buttonTitled(pane(), "Check For Updates Now\u2026")->performClick();
}

TEST_F(SettingsAboutPaneTest, BothActionsCopyTheBodyFirstEvenWhenTheAnswerIsDone) {
  sim::URLHandlers::setHandler("mailto", "/System/Applications/Mail.app");
  // The two permissions differ so that swapped lines in the diagnostics would fail the test.
  driver.deny(sim::Permission::accessibility);
  driver.grant(sim::Permission::screenRecording);
  auto& controller = open();
  struct Case {
    const char* button;
    const char* message;
    const char* bodyStart;
  };
  for (const Case& c : std::vector<Case>{
           {"Report A Bug\u2026", "Your report is copied", "What happened, and what did you expect instead?\n\n\n"},
           {"Email Support\u2026", "Your message is copied", "How can I help?\n\n\n"}}) {
    platform::Pasteboard::general().clearContents();
    // The old text makes sure that a match below can only come from this click's copy.
    platform::Pasteboard::general().setString("old");
    // Answers count from zero, so 1 picks the second button. It is queued before the click because
    // the click itself brings up the alert.
    sim::Desktop::shared().queueAlertAnswer(1);  // Done
    buttonTitled(pane(), c.button)->performClick();
    const auto copied = platform::Pasteboard::general().string().value_or("");
    EXPECT_TRUE(copied.starts_with(c.bodyStart)) << copied;
    EXPECT_TRUE(copied.ends_with("Accessibility: not granted\nScreen Recording: granted")) << copied;
    EXPECT_EQ(lastAlert().messageText, c.message);
    EXPECT_THAT(lastAlert().buttons, ::testing::ElementsAre("Open in Mail", "Done"));
    EXPECT_THAT(lastAlert().buttonKeyEquivalents, ::testing::ElementsAre("\r", "\x1b"));
  }
  EXPECT_TRUE(openedMailURLs().empty());
  // The last alert belongs to the second case, hence "message" and not "report".
  EXPECT_EQ(lastAlert().informativeText,
            "Quorvel copied your message, with this Mac's details.  Paste it into an email to support@quorvel.example, or "
            "open it as a ready email in Mail.");
  const auto diagnostics = controller.currentDiagnostics();
  EXPECT_EQ(diagnostics.appVersion, "2.1");
  // Two dots mean a three-part system version, such as 14.5.0.
  EXPECT_EQ(std::ranges::count(diagnostics.osVersion, '.'), 2);
}

TEST_F(SettingsAboutPaneTest, OpenHandsTheMailToTheMailAppAndSaysSoWhenItFails) {
  sim::URLHandlers::setHandler("mailto", "/Applications/Letters.app");
  auto& controller = open();
  controller.reportBug();  // the first button answers
  ASSERT_EQ(openedMailURLs().size(), 1u);
  // Spaces become %20, while the parentheses and the comma stay as they are.
  EXPECT_TRUE(openedMailURLs()[0].starts_with(
      "mailto:support@quorvel.example?subject=Quorvel%20bug%20report%20(v2.1)&body=What%20happened,"))
      << openedMailURLs()[0];
  // A successful open adds no alert, so the last one is still the copy notice.
  EXPECT_EQ(lastAlert().messageText, "Your report is copied");
  EXPECT_EQ(lastAlert().informativeText,
            "Quorvel copied your report, with this Mac's details.  Paste it into an email to support@quorvel.example, or "
            "open it as a ready email in Letters.");

  // Set only now, so the first mail opens normally and the second one fails after its text was
  // copied.
  sim::URLHandlers::setOpensFail(true);
  controller.emailSupport();
  EXPECT_EQ(lastAlert().messageText, "The mail app did not open");
  EXPECT_EQ(lastAlert().informativeText,
            "Your message is still copied.  Paste it into an email to support@quorvel.example.");
}

TEST_F(SettingsAboutPaneTest, WithoutAMailAppOnlyDoneIsOffered) {
  auto& controller = open();
  controller.emailSupport();
  EXPECT_THAT(lastAlert().buttons, ::testing::ElementsAre("Done"));
  // As the only button, Done takes Return; beside an open button it has Escape.
  EXPECT_THAT(lastAlert().buttonKeyEquivalents, ::testing::ElementsAre("\r"));
  EXPECT_EQ(lastAlert().informativeText,
            "Quorvel copied your message, with this Mac's details.  Paste it into an email to support@quorvel.example.");
  EXPECT_TRUE(openedMailURLs().empty());
  EXPECT_TRUE(platform::Pasteboard::general().string().value_or("").starts_with("How can I help?"));
}

TEST(SupportContactTest, MailFieldsKeepSeparatorsEncodedAndTheBlockHasFiveLines) {
  EXPECT_EQ(SupportContact::mailtoURL("a&b=c+d?e#f", "x y\nz%"),
            "mailto:support@quorvel.example?subject=a%26b%3Dc%2Bd%3Fe%23f&body=x%20y%0Az%25");
  // The accented letter is two bytes in UTF-8, C3 and A9, and each is encoded separately.
  EXPECT_EQ(SupportContact::mailtoURL("caf\xC3\xA9", "ok"), "mailto:support@quorvel.example?subject=caf%C3%A9&body=ok");
  // A lone C3 starts a two-byte character that never ends, so the text is not valid UTF-8 and no
  // URL is made.
  EXPECT_EQ(SupportContact::mailtoURL("bad \xC3", "ok"), std::nullopt);
  // The last two flags are accessibility, then screen recording.
  const SupportContact::Diagnostics d{"1.4", "57", "14.5.0", "x86_64", true, false};
  // Newlines only separate the five lines; none follows the last.
  EXPECT_EQ(SupportContact::diagnosticsBlock(d),
            "--- Diagnostics (please keep this) ---\nQuorvel 1.4 (build 57)\nmacOS 14.5.0 (x86_64)\nAccessibility: "
            "granted\nScreen Recording: not granted");
  // True selects the report wording.
  EXPECT_EQ(SupportContact::copiedText(true, "Mail"),
            "Quorvel copied your report, with this Mac's details.  Paste it into an email to support@quorvel.example, or "
            "open it as a ready email in Mail.");
  EXPECT_EQ(SupportContact::websiteHost(), "quorvel.example");
}

}  // namespace
