#include <gtest/gtest.h>

#include "platform/PopUpButton.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"

namespace {

TEST(TextFieldEditingTest, InsertingReplacesTheSelectionAndLeavesTheCaretAfterIt) {
  auto field = platform::TextField::field("one two");
  int changes = 0;
  field->setOnTextChange([&] { ++changes; });
  field->setSelection({4, 3});
  EXPECT_EQ(field->insertText("2"), 4u);
  EXPECT_EQ(field->stringValue(), "one 2");
  EXPECT_EQ(field->selection(), (platform::TextField::Selection{5, 0}));
  EXPECT_EQ(changes, 1);
  // Out-of-range selections are clamped to the text.
  field->setSelection({40, 9});
  EXPECT_EQ(field->selection(), (platform::TextField::Selection{5, 0}));
  field->setStringValue("ab");
  EXPECT_EQ(field->insertText("c"), 2u);  // no selection: appended
  EXPECT_EQ(field->stringValue(), "abc");
}

TEST(TextFieldEditingTest, MiddleTruncationKeepsBothEnds) {
  const platform::Font font{11, platform::FontWeight::regular};
  const std::string path = "~/Documents/Projects/Quarterly/Reports";
  EXPECT_EQ(platform::TextLayout::truncateMiddle(path, font, 1000), path);
  const std::string cut = platform::TextLayout::truncateMiddle(path, font, platform::TextLayout::width(path, font) / 2);
  EXPECT_TRUE(cut.starts_with("~/Doc")) << cut;
  EXPECT_TRUE(cut.ends_with("orts")) << cut;
  EXPECT_NE(cut.find("…"), std::string::npos);
  EXPECT_LE(platform::TextLayout::width(cut, font), platform::TextLayout::width(path, font) / 2);
}

TEST(TextFieldEditingTest, APullDownKeepsItsFirstItemAsTitleAndPicksTheOthers) {
  platform::PopUpButton menu({"Add A Fill-In", "Today's Date", "Current Time"});
  menu.setPullsDown(true);
  int picked = -1;
  menu.setAction([&] { picked = menu.indexOfSelectedItem(); });
  menu.pick(2);
  EXPECT_EQ(picked, 2);
  EXPECT_TRUE(menu.pullsDown());
}

}  // namespace
