// Command-W on the settings window over the mail reader: the reader takes the keyboard, as the
// system passes it to the program's next window, so its buttons show in colour and Escape
// reaches it.

#include "mail/windows/reader/GmailReadView.h"
#include "platform/Event.h"
#include "platform/ProcessInfo.h"
#include "settings/SettingsWindowController.h"
#include "tests/launch/AppDelegateFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::AppDelegateTest;

mail::GmailFullMessage plainMessage() {
  mail::GmailFullMessage message;
  message.envelope.accountId = "imap:ann@example.com";
  message.envelope.accountEmail = "ann@example.com";
  message.envelope.id = "m1";
  message.envelope.from = "Bob";
  message.envelope.subject = "Lunch";
  message.envelope.date = 800000000;
  message.fromFull = "Bob <bob@example.com>";
  message.toLine = "ann@example.com";
  message.bodyText = "See you at noon.";
  return message;
}

TEST_F(AppDelegateTest, CommandWOnTheSettingsOverTheReaderHandsTheKeyboardToTheReader) {
  AppDelegate& app = make();
  app.installEditMenu();
  auto reader = std::make_shared<mail::GmailReadView>(plainMessage(), mail::GmailReadView::Callbacks{}, true, true);
  bool readerClosed = false;
  reader->setOnClose([&] { readerClosed = true; });
  reader->window()->makeKeyAndOrderFront();
  driver.advance(0.01);
  app.openSettings(PreferencesTab::general);
  auto settingsWindow = app.settingsWindow().lock();
  ASSERT_NE(settingsWindow, nullptr);
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  ASSERT_TRUE(settingsWindow->window()->isKeyWindow());
  EXPECT_FALSE(reader->window()->drawsTitleBarActive());

  driver.postKey(13, "w", platform::ModifierFlag::command);
  EXPECT_FALSE(settingsWindow->window()->isVisible());
  EXPECT_TRUE(reader->window()->isKeyWindow());
  EXPECT_TRUE(reader->window()->drawsTitleBarActive());

  driver.pressKey(platform::KeyCode::escape);
  driver.runUntilIdle();
  EXPECT_TRUE(readerClosed) << "Escape reached the reader's Close";
  EXPECT_FALSE(reader->window()->isVisible());
}

}  // namespace
