#include "launchers/AppFolderStore.h"
#include "launchers/FolderManagerViewController.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/TableView.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/sim/SimAlertWindow.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The folder pane's prompts answered by a person at the keyboard, with no answer set in advance.
class FolderAlertsByKeysTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    sim::ModalAnswers::resetForTesting();
    store = std::make_unique<AppFolderStore>(platform::Paths::join(platform::Paths::dataFolder(), "app_folders.json"));
    pane = std::make_unique<FolderManagerViewController>(*store);
    pane->loadViewIfNeeded();
    pane->applyEnabled();
  }
  void TearDown() override {
    pane.reset();
    WorldTest::TearDown();
  }
  // The keys the person presses once the alert is up, with the alert's title seen then.
  void whenAlertShown(std::function<void()> keys) {
    platform::MainQueue::async([this, keys = std::move(keys)] {
      for (platform::Window* window : platform::Window::all()) {
        auto* alert = dynamic_cast<sim::AlertWindow*>(window);
        if (alert && alert->isVisible() && alert->isWaiting()) titles.push_back(alert->alert().messageText);
      }
      keys();
    });
  }
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& folder : store->folders()) names.push_back(folder.name);
    return names;
  }

  std::unique_ptr<AppFolderStore> store;
  std::unique_ptr<FolderManagerViewController> pane;
  std::vector<std::string> titles;
};

TEST_F(FolderAlertsByKeysTest, NewFolderTakesTheTypedNameAndDeleteWaitsForTheConfirmation) {
  whenAlertShown([this] {
    driver.typeText("Dev Tools");
    driver.pressKey(platform::KeyCode::returnKey);
  });
  pane->addButton().performClick();
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Dev Tools"}));

  // Delete asks first: Escape keeps the folder, Return deletes it.
  pane->folderTable().selectRow(0);
  whenAlertShown([this] { driver.pressKey(platform::KeyCode::escape); });
  pane->deleteButton().performClick();
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"Dev Tools"}));
  pane->folderTable().selectRow(0);
  whenAlertShown([this] { driver.pressKey(platform::KeyCode::returnKey); });
  pane->deleteButton().performClick();
  EXPECT_TRUE(folderNames().empty());
  EXPECT_EQ(titles, (std::vector<std::string>{"New Folder", "Delete the folder \u201CDev Tools\u201D?",
                                              "Delete the folder \u201CDev Tools\u201D?"}));
}

}  // namespace
