#include "notes/NotePick.h"
#include "platform/PopUpButton.h"
#include "tests/settings/SettingsPaneFixture.h"

#include <gtest/gtest.h>

namespace {

class NotesPanePopUpTest : public settingstest::SettingsPaneFixture {};

// The notes arrive after the pane was laid out and widen the pinned-note pop-up: it is placed
// again inside its row, against the row's right edge, as wide as its widest title, not cut.
TEST_F(NotesPanePopUpTest, NotesThatArriveLaterWidenThePopUpInsideItsRow) {
  std::function<void(std::vector<NotePick>)> answer;
  SettingsWindowArguments arguments;
  arguments.notesProvider = [&](std::function<void(std::vector<NotePick>)> completion) { answer = std::move(completion); };
  SettingsDetailController& detail = openPane(PreferencesTab::notes, std::move(arguments));
  platform::PopUpButton* pin = detail.notesPinPopup();
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(pin->superview(), nullptr);
  const platform::View& row = *pin->superview();
  const auto withinRow = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(pin->frame().width(), pin->intrinsicContentSize().width);
    EXPECT_GE(pin->frame().minX(), 0);
    EXPECT_EQ(pin->frame().maxX(), row.bounds().width());
  };
  withinRow("before the notes came");
  const double before = pin->frame().width();

  ASSERT_TRUE(answer);
  answer({{"n1", "Quarterly planning notes for the whole team"}, {"n2", "Groceries"}});
  EXPECT_GT(pin->frame().width(), before);
  withinRow("after the notes came");
}

}  // namespace
