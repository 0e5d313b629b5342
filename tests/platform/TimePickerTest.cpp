#include "platform/Calendar.h"
#include "platform/DatePicker.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

class TimePickerTest : public testsupport::WorldTest {};

TEST_F(TimePickerTest, StepsHoursAndMinutesWrappingWithinTheirRangeOnTheSameDay) {
  const platform::Calendar calendar = platform::Calendar::current();
  const platform::Date midnight = *calendar.startOfDay(platform::dateFromUnixTime(1'780'000'000));
  platform::DatePicker picker;
  picker.setElements(platform::DatePicker::Elements::hourMinute);
  int actions = 0;
  picker.setAction([&] { ++actions; });
  struct Case {
    int startMinutes;
    platform::DatePicker::TimeElement element;
    int steps;
    int expectedMinutes;
  };
  const std::vector<Case> cases = {
      {7 * 60 + 30, platform::DatePicker::TimeElement::minute, 1, 7 * 60 + 31},
      {7 * 60 + 59, platform::DatePicker::TimeElement::minute, 1, 7 * 60},   // the hour stays
      {23 * 60 + 15, platform::DatePicker::TimeElement::hour, 1, 15},         // the day stays
      {0, platform::DatePicker::TimeElement::hour, -1, 23 * 60},
      {0, platform::DatePicker::TimeElement::minute, -1, 59},
  };
  for (const Case& c : cases) {
    picker.setDateValue(midnight + c.startMinutes * 60.0);
    picker.selectTimeElement(c.element);
    for (int i = 0; i < std::abs(c.steps); ++i) c.steps > 0 ? picker.stepUp() : picker.stepDown();
    EXPECT_EQ(picker.dateValue(), midnight + c.expectedMinutes * 60.0) << c.startMinutes;
  }
  EXPECT_EQ(actions, 5);
  picker.setDateValue(midnight + (7 * 60 + 30) * 60.0);
  EXPECT_NE(picker.text().find("30"), std::string::npos);
  EXPECT_EQ(picker.text().find("/"), std::string::npos);
}

}  // namespace
