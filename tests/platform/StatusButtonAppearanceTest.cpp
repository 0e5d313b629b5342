#include "platform/StatusButton.h"

#include "platform/StatusItem.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <vector>

using namespace platform;

namespace {

class StatusButtonAppearanceTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    item = StatusBar::system().statusItem(StatusItem::kVariableLength);
  }
  void TearDown() override {
    item.reset();
    WorldTest::TearDown();
  }
  StatusButton& button() { return *item->button(); }

  std::unique_ptr<StatusItem> item;
};

TEST_F(StatusButtonAppearanceTest, ReportsOnlyNewValuesUntilRemoved) {
  std::vector<AppearanceName> heard;
  const int token = button().observeEffectiveAppearance([&](AppearanceName name) { heard.push_back(name); });

  driver.setDarkMode(false);  // no change at all
  Appearance::noteSystemAppearanceChange();  // a change notice without a new value
  EXPECT_TRUE(heard.empty());

  driver.setDarkMode(true);
  Appearance::noteSystemAppearanceChange();  // the same value again
  driver.setDarkMode(false);
  EXPECT_EQ(heard, (std::vector<AppearanceName>{AppearanceName::darkAqua, AppearanceName::aqua}));

  button().removeAppearanceObserver(token);
  button().removeAppearanceObserver(token + 100);  // unknown: ignored
  driver.setDarkMode(true);
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(StatusButtonAppearanceTest, EachObserverHearsAndMayRemoveItselfWhileHearing) {
  std::vector<int> heard;
  int first = 0;
  first = button().observeEffectiveAppearance([&](AppearanceName) {
    heard.push_back(1);
    button().removeAppearanceObserver(first);
  });
  button().observeEffectiveAppearance([&](AppearanceName) { heard.push_back(2); });
  driver.setDarkMode(true);
  driver.setDarkMode(false);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 2}));
}

TEST_F(StatusButtonAppearanceTest, AnObserverAddedAfterAChangeStartsFromTheValueThen) {
  driver.setDarkMode(true);
  std::vector<AppearanceName> heard;
  button().observeEffectiveAppearance([&](AppearanceName name) { heard.push_back(name); });
  Appearance::noteSystemAppearanceChange();
  EXPECT_TRUE(heard.empty());
  driver.setDarkMode(false);
  EXPECT_EQ(heard, std::vector<AppearanceName>{AppearanceName::aqua});
}

}  // namespace
