#include "settings/SettingsWindowController.h"

#include "mail/auth/TokenStore.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/ProcessInfo.h"
#include "platform/SecureTextField.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSplitViewController.h"
#include "tests/settings/SettingsPaneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SettingsTokenPasteTest : public settingstest::SettingsPaneFixture {};

// A token is copied from a web page, line break and all, and pasted into its field; Connect
// keeps it in the token store as it was issued.
TEST_F(SettingsTokenPasteTest, APastedAccessTokenIsWhatConnectStores) {
  openPane(PreferencesTab::aiBar);
  platform::View& pane = paneOf(PreferencesTab::aiBar);
  std::vector<platform::TextField*> fields;
  settingstest::collect(pane, fields);
  // The editable field that follows a row's label.
  const auto fieldAfter = [&](const std::string& label) -> platform::TextField* {
    bool seen = false;
    for (auto* field : fields) {
      if (seen && field->isEditable()) return field;
      seen = seen || field->stringValue() == label;
    }
    return nullptr;
  };
  platform::TextField* name = fieldAfter("GitHub Username:");
  auto* token = dynamic_cast<platform::SecureTextField*>(fieldAfter("Fine-Grained PAT:"));
  ASSERT_NE(token, nullptr);
  ASSERT_NE(name, nullptr);
  platform::Window* window = token->window();
  ASSERT_NE(window, nullptr);
  window->makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());

  window->makeFirstResponder(name);
  driver.typeText("octo");
  const std::string issued = "github_pat_11ABCDEFG0123456789_pastedTail4321";
  driver.anotherApplicationCopiesText(issued + "\n");
  window->makeFirstResponder(token);
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
  EXPECT_EQ(token->stringValue(), issued + "\n");
  settingstest::buttonTitled(pane, "Connect")->performClick();
  driver.runUntilIdle();
  EXPECT_EQ(mail::TokenStore::get("copilot.pat", "octo"), issued);
}

}  // namespace
