#include "search/QuickSearchPanelController.h"

#include "platform/Event.h"
#include "platform/SearchField.h"
#include "platform/TableView.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QuickSearchPasteTest : public testsupport::WorldTest {
 protected:
  std::vector<std::string> shownTitles() {
    std::vector<std::string> titles;
    for (const int row : panel.itemRowIndices) {
      if (const QuickSearchItem* item = panel.item(row)) titles.push_back(item->title);
    }
    return titles;
  }
  QuickSearchPanelController panel;
};

// Pasting into the search field searches for what it now holds, as typing does.
TEST_F(QuickSearchPasteTest, APasteAfterTypingSearchesForTheWholeText) {
  driver.addDisplay({0, 0, 1440, 900}, 2);
  driver.activateApp(driver.launchApp("com.example.editor", "Editor"));
  SearchSource apps;
  apps.spec = SearchSectionSpec{"apps", "Applications", 0, 20, SectionRanking::fuzzyTitle, false};
  apps.items = [](const std::string&) {
    std::vector<QuickSearchItem> items;
    for (const char* title : {"abcd", "abcx"}) {
      QuickSearchItem item;
      item.title = title;
      items.push_back(std::move(item));
    }
    return items;
  };
  panel.sourcesProvider = [&] { return std::vector<SearchSource>{apps}; };
  panel.open(nullptr);
  driver.runUntilIdle();

  driver.typeText("abc");
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"abcd", "abcx"}));
  driver.anotherApplicationCopiesText("d");
  driver.pressKey(platform::KeyCode::v, platform::ModifierFlag::command);
  EXPECT_EQ(panel.searchField().stringValue(), "abcd");
  EXPECT_EQ(shownTitles(), std::vector<std::string>{"abcd"});
  EXPECT_TRUE(panel.shown);
}

}  // namespace
