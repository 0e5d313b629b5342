#include "launch/own-icons/OwnIconLayoutLogic.h"

#include <gtest/gtest.h>


using namespace OwnIconLayoutLogic;
using Icon = OwnIconRehomePlan::Icon;
using List = std::vector<std::string>;

namespace {

TEST(OwnIconLayoutLogic, SignatureMarksGapsAboveTwelvePoints) {
  struct Case {
    const char* why;
    std::vector<Icon> icons;
    List signature;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"one icon writes nothing", {{"a", 100, 120}}, {}},
      {"12 pt apart stays together", {{"a", 100, 120}, {"b", 132, 152}}, {"a,"}},
      {"12.5 pt apart is a gap", {{"a", 100, 120}, {"b", 132.5, 152}}, {"a|"}},
      {"read left to right whatever the order given",
       {{"c", 300, 320}, {"a", 100, 120}, {"b", 125, 145}},
       {"a,", "b|"}},
  };
  for (const Case& c : cases) EXPECT_EQ(arrangementSignature(c.icons), c.signature) << c.why;
}

TEST(OwnIconLayoutLogic, NumbersAreShortestRoundTripWithAFraction) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0.0"},        {2, "2.0"},       {-1440, "-1440.0"}, {1512, "1512.0"},
      {0.1, "0.1"},      {32.5, "32.5"},   {1.0 / 3, "0.3333333333333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(number(c.value), c.text) << c.value;
  for (const double value : {0.1, 1.0 / 3, 982.0000000001, -0.7}) {
    EXPECT_EQ(std::stod(number(value)), value) << "reads back the same";
  }
}

TEST(OwnIconLayoutLogic, ScreenSignatureOfTwoDisplaysOneNotched) {
  const std::vector<ScreenFacts> screens = {
      {1, 0, 0, 1512, 982, 2, 32},
      {std::nullopt, 1512, -98.5, 1920, 1080, 1, 0},
  };
  EXPECT_EQ(screenSignature(screens),
            "1:0.0,0.0,1512.0,982.0@2.0^32.0|0:1512.0,-98.5,1920.0,1080.0@1.0^0.0");
  EXPECT_EQ(screenSignature({}), "");
}

TEST(OwnIconLayoutLogic, RightOfTheChevronWithOnePointOfSlack) {
  const std::vector<Icon> icons = {{"Tarnfold.hub", 900, 922}, {kControlID, 800, 822}, {"Tarnfold.usage", 850, 872}};
  const std::vector<ForeignItem> foreign = {
      {"app:half", 799.5, 820},     // 0.5 pt left of the chevron: in
      {"app:further", 798.5, 820},  // 1.5 pt left: out
      {"app:far", 400, 420},        // left of everything: out
      {"app:between", 880, 895},
      {"app:tie", 900, 920},  // same x as the hub: the hub first
  };
  EXPECT_EQ(rightOfChevron(icons, foreign),
            (List{"app:half", kControlID, "Tarnfold.usage", "app:between", "Tarnfold.hub", "app:tie"}));
  EXPECT_EQ(rightOfChevron({{"Tarnfold.hub", 900, 922}}, foreign), std::nullopt) << "no chevron, no layout";
  EXPECT_EQ(rightOfChevron({{kControlID, 800, 822}}, {}), List{kControlID});
}

TEST(OwnIconLayoutLogic, StoredListsOfTheWrongTypeReadAsEmpty) {
  using platform::Value;
  using platform::ValueArray;
  EXPECT_EQ(stringList(std::nullopt), List{});
  EXPECT_EQ(stringList(Value(ValueArray{Value("a"), Value("b")})), (List{"a", "b"}));
  EXPECT_EQ(stringList(Value(ValueArray{})), List{});
  EXPECT_EQ(stringList(Value(ValueArray{Value("a"), Value(3)})), List{}) << "one non-string spoils the list";
  EXPECT_EQ(stringList(Value("a")), List{});
  EXPECT_EQ(stringList(Value(true)), List{});
}

TEST(OwnIconLayoutLogic, QuotedListsKeepOutsideNamesOnOneLine) {
  EXPECT_EQ(quotedList({}), "[]");
  EXPECT_EQ(quotedList({"Tarnfold.usage"}), "[\"Tarnfold.usage\"]");
  EXPECT_EQ(quotedList({"a", "app:b"}), "[\"a\", \"app:b\"]");
  EXPECT_EQ(quotedList({"app:x\"y\\z\nREHOME"}), "[\"app:x\\\"y\\\\z\\nREHOME\"]");
  EXPECT_EQ(quotedList({std::string("a\x01", 2)}), "[\"a\\u{1}\"]");
}

}  // namespace
