#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class OwnItemWideningTest : public testsupport::WorldTest {
 protected:
  std::optional<sim::PlacedItem> placed(std::uint64_t id) {
    for (const auto& item : driver.desktop().bar().layoutFor(driver.desktop(), 0)->items) {
      if (item.id == id) return item;
    }
    return std::nullopt;
  }
};

// Below 27 a separator widened past the bar's width pushes the items left of it off the
// bar's left end, and narrowing it brings them back.
TEST_F(OwnItemWideningTest, AWideSeparatorPushesTheItemsLeftOfItOffTheLeftEnd) {
  auto separator = StatusBar::system().statusItem(StatusItem::kVariableLength);
  separator->button()->setTitle("│");
  const pid_t busy = driver.launchApp("Busy", 3);  // new items come left of the separator
  for (const auto id : driver.itemsOf(busy)) ASSERT_EQ(placed(id)->spot, sim::ItemSpot::bar);

  separator->setLength(3000);
  for (const auto id : driver.itemsOf(busy)) {
    EXPECT_EQ(placed(id)->spot, sim::ItemSpot::offLeft);
    EXPECT_LT(placed(id)->frame.maxX(), 0);
  }
  EXPECT_EQ(placed(separator->barId())->frame.width(), 3000);

  separator->setLength(StatusItem::kVariableLength);
  for (const auto id : driver.itemsOf(busy)) EXPECT_EQ(placed(id)->spot, sim::ItemSpot::bar);
}

}  // namespace
