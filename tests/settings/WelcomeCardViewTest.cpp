#include "settings/WelcomeCardView.h"

#include "platform/Button.h"
#include "platform/Image.h"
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

// The six icons of the before-and-after picture are the system colours of the picture's
// appearance: blue, green, orange, purple, pink and teal from the right.
TEST_F(WelcomeCardViewTest, TheBeforeBarPaintsItsIconsInTheSystemColoursOfEachAppearance) {
  using platform::Color;
  const std::pair<Color, Color> expected[] = {
      {Color::rgb(0, 122, 255), Color::rgb(10, 132, 255)},   {Color::rgb(40, 205, 65), Color::rgb(50, 215, 75)},
      {Color::rgb(255, 149, 0), Color::rgb(255, 159, 10)},   {Color::rgb(175, 82, 222), Color::rgb(191, 90, 242)},
      {Color::rgb(255, 45, 85), Color::rgb(255, 55, 95)},    {Color::rgb(89, 173, 196), Color::rgb(106, 196, 220)},
  };
  WelcomeCardView::Illustration picture;
  picture.setFrame(platform::Rect::make(0, 0, 400, 168));
  // 300 pt bar centred in 400: x0 = 50. The upper squares' centres sit at y-up 84 + 29 + 11,
  // which is row 168 - 124 = 44 from the top; square i is centred at x0 + 280 - 28 i.
  for (const auto appearance : {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) {
    picture.setAppearance(appearance);
    const platform::ImageRef image = picture.renderToImage(1);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(std::to_string(i) + (appearance == platform::AppearanceName::darkAqua ? " dark" : " light"));
      const Color want = appearance == platform::AppearanceName::darkAqua ? expected[i].second : expected[i].first;
      const platform::Pixel got = image->pixel(50 + 280 - 28 * i, 44);
      EXPECT_EQ(got.a, 255);
      EXPECT_NEAR(got.r, want.red * 255, 1);
      EXPECT_NEAR(got.g, want.green * 255, 1);
      EXPECT_NEAR(got.b, want.blue * 255, 1);
    }
  }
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
