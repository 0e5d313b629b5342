// Where the program's own status items stand while the active bar is on another display: from
// 27 they leave the main bar for the active one and the other items there close up; before 27,
// and on the other displays' bars, every bar shows every item.

#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/Desktop.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using platform::Rect;

class SimActiveBarOwnItemsTest : public testsupport::WorldTest {
 protected:
  std::optional<Rect> frameOn(std::size_t display, std::uint64_t id) {
    for (const auto& item : driver.desktop().bar().layoutFor(driver.desktop(), display)->items) {
      if (item.id == id && item.spot == sim::ItemSpot::bar) return item.frame;
    }
    return std::nullopt;
  }
};

TEST_F(SimActiveBarOwnItemsTest, OurItemsLeaveTheMainBarForTheActiveOneFrom27) {
  struct Case {
    int macOS;
    bool leavesMainBar;
  };
  for (const Case c : {Case{27, true}, Case{26, false}}) {
    SCOPED_TRACE(c.macOS);
    driver.setOSVersion(c.macOS);
    const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 1, "Side");
    auto own = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
    own->button()->setTitle("Ours");
    const auto weather = driver.itemsOf(driver.launchApp("Weather", 2));
    driver.runUntilIdle();
    const auto ownFrame = frameOn(0, own->barId());
    const auto weatherBefore = frameOn(0, weather.front());
    ASSERT_TRUE(ownFrame && weatherBefore && frameOn(1, own->barId()));

    driver.setActiveBarDisplay(side);
    driver.runUntilIdle();
    EXPECT_EQ(frameOn(0, own->barId()).has_value(), !c.leavesMainBar);
    EXPECT_TRUE(frameOn(1, own->barId())) << "the active bar shows it";
    const auto weatherAway = frameOn(0, weather.front());
    ASSERT_TRUE(weatherAway);
    EXPECT_EQ(weatherAway->minX() - weatherBefore->minX(), c.leavesMainBar ? ownFrame->width() : 0)
        << "the main bar's other items close up into the room ours left";

    driver.setActiveBarDisplay(std::nullopt);
    driver.runUntilIdle();
    EXPECT_EQ(frameOn(0, own->barId()), ownFrame) << "back where it stood";
    EXPECT_TRUE(frameOn(1, own->barId())) << "the other display's bar keeps showing it";
    own.reset();
    driver.removeDisplay(side);
    driver.runUntilIdle();
  }
}

}  // namespace
