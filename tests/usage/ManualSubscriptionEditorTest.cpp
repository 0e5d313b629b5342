#include "usage/ManualSubscriptionEditor.h"

#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/DatePicker.h"
#include "platform/MainQueue.h"
#include "platform/PopUpButton.h"
#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>

using namespace usage;

namespace {

class ManualSubscriptionEditorTest : public testsupport::WorldTest {
 protected:
  static ManualSubscription stored() {
    ManualSubscription s;
    s.id = "cursor-2";
    s.providerName = "Cursor Pro";
    s.planName = "Pro";
    s.billingCycle = BillingCycle::annual;
    s.monthlyCostUSD = 20;
    s.notes = "team seat";
    return s;
  }
  // Runs the editor modally; `steps` run one after another on the main queue inside its loop.
  std::optional<ManualSubscription> run(ManualSubscriptionEditor& editor,
                                        std::vector<std::function<void(ManualSubscriptionEditor&)>> steps) {
    for (auto& step : steps) {
      platform::MainQueue::async([&editor, step = std::move(step)] { step(editor); });
    }
    return editor.runModal();
  }
  platform::Calendar calendar = platform::Calendar::current();
};

TEST_F(ManualSubscriptionEditorTest, FieldsOpenFromTheSubscriptionAndANewOneDefaultsToAMonthOut) {
  ManualSubscription s = stored();
  s.manualUsedPercent = 140;  // only in stored data
  s.resetDate = *calendar.startOfDay(platform::Clock::now() + 10 * 86400);
  ManualSubscriptionEditor editing(s, false);
  EXPECT_EQ(editing.panel().title(), "Edit Subscription");
  EXPECT_EQ(editing.confirmButton().title(), "Save");
  EXPECT_EQ(editing.nameField().stringValue(), "Cursor Pro");
  EXPECT_EQ(editing.costField().stringValue(), "20");
  EXPECT_EQ(editing.usedField().stringValue(), "140");
  EXPECT_EQ(editing.cyclePopup().titleOfSelectedItem(), "Annual");
  EXPECT_EQ(editing.hasResetCheckbox().state(), platform::ControlState::on);
  EXPECT_TRUE(editing.datePicker().isEnabled());
  EXPECT_EQ(editing.datePicker().dateValue(), *s.resetDate);
  EXPECT_EQ(editing.panel().firstResponder(), &editing.nameField());
  EXPECT_EQ(editing.remainingField().placeholderString(), "e.g. 180 / 500 requests");

  ManualSubscription fresh;
  fresh.id = "custom";
  ManualSubscriptionEditor adding(fresh, true);
  EXPECT_EQ(adding.panel().title(), "Add Subscription");
  EXPECT_EQ(adding.confirmButton().title(), "Add");
  EXPECT_EQ(adding.hasResetCheckbox().state(), platform::ControlState::off);
  EXPECT_FALSE(adding.datePicker().isEnabled());
  EXPECT_EQ(adding.datePicker().dateValue(), *calendar.addingMonths(platform::Clock::now(), 1));
  std::vector<std::string> labels;
  for (const auto* label : adding.rowLabels()) labels.push_back(label->stringValue());
  EXPECT_EQ(labels, (std::vector<std::string>{"Provider:", "Plan:", "Billing:", "Resets:", "Cost (USD):", "Used %:",
                                              "Remaining:", "Notes:"}));
}

TEST_F(ManualSubscriptionEditorTest, SaveReadsTheFieldsBackKeepingTheId) {
  struct Case {
    std::string cost, used, remaining;
    std::optional<double> wantCost;
    std::optional<std::int64_t> wantUsed;
    std::optional<std::string> wantRemaining;
  };
  for (const Case& c : {Case{"$1,200.50", "150%", "  ", 1200.5, 100, std::nullopt},
                        Case{"abc", "abc", "", std::nullopt, std::nullopt, std::nullopt},
                        Case{"20", "140", " 180 / 500 requests ", 20.0, 100, "180 / 500 requests"}}) {
    ManualSubscriptionEditor editor(stored(), false);
    const auto result = run(editor, {[&](ManualSubscriptionEditor& e) {
                                       e.costField().setStringValue(c.cost);
                                       e.usedField().setStringValue(c.used);
                                       e.remainingField().setStringValue(c.remaining);
                                       e.nameField().setStringValue("  Cursor Team \n");
                                     },
                                     [](ManualSubscriptionEditor& e) { e.confirmButton().performClick(); }});
    ASSERT_TRUE(result) << c.cost;
    EXPECT_EQ(result->id, "cursor-2");
    EXPECT_EQ(result->providerName, "Cursor Team");
    EXPECT_EQ(result->billingCycle, BillingCycle::annual);
    EXPECT_EQ(result->monthlyCostUSD, c.wantCost) << c.cost;
    EXPECT_EQ(result->manualUsedPercent, c.wantUsed) << c.used;
    EXPECT_EQ(result->manualRemaining, c.wantRemaining) << c.remaining;
    EXPECT_FALSE(result->resetDate);
    EXPECT_FALSE(editor.panel().isVisible());
    if (result->monthlyCostUSD == 1200.5) {
      ManualSubscriptionEditor again(*result, false);
      EXPECT_EQ(again.costField().stringValue(), "1200.50");
    }
  }
}

TEST_F(ManualSubscriptionEditorTest, TheResetBoxDecidesTheDateAndKeepsThePickedDayWhileOff) {
  for (const bool on : {true, false}) {
    ManualSubscriptionEditor editor(stored(), false);
    platform::Date picked = 0;
    const auto result = run(editor, {[&](ManualSubscriptionEditor& e) {
                                       e.hasResetCheckbox().performClick();
                                       EXPECT_TRUE(e.datePicker().isEnabled());
                                       e.datePicker().stepUp();
                                       picked = e.datePicker().dateValue();
                                       e.hasResetCheckbox().performClick();
                                       EXPECT_FALSE(e.datePicker().isEnabled());
                                       EXPECT_EQ(e.datePicker().dateValue(), picked);
                                       if (on) e.hasResetCheckbox().performClick();
                                     },
                                     [](ManualSubscriptionEditor& e) { e.confirmButton().performClick(); }});
    ASSERT_TRUE(result);
    if (on) {
      EXPECT_EQ(result->resetDate, calendar.startOfDay(picked));
    } else {
      EXPECT_FALSE(result->resetDate);
    }
  }
}

TEST_F(ManualSubscriptionEditorTest, ThePanelOpensCentredAcrossAndAThirdOfTheSpareHeightDown) {
  driver.addDisplay(platform::Rect::make(0, 0, 1440, 900));
  driver.addDisplay(platform::Rect::make(1440, 0, 1920, 1080));
  const platform::Rect visible = platform::Screens::all().front().visibleFrame;
  ManualSubscriptionEditor editor(stored(), false);
  platform::Rect shown;
  const auto result = run(editor, {[&](ManualSubscriptionEditor& e) {
    shown = e.panel().frame();
    e.cancelButton().performClick();
  }});
  EXPECT_FALSE(result);
  EXPECT_DOUBLE_EQ(shown.midX(), visible.midX());
  const double above = visible.maxY() - shown.maxY();
  const double below = shown.minY() - visible.minY();
  EXPECT_GT(above, 0);
  EXPECT_DOUBLE_EQ(below, 2 * above);  // somewhat above the middle, not on it
}

TEST_F(ManualSubscriptionEditorTest, ABlankNameKeepsThePanelOpenByClickOrReturnAndEscapeReturnsNothing) {
  ManualSubscriptionEditor editor(stored(), false);
  driver.activateApp(platform::ProcessInfo::processIdentifier());  // opened from the settings window in front
  std::vector<bool> openAfter;
  const auto result = run(editor, {[](ManualSubscriptionEditor& e) {
                                     e.nameField().setStringValue("   ");
                                     e.confirmButton().performClick();
                                   },
                                   [&](ManualSubscriptionEditor& e) {
                                     openAfter.push_back(e.panel().isVisible());
                                     EXPECT_FALSE(e.errorLabel().isHidden());
                                     EXPECT_EQ(e.errorLabel().stringValue(), ManualSubscriptionEditor::kNameMissing);
                                     EXPECT_EQ(e.panel().firstResponder(), &e.nameField());
                                     e.panel().makeFirstResponder(&e.notesField());
                                     driver.pressKey(platform::KeyCode::returnKey);
                                   },
                                   [&](ManualSubscriptionEditor& e) {
                                     openAfter.push_back(e.panel().isVisible());
                                     EXPECT_EQ(e.panel().firstResponder(), &e.nameField());
                                     driver.pressKey(platform::KeyCode::escape);
                                   }});
  EXPECT_EQ(openAfter, (std::vector<bool>{true, true}));
  EXPECT_FALSE(result);
  EXPECT_FALSE(editor.panel().isVisible());
}

}  // namespace
