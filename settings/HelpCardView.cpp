#include "settings/HelpCardView.h"

#include "platform/ImageView.h"
#include "platform/StackView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "settings/HelpContent.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsCardMath.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/SidebarGlyphView.h"

#include <algorithm>

namespace {

constexpr double kTile = 22;
constexpr double kCardPad = 12;
constexpr double kCaveatSpacing = 5;

std::unique_ptr<platform::TextField> secondaryText(const std::string& text, double size, double width) {
  // Broken at the card's width, so the label's natural height holds every line; measured when
  // the Help pane is placed.
  auto label = SettingsDetailLayout::wrappingLabel(text, platform::Font{size, platform::FontWeight::regular},
                                                   platform::NamedColor::secondaryLabel, width);
  label->setHuggingPriority(250, platform::Orientation::horizontal);
  return label;
}

}  // namespace

namespace HelpCardView {

std::unique_ptr<SettingsCard> make(const HelpTopic& topic, const platform::DynamicColor& tileColor, double cardWidth) {
  const double textWidth = std::max(0.0, cardWidth - 2 * (kCardPad + SettingsCardMath::kSurfaceInset));
  auto stack = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  // Every row is as wide as the card's stack.
  stack->setAlignment(platform::StackAlignment::fill);
  stack->setSpacing(6);

  auto header = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  header->setAlignment(platform::StackAlignment::center);
  header->setSpacing(8);
  auto tile = std::make_unique<SidebarGlyphView>(topic.symbol, tileColor);
  tile->setFrameSize({kTile, kTile});
  tile->setFixedWidth(kTile);
  tile->setFixedHeight(kTile);
  tile->setHuggingPriority(1000, platform::Orientation::horizontal);
  header->addArrangedSubview(std::move(tile));
  header->addArrangedSubview(
      SettingsDetailLayout::label(topic.title, platform::Font{14, platform::FontWeight::semibold}, platform::NamedColor::label));
  stack->addArrangedSubview(std::move(header));

  stack->addArrangedSubview(secondaryText(topic.summary, 13, textWidth));
  if (topic.body) stack->addArrangedSubview(secondaryText(*topic.body, 13, textWidth));
  if (topic.caveat) {
    stack->setCustomSpacing(8, *stack->arrangedSubviews().back());
    auto caveat = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
    // The sign sits on the caveat's first line.
    caveat->setAlignment(platform::StackAlignment::leading);
    caveat->setSpacing(kCaveatSpacing);
    auto info = std::make_unique<platform::ImageView>();
    info->setImage(platform::SymbolCatalogue::symbol("info.circle", 11, platform::FontWeight::regular));
    info->setContentTintColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
    info->setHuggingPriority(1000, platform::Orientation::horizontal);
    info->setFrameSize(info->intrinsicContentSize());
    const double infoWidth = info->frame().width();
    caveat->addArrangedSubview(std::move(info));
    caveat->addArrangedSubview(secondaryText(*topic.caveat, 12, std::max(0.0, textWidth - infoWidth - kCaveatSpacing)));
    stack->addArrangedSubview(std::move(caveat));
  }
  return SettingsCard::boxed(std::move(stack), kCardPad, kCardPad);
}

}  // namespace HelpCardView
