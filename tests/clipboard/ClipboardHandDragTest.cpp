#include "tests/clipboard/ClipboardPanelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace clipboardtest {
namespace {

using ::testing::Contains;
using ::testing::Pair;

class ClipboardHandDragTest : public ClipboardPanelFixture {};

// The user presses on an entry, moves with the button held and lets go over another
// application's window: that application takes the entry. A press that hardly moves is a
// click, and a release back over the panel drops nothing.
TEST_F(ClipboardHandDragTest, AnEntryDraggedByHandLandsInTheApplicationUnderTheRelease) {
  record({"older", "dragged"});
  openFromHotKey();
  ASSERT_NE(driver.addAppWindow(front, {100, 300, 300, 300}), 0u);
  const platform::Point from = rowPoint(0);

  driver.postMouseDown(from);
  driver.postMouseMove({from.x + 1, from.y + 1});  // within the threshold: not yet a drag
  driver.postMouseMove({200, 380});
  driver.postMouseMove({200, 450});
  driver.postMouseUp({200, 450});
  ASSERT_EQ(driver.drops().size(), 1u);
  EXPECT_EQ(driver.drops()[0].targetPid, front);
  EXPECT_THAT(driver.drops()[0].data, Contains(Pair("public.utf8-plain-text", "dragged")));

  driver.postMouseDown(rowPoint(0));
  driver.postMouseMove({rowPoint(0).x + 20, rowPoint(0).y});
  driver.postMouseUp(rowPoint(0));
  EXPECT_EQ(driver.drops().size(), 1u);
}

}  // namespace
}  // namespace clipboardtest
