// The system's adaptable colours have a value of their own in the dark appearance, resolved in the
// appearance a view draws in; the accent colour can change while the program runs, and the
// system then posts the system-colours notice.

#include "platform/Appearance.h"
#include "platform/ColorWell.h"
#include "platform/Image.h"
#include "platform/NotificationCenter.h"
#include "platform/Switch.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

class SystemColoursTest : public testsupport::WorldTest {};

// The values the system documents for its adaptable colours, light and dark.
TEST_F(SystemColoursTest, EachAdaptableSystemColourHasTheSystemsLightAndDarkValue) {
  struct Case {
    NamedColor name;
    Color light;
    Color dark;
  };
  const Case cases[] = {
      {NamedColor::systemRed, Color::rgb(255, 59, 48), Color::rgb(255, 69, 58)},
      {NamedColor::systemOrange, Color::rgb(255, 149, 0), Color::rgb(255, 159, 10)},
      {NamedColor::systemYellow, Color::rgb(255, 204, 0), Color::rgb(255, 214, 10)},
      {NamedColor::systemGreen, Color::rgb(40, 205, 65), Color::rgb(50, 215, 75)},
      {NamedColor::systemTeal, Color::rgb(89, 173, 196), Color::rgb(106, 196, 220)},
      {NamedColor::systemCyan, Color::rgb(85, 190, 240), Color::rgb(90, 200, 245)},
      {NamedColor::systemBlue, Color::rgb(0, 122, 255), Color::rgb(10, 132, 255)},
      {NamedColor::systemIndigo, Color::rgb(88, 86, 214), Color::rgb(94, 92, 230)},
      {NamedColor::systemPurple, Color::rgb(175, 82, 222), Color::rgb(191, 90, 242)},
      {NamedColor::systemPink, Color::rgb(255, 45, 85), Color::rgb(255, 55, 95)},
      {NamedColor::systemBrown, Color::rgb(162, 132, 94), Color::rgb(172, 142, 104)},
      {NamedColor::systemGray, Color::rgb(142, 142, 147), Color::rgb(152, 152, 157)},
  };
  for (const Case& c : cases) {
    for (const AppearanceName light : {AppearanceName::aqua, AppearanceName::vibrantLight}) {
      EXPECT_EQ(DynamicColor(c.name).resolve(light), c.light) << static_cast<int>(c.name);
    }
    for (const AppearanceName dark : {AppearanceName::darkAqua, AppearanceName::vibrantDark}) {
      EXPECT_EQ(DynamicColor(c.name).resolve(dark), c.dark) << static_cast<int>(c.name);
    }
  }
  // A view resolves the red in the appearance it draws in: the system's, or its own.
  View view(Rect::make(0, 0, 10, 10));
  driver.setDarkMode(true);
  EXPECT_EQ(DynamicColor(NamedColor::systemRed).resolve(view.effectiveAppearance()), Color::rgb(255, 69, 58));
  view.setAppearance(AppearanceName::aqua);
  EXPECT_EQ(DynamicColor(NamedColor::systemRed).resolve(view.effectiveAppearance()), Color::rgb(255, 59, 48));
}

TEST_F(SystemColoursTest, PickingAnotherAccentPostsTheNoticeAndAShownControlDrawsTheNewAccent) {
  Window window(Rect::make(100, 100, 120, 60), WindowStyle::titled);
  auto& control = window.contentView()->addSubview(std::make_unique<Switch>());
  control.setFrame(Rect::make(10, 10, Switch::kSize.width, Switch::kSize.height));
  control.setState(ControlState::on);
  window.makeKeyAndOrderFront();
  int notices = 0;
  const auto token = NotificationCenter::shared().addObserver(Appearance::kSystemColorsDidChangeNotification,
                                                              [&](const Notification&) { ++notices; });
  // The on track's colour, read in the middle of its left half, where the knob is not.
  const auto track = [&] {
    const ImageRef picture = control.renderToImage(1);
    return picture->pixel(picture->width() / 4, picture->height() / 2);
  };
  const Pixel blueTrack = track();
  EXPECT_GT(blueTrack.b, blueTrack.r + 100);

  const Color purple = Color::rgb(175, 82, 222);
  driver.setAccentColor(purple);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(Appearance::accentColor(), purple);
  EXPECT_EQ(Appearance::resolve(NamedColor::controlAccent, AppearanceName::aqua), purple);
  const Pixel purpleTrack = track();
  EXPECT_NEAR(purpleTrack.r, 175, 3);
  EXPECT_NEAR(purpleTrack.g, 82, 3);
  EXPECT_NEAR(purpleTrack.b, 222, 3);
  // Picking the accent it already has changes nothing and posts nothing.
  driver.setAccentColor(purple);
  EXPECT_EQ(notices, 1);
  NotificationCenter::shared().removeObserver(token);
}

// A well showing a named colour shows it as the appearance and the accent have it now.
TEST_F(SystemColoursTest, AColourWellShowsANamedColourInTheAppearanceAndAccentOfTheMoment) {
  ColorWell well;
  well.setFrame(Rect::make(0, 0, 44, 24));
  const auto swatch = [&] {
    const ImageRef picture = well.renderToImage(1);
    return picture->pixel(22, 12);
  };
  well.setColor(DynamicColor(NamedColor::systemRed));
  EXPECT_EQ(well.color(), Color::rgb(255, 59, 48));
  EXPECT_EQ(swatch(), (Pixel{48, 59, 255, 255}));
  driver.setDarkMode(true);
  EXPECT_EQ(well.color(), Color::rgb(255, 69, 58));
  EXPECT_EQ(swatch(), (Pixel{58, 69, 255, 255}));

  well.setColor(DynamicColor(NamedColor::controlAccent));
  driver.setAccentColor(Color::rgb(40, 205, 65));
  EXPECT_EQ(well.color(), Color::rgb(40, 205, 65));
  EXPECT_EQ(swatch(), (Pixel{65, 205, 40, 255}));
}

}  // namespace
