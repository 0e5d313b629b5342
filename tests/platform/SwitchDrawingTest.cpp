#include "platform/Image.h"
#include "platform/Switch.h"
#include "platform/View.h"
#include "tests/support/TestWorld.h"

#include <memory>

using namespace platform;

namespace {

class SwitchDrawingTest : public testsupport::WorldTest {};

// The switch drawn at 2 pixels a point on a white card, as the settings show it.
ImageRef switchOnWhiteCard(bool on) {
  View card(Rect::make(0, 0, Switch::kSize.width, Switch::kSize.height));
  card.setWantsLayer(true);
  card.layer().backgroundColor = DynamicColor(Color::white());
  auto& control = card.addSubview(std::make_unique<Switch>());
  control.setState(on ? ControlState::on : ControlState::off);
  return card.renderToImage(2);
}

int switchBrightness(const Pixel& pixel) { return (pixel.r + pixel.g + pixel.b) / 3; }

TEST_F(SwitchDrawingTest, AnOffSwitchShowsAGreyTrackAroundAWhiteKnobOnAWhiteCard) {
  const ImageRef off = switchOnWhiteCard(false);
  ASSERT_TRUE(off);
  const int middleRow = off->height() / 2;
  // The off knob sits at the left; the track's empty right half shows the groove.
  const Pixel track = off->pixel(off->width() * 3 / 4, middleRow);
  const Pixel knob = off->pixel(off->width() / 4, middleRow);
  EXPECT_LT(switchBrightness(track), 225) << "the off track stands out from the white card";
  EXPECT_GT(switchBrightness(track), 150) << "grey, not dark";
  EXPECT_GE(switchBrightness(knob), 250);
  // The corner outside the pill is the white card.
  EXPECT_GE(switchBrightness(off->pixel(0, 0)), 250);
  const ImageRef on = switchOnWhiteCard(true);
  const Pixel onTrack = on->pixel(on->width() / 4, middleRow);
  EXPECT_GT(onTrack.b, onTrack.r + 60) << "on shows the accent colour";
}

}  // namespace
