// Every control that comes in several sizes takes the one control-size type, so a file may use
// a switch and a progress indicator together.

#include "platform/ProgressIndicator.h"
#include "platform/Switch.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using platform::ControlSize;

static_assert(std::is_same_v<decltype(platform::Switch().controlSize()), decltype(platform::ProgressIndicator().controlSize())>);

TEST(ControlSizeTest, ASwitchAndAProgressIndicatorTakeTheSameSizes) {
  platform::Switch toggle;
  platform::ProgressIndicator progress;
  for (const ControlSize size : {ControlSize::regular, ControlSize::small, ControlSize::mini}) {
    toggle.setControlSize(size);
    progress.setControlSize(toggle.controlSize());
    EXPECT_EQ(progress.controlSize(), size);
  }
  // The mini switch is the system's smaller one.
  EXPECT_LT(toggle.intrinsicContentSize().width, platform::Switch::kSize.width);
}

}  // namespace
