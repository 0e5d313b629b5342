#include "platform/Calendar.h"
#include "platform/DateElements.h"
#include "platform/DateFormat.h"
#include "platform/DatePicker.h"
#include "platform/Event.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <map>
#include <memory>
#include <string>

using namespace platform;

namespace {

// A field above a date picker in a window; the picker starts on 31 Jan 2026 at 12:00 UTC.
class DatePickerTypingTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    window = std::make_unique<Window>(Rect::make(100, 100, 300, 90), WindowStyle::titled);
    auto field = TextField::field("name");
    field->setFrame(Rect::make(10, 50, 160, 22));
    window->contentView()->addSubview(std::move(field));
    auto made = std::make_unique<DatePicker>();
    made->setFrame(Rect::make(10, 10, 120, DatePicker::kHeight));
    picker = &window->contentView()->addSubview(std::move(made));
    picker->setDateValue(start);
    picker->setAction([this] { ++actions; });
  }

  static std::string shown(Date date) {
    return DateFormat::format(date, "yyyy-MM-dd HH:mm", Calendar::current().timeZoneIdentifier());
  }

  void key(std::uint16_t keyCode, std::string characters = "") {
    Event event;
    event.type = EventType::keyDown;
    event.keyCode = keyCode;
    event.characters = std::move(characters);
    window->sendEvent(event);
  }

  void type(const std::string& text) {
    for (const char c : text) key(0, std::string(1, c));
  }

  // Types each element's digits in the order the user's short date shows the elements.
  void typeDate(const std::map<Calendar::Unit, std::string>& digits) {
    for (const Calendar::Unit unit : DateElements::shortDateOrder()) type(digits.at(unit));
  }

  const Date start = dateFromUnixTime(1'769'860'800);
  std::unique_ptr<Window> window;
  DatePicker* picker = nullptr;
  int actions = 0;
};

TEST_F(DatePickerTypingTest, TabbedIntoItTakesADateTypedInTheOrderItShowsAndKeepsTheTimeOfDay) {
  const std::string time = shown(start).substr(10);
  key(KeyCode::tab);
  key(KeyCode::tab);
  ASSERT_EQ(window->firstResponder(), picker);
  // A month of "3" and a day of "4" cannot take a second digit: each moves on at once.
  typeDate({{Calendar::Unit::month, "3"}, {Calendar::Unit::day, "4"}, {Calendar::Unit::year, "2027"}});
  EXPECT_EQ(shown(picker->dateValue()), "2027-03-04" + time);
  picker->selectElement(DateElements::shortDateOrder().front());
  typeDate({{Calendar::Unit::month, "11"}, {Calendar::Unit::day, "09"}, {Calendar::Unit::year, "2030"}});
  EXPECT_EQ(shown(picker->dateValue()), "2030-11-09" + time);
  EXPECT_GT(actions, 0);
  // The shown numbers stand in the order typed: month 11, day 9, year 30.
  const std::string text = picker->text();
  std::map<Calendar::Unit, std::size_t> where = {{Calendar::Unit::month, text.find("11")},
                                                 {Calendar::Unit::day, text.find('9')},
                                                 {Calendar::Unit::year, text.find("30")}};
  const auto order = DateElements::shortDateOrder();
  EXPECT_LT(where[order[0]], where[order[1]]) << text;
  EXPECT_LT(where[order[1]], where[order[2]]) << text;
}

// The user changes the locale while the program runs: the system's notice reaches the picker,
// which shows the new short date and takes typed digits in its order (US month/day/year,
// German day.month.year).
TEST_F(DatePickerTypingTest, ALocaleChangedWhileTheProgramRunsReordersTheElements) {
  const std::string time = shown(start).substr(10);
  window->makeFirstResponder(picker);
  EXPECT_EQ(picker->selectedElement(), Calendar::Unit::month);
  EXPECT_EQ(picker->text(), "1/31/26");
  (void)picker->renderToImage(1);
  ASSERT_FALSE(picker->needsDisplay());
  driver.setUserLocale("de_DE");
  EXPECT_TRUE(picker->needsDisplay());
  EXPECT_EQ(picker->text(), "31.01.26");
  key(KeyCode::tab);
  key(KeyCode::tab);
  ASSERT_EQ(window->firstResponder(), picker);
  EXPECT_EQ(picker->selectedElement(), Calendar::Unit::day);
  type("4");
  type("3");
  type("2027");
  EXPECT_EQ(shown(picker->dateValue()), "2027-03-04" + time);
  key(KeyCode::leftArrow);
  EXPECT_EQ(picker->selectedElement(), Calendar::Unit::month);
}

TEST_F(DatePickerTypingTest, ArrowsAndSeparatorsSelectElementsAndStepOnlyTheSelectedOne) {
  window->makeFirstResponder(picker);
  picker->selectElement(Calendar::Unit::day);
  key(KeyCode::upArrow);
  EXPECT_EQ(shown(picker->dateValue()).substr(0, 10), "2026-02-01");
  picker->selectElement(Calendar::Unit::month);
  key(KeyCode::downArrow);
  EXPECT_EQ(shown(picker->dateValue()).substr(0, 10), "2026-01-01");
  // Left and right walk the elements in the shown order and stop at the ends.
  const auto order = DateElements::shortDateOrder();
  picker->selectElement(order[0]);
  key(KeyCode::leftArrow);
  EXPECT_EQ(picker->selectedElement(), order[0]);
  key(KeyCode::rightArrow);
  EXPECT_EQ(picker->selectedElement(), order[1]);
  type("/");
  EXPECT_EQ(picker->selectedElement(), order[2]);
  key(KeyCode::rightArrow);
  EXPECT_EQ(picker->selectedElement(), order[2]);
}

TEST_F(DatePickerTypingTest, ADayPastTheMonthIsCutAShortYearIsTakenOnLeavingAndADisabledPickerTakesNoKeys) {
  window->makeFirstResponder(picker);
  picker->selectElement(Calendar::Unit::month);
  type("2");
  EXPECT_EQ(shown(picker->dateValue()).substr(0, 10), "2026-02-28");
  picker->selectElement(Calendar::Unit::year);
  type("28");
  EXPECT_EQ(shown(picker->dateValue()).substr(0, 10), "2026-02-28");  // not yet a year
  key(KeyCode::tab);
  EXPECT_NE(window->firstResponder(), picker);
  EXPECT_EQ(shown(picker->dateValue()).substr(0, 10), "2028-02-28");
  picker->setEnabled(false);
  EXPECT_FALSE(window->makeFirstResponder(picker));
  Event digit;
  digit.type = EventType::keyDown;
  digit.characters = "1";
  EXPECT_FALSE(picker->keyDown(digit));
  EXPECT_EQ(shown(picker->dateValue()).substr(0, 10), "2028-02-28");
}

}  // namespace
