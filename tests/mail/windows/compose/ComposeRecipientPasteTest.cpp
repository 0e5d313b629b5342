/*
 * Pastes addresses into To and Cc through the simulated keyboard and clipboard, then checks the
 * draft that reaches the send callback. The window is made key, the app activated and To focused
 * before the first key press, since the driver's keys go through the desktop and not directly to a
 * field.
 */
#include "mail/windows/compose/ComposeWindowController.h"

#include "platform/Event.h"
#include "platform/ProcessInfo.h"
#include "platform/TokenField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace mail;

namespace {

class ComposeRecipientPasteTest : public testsupport::WorldTest {};

// An address copied elsewhere and pasted into To with Command-V is a recipient of what is sent.
TEST_F(ComposeRecipientPasteTest, AnAddressPastedIntoToIsSentTo) {
  // Filled by the send callback, which ignores its SendAnswer; the test ends with that send
  // unanswered.
  std::vector<ComposeDraft> sent;
  auto compose = std::make_shared<ComposeWindowController>(
      ComposeDraft{}, std::vector<ComposeAccount>{}, std::vector<std::string>{"bob@example.com"},
      [&](const ComposeDraft& draft, ComposeWindowController::SendAnswer) { sent.push_back(draft); });
  compose->window()->makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  compose->focusInitialField();
  ASSERT_EQ(compose->window()->firstResponder(), compose->toField);

  driver.anotherApplicationCopiesText("bob@example.com");
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
  EXPECT_EQ(compose->toField->stringValue(), "bob@example.com");
  // The paste alone leaves plain text in the field; leaving it with Tab is what turns the text
  // into a token.
  driver.pressKey(platform::KeyCode::tab);
  EXPECT_EQ(compose->toField->tokens(), std::vector<std::string>{"bob@example.com"});

  // Two addresses at once become two recipients.
  driver.anotherApplicationCopiesText("ann@example.com, cy@example.com");
  compose->window()->makeFirstResponder(compose->ccField);
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
  // Command-Return sends while Cc is still being edited, so the pasted pair has to be finished as
  // recipients by the send itself, with no Tab first.
  driver.pressKey(platform::KeyCode::returnKey, platform::ModifierFlag::command);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, "bob@example.com");
  EXPECT_EQ(sent[0].cc, "ann@example.com, cy@example.com");
}

}  // namespace
