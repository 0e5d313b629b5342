#include "platform/Appearance.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using platform::AppearanceName;
using platform::Color;
using platform::DynamicColor;
using platform::NamedColor;

constexpr std::array<AppearanceName, 4> kAppearances = {AppearanceName::aqua, AppearanceName::darkAqua,
                                                        AppearanceName::vibrantLight, AppearanceName::vibrantDark};

// withAlphaComponent sets the alpha: the separator (itself about 0.1 opaque) at alpha 0.6 draws at
// 0.6, the label colour at 0.75 at 0.75, whatever their own alpha in the appearance drawn in.
TEST(AppearanceTest, ANamedColourAtAnAlphaHasExactlyThatAlphaInEveryAppearance) {
  struct Case {
    NamedColor name;
    double alpha;
  };
  for (const Case c : {Case{NamedColor::separator, 0.6}, Case{NamedColor::label, 0.75},
                       Case{NamedColor::secondaryLabel, 0.18}, Case{NamedColor::quaternaryLabel, 0.35},
                       Case{NamedColor::controlAccent, 0.55}, Case{NamedColor::textBackground, 0.85}}) {
    for (const AppearanceName appearance : kAppearances) {
      const Color own = platform::Appearance::resolve(c.name, appearance);
      const Color drawn = DynamicColor(c.name).withAlphaComponent(c.alpha).resolve(appearance);
      EXPECT_EQ(drawn, (Color{own.red, own.green, own.blue, c.alpha}))
          << static_cast<int>(c.name) << " in " << static_cast<int>(appearance);
    }
  }
  // The separator's own alpha is well below 0.6, so a multiplied one would show here.
  EXPECT_LT(platform::Appearance::resolve(NamedColor::separator, AppearanceName::aqua).alpha, 0.6);
  EXPECT_EQ(DynamicColor(NamedColor::separator).withAlphaComponent(0.6).resolve(AppearanceName::aqua), Color::black(0.6));
  EXPECT_EQ(DynamicColor(NamedColor::separator).withAlphaComponent(0.6).resolve(AppearanceName::darkAqua), Color::white(0.6));
}

TEST(AppearanceTest, AFixedColourAtAnAlphaHasThatAlphaWhateverItsOwn) {
  for (const double own : {0.0, 0.2, 1.0}) {
    const Color fixed{0.2, 0.4, 0.6, own};
    EXPECT_EQ(fixed.withAlphaComponent(0.3), (Color{0.2, 0.4, 0.6, 0.3}));
    EXPECT_EQ(DynamicColor(fixed).withAlphaComponent(0.3).resolve(AppearanceName::darkAqua), (Color{0.2, 0.4, 0.6, 0.3}));
  }
  // A colour made per appearance keeps each appearance's components and takes the new alpha in both.
  const DynamicColor body = DynamicColor::byAppearance(Color::black(0.06), Color::white(0.1)).withAlphaComponent(0.5);
  EXPECT_EQ(body.resolve(AppearanceName::aqua), Color::black(0.5));
  EXPECT_EQ(body.resolve(AppearanceName::darkAqua), Color::white(0.5));
}

TEST(AppearanceTest, TheLastAlphaSetWinsAndAColourWithoutOneKeepsItsOwn) {
  const DynamicColor separator = NamedColor::separator;
  EXPECT_EQ(separator.withAlphaComponent(0.3).withAlphaComponent(0.6).resolve(AppearanceName::aqua), Color::black(0.6));
  EXPECT_EQ(Color::white(0.4).withAlphaComponent(0.9).withAlphaComponent(0.1), Color::white(0.1));
  EXPECT_EQ(separator.resolve(AppearanceName::aqua), platform::Appearance::resolve(NamedColor::separator, AppearanceName::aqua));
  // The separator at alpha 1 is an opaque colour, no longer the separator itself.
  EXPECT_NE(separator.withAlphaComponent(1), separator);
  EXPECT_EQ(separator.withAlphaComponent(1).resolve(AppearanceName::aqua), Color::black());
  EXPECT_EQ(separator.withAlphaComponent(0.6), DynamicColor(NamedColor::separator).withAlphaComponent(0.6));
}

// blended(withFraction:of:) moves every component, alpha included, that fraction of the way.
TEST(AppearanceTest, BlendingMovesEveryComponentTheFractionOfTheWay) {
  const Color grey{0.4, 0.4, 0.4, 1};
  const Color red = Color{1, 0, 0, 1}.blended(0.15, grey);
  EXPECT_DOUBLE_EQ(red.red, 0.91);
  EXPECT_DOUBLE_EQ(red.green, 0.06);
  EXPECT_DOUBLE_EQ(red.blue, 0.06);
  EXPECT_DOUBLE_EQ(red.alpha, 1);
  EXPECT_DOUBLE_EQ(Color::white(0.5).blended(0.15, grey).alpha, 0.575);
  EXPECT_EQ(Color::white(0.5).blended(0, grey), Color::white(0.5));
  EXPECT_EQ(Color::white(0.5).blended(1, grey), grey);
}

}  // namespace
