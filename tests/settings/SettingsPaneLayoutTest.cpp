#include "settings/SettingsDetailLayout.h"

#include "platform/StackView.h"
#include "platform/TextField.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using SettingsDetailLayout::PaneContainer;
using SettingsDetailLayout::PaneRootView;

TEST(SettingsPaneLayoutTest, APlacedPaneGivesATextChangedSinceItsLastLayoutItsNewSize) {
  auto stack = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  platform::TextField& label = row->addArrangedSubview(platform::TextField::label("Local"));
  row->addArrangedSubview(SettingsDetailLayout::spacer());
  row->setFixedWidth(516);  // as a card row: as wide as the pane, whatever its text
  row->setFixedHeight(38);
  stack->addArrangedSubview(std::move(row));
  PaneRootView pane(560, std::move(stack));
  PaneContainer container(pane, false);

  container.place(platform::Size{600, 400});
  EXPECT_EQ(label.frame().width(), label.intrinsicContentSize().width);
  EXPECT_EQ(pane.frame().width(), 560);

  // The row keeps its size, so only a full layout reaches the label.
  label.setStringValue("Local \u00b7 Updated Just Now");
  container.place(platform::Size{600, 400});
  EXPECT_EQ(label.frame().width(), label.intrinsicContentSize().width);
}

}  // namespace
