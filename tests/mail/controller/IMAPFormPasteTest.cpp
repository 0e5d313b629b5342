#include "mail/controller/GmailController.h"

#include "platform/Alert.h"
#include "platform/Event.h"
#include "platform/SecureTextField.h"
#include "platform/sim/Desktop.h"
#include "tests/mail/support/MailSendFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace mail;
using namespace mailtest;

namespace {

class IMAPFormPasteTest : public MailSendTest {};

// An app password is shown in groups; pasted with Command-V into the form's password field it
// reaches the sign-in without its blanks.
TEST_F(IMAPFormPasteTest, AnAppPasswordPastedWithBlanksSignsInWithoutThem) {
  auto& mail = start({});
  std::vector<std::pair<std::string, std::string>> made;
  auto provider = std::make_shared<ScriptedSendProvider>();
  controller->makeSignInProvider = [&](MailProviderKind, const std::string& address, const std::string& password) {
    made.emplace_back(address, password);
    provider->signInResult = {address, address};
    return std::static_pointer_cast<MailProvider>(provider);
  };
  driver.anotherApplicationCopiesText("abcd efgh ijkl mnop");
  bool pasted = false;
  sim::Desktop::shared().queueAlertAnswer(0, [&](const platform::Alert& alert) {
    for (const auto& view : alert.accessoryView->subviews()) {
      if (auto* secure = dynamic_cast<platform::SecureTextField*>(view.get())) {
        // The form's window has no place on the simulated screen: the key goes to the field.
        platform::Event paste;
        paste.type = platform::EventType::keyDown;
        paste.keyCode = platform::KeyCode::v;
        paste.characters = "v";
        paste.charactersIgnoringModifiers = "v";
        paste.modifierFlags = platform::ModifierFlag::command;
        pasted = secure->keyDown(paste);
      } else if (auto* field = dynamic_cast<platform::TextField*>(view.get())) {
        field->setStringValue("bob@icloud.com");
      }
    }
  });
  mail.beginAddIMAPAccount(MailProviderKind::icloud);
  EXPECT_TRUE(pasted);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::pair<std::string, std::string>{"bob@icloud.com", "abcdefghijklmnop"}));
}

}  // namespace
