#include "settings/WelcomeCardView.h"

#include "platform/Button.h"
#include "platform/TextField.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

using WelcomeFlow::CardState;

namespace {

class WelcomeCardViewTest : public testsupport::WorldTest {};

TEST_F(WelcomeCardViewTest, CardStatesListInOrderAndPrintTheirNames) {
  std::vector<std::string> names;
  for (CardState state : WelcomeFlow::kAllCardStates) names.emplace_back(WelcomeFlow::name(state));
  EXPECT_THAT(names, ::testing::ElementsAre("welcome", "accessibilityPrime", "accessibilityWaiting", "granted", "denied",
                                            "aiWithNumber", "aiEmpty", "done"));
}

TEST_F(WelcomeCardViewTest, EachCardShowsItsTextsAndButtons) {
  struct Case {
    CardState state;
    std::string title;
    bool body;
    bool footnote;
    std::string primary;  // empty: hidden
    std::string secondary;
    std::string key;
  };
  const std::vector<Case> cases = {
      {CardState::welcome, "A Calmer Menu Bar, Instantly.", true, false, "Tidy My Menu Bar", "Not Now", "\r"},
      {CardState::accessibilityWaiting, "Waiting For Access\u2026", false, false, "", "", ""},
      {CardState::denied, "No Rush", true, false, "Open Accessibility Settings\u2026", "Continue", ""},
      {CardState::aiWithNumber, "Your Usage, Right Now", true, true, "Continue", "", "\r"},
      {CardState::done, "You're All Set", true, false, "Start Using Quorvel", "Set Up Icon Hiding Now", "\r"},
  };
  WelcomeCardView card;
  for (const Case& c : cases) {
    card.render(c.state, 0.47, "47%", "C 47%");
    const std::string name(WelcomeFlow::name(c.state));
    EXPECT_EQ(card.titleField->stringValue(), c.title) << name;
    EXPECT_EQ(!card.bodyField->isHidden(), c.body) << name;
    EXPECT_EQ(!card.footnoteField->isHidden(), c.footnote) << name;
    EXPECT_EQ(card.primaryButton->isHidden(), c.primary.empty()) << name;
    if (!c.primary.empty()) {
      EXPECT_EQ(card.primaryButton->title(), c.primary) << name;
    }
    EXPECT_EQ(card.primaryButton->keyEquivalent(), c.key) << name;
    EXPECT_EQ(card.secondaryButton->isHidden(), c.secondary.empty()) << name;
    if (!c.secondary.empty()) {
      EXPECT_EQ(card.secondaryButton->title(), c.secondary) << name;
    }
  }
}

TEST_F(WelcomeCardViewTest, OnlyTheUsageCardsShowTheRing) {
  WelcomeCardView card;
  card.render(CardState::aiWithNumber, 0.47, "47%", "C 47% \u00b7 Cx 5%");
  EXPECT_EQ(card.illustration->kind, WelcomeCardView::Illustration::Kind::gauge);
  EXPECT_EQ(card.illustration->gaugeFraction, 0.47);
  EXPECT_EQ(card.illustration->centerText, "47%");
  EXPECT_EQ(card.illustration->pillText, "C 47% \u00b7 Cx 5%");

  card.render(CardState::aiEmpty, 0.47, "47%", "C 47%");
  EXPECT_EQ(card.illustration->gaugeFraction, 0);
  EXPECT_EQ(card.illustration->centerText, "-");
  EXPECT_EQ(card.illustration->pillText, "");

  card.render(CardState::granted, 0.47, "47%", "C 47%");
  EXPECT_EQ(card.illustration->kind, WelcomeCardView::Illustration::Kind::granted);
  EXPECT_EQ(card.illustration->centerText, "");
}

TEST_F(WelcomeCardViewTest, TheCardLaysOutInsideItsWindowSize) {
  WelcomeCardView card;
  card.render(CardState::done, 0, "", "");
  const platform::Rect box = card.bounds();
  for (platform::View* view : std::vector<platform::View*>{card.illustration, card.titleField, card.bodyField,
                                                           card.primaryButton, card.secondaryButton}) {
    EXPECT_GE(view->frame().minY(), box.minY());
    EXPECT_LE(view->frame().maxY(), box.maxY());
    EXPECT_GT(view->frame().height(), 0);
  }
  EXPECT_GT(card.titleField->frame().minY(), card.primaryButton->frame().maxY()) << "texts above the buttons";
}

// The picture and texts are one block centred on the card, lifted 6 pt above its middle, so
// the room above the picture and below the texts stays balanced on the first card.
TEST_F(WelcomeCardViewTest, ThePictureAndTextsSitAsOneBlockJustAboveTheMiddle) {
  WelcomeCardView card;
  card.setFrame(platform::Rect::make(0, 0, 480, 560));
  card.render(CardState::welcome, 0, "", "");
  card.layout();
  const double top = card.illustration->frame().maxY();
  const double bottom = card.bodyField->frame().minY();
  EXPECT_NEAR((top + bottom) / 2, 280 + 6, 0.5);
}

}  // namespace
