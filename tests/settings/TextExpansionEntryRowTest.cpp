#include "platform/Button.h"
#include "platform/StackView.h"
#include "platform/TextField.h"
#include "settings/SettingsDetailController.h"
#include "tests/settings/SettingsPaneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TextExpansionEntryRowTest : public settingstest::SettingsPaneFixture {};

// The entry row of the Text Expansion card: the "Shortcut" well 120 pt wide, the "Expands To…"
// well 280 pt, then "Add", 8 pt apart, in a card row of the 560 pt pane less 22 pt margins and
// the card's 22 pt insets at each side (472 pt). With the row's 8 pt spacing before its spacer
// the three need more than the row has, and the button gives the room back, not the wells.
TEST_F(TextExpansionEntryRowTest, TheWellsKeepTheirWidthsAndTheButtonFitsInTheRow) {
  SettingsDetailController& detail = openPane(PreferencesTab::clipboard);
  platform::TextField* keyword = detail.expansionKeywordField();
  platform::TextField* text = detail.expansionTextField();
  ASSERT_TRUE(keyword && text);
  auto* entry = dynamic_cast<platform::StackView*>(keyword->superview());
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->arrangedSubviews().size(), 3u);
  auto* add = dynamic_cast<platform::Button*>(entry->arrangedSubviews()[2]);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->title(), "Add");
  const platform::View* row = entry->superview();
  ASSERT_NE(row, nullptr);

  constexpr double kRowWidth = 560 - 2 * 22 - 2 * 22;
  EXPECT_DOUBLE_EQ(row->frame().width(), kRowWidth);
  EXPECT_DOUBLE_EQ(keyword->frame().width(), 120);
  EXPECT_DOUBLE_EQ(text->frame().width(), 280);
  EXPECT_DOUBLE_EQ(keyword->frame().minX(), 0);
  EXPECT_DOUBLE_EQ(text->frame().minX(), keyword->frame().maxX() + 8);
  EXPECT_DOUBLE_EQ(add->frame().minX(), text->frame().maxX() + 8);
  // Whatever "Add" needs beyond 472 − (120 + 8 + 280 + 8) − 8 it gives back; the row ends in the card.
  const double room = kRowWidth - (120 + 8 + 280 + 8) - 8;
  EXPECT_DOUBLE_EQ(add->frame().width(), std::min(add->intrinsicContentSize().width, room));
  EXPECT_LE(entry->frame().minX() + add->frame().maxX(), kRowWidth);
}

}  // namespace
