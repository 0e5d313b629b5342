#include "platform/Canvas.h"

#include <gtest/gtest.h>

using namespace platform;

// An oval takes its own colour, whatever was drawn before it.
TEST(CanvasOval, FillsWithItsOwnColour) {
  Canvas canvas(20, 10);
  canvas.fillRect(Rect::make(0, 0, 10, 10), Color::rgb(255, 0, 0));
  canvas.fillOval(Rect::make(10, 0, 10, 10), Color::rgb(0, 0, 255));
  const auto image = canvas.finish();
  const Pixel oval = image->pixel(15, 5);
  EXPECT_EQ(oval, (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image->pixel(5, 5), (Pixel{0, 0, 255, 255}));
}
