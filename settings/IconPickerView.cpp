#include "settings/IconPickerView.h"

#include "platform/Button.h"

#include <algorithm>
#include "platform/SymbolCatalogue.h"

IconPickerView::IconPickerView(std::vector<std::string> symbols, const std::string& selected,
                               const std::map<std::string, platform::Icon>& customImages)
    : platform::StackView(platform::Orientation::horizontal), symbols_(std::move(symbols)) {
  setSpacing(6);
  for (const std::string& name : symbols_) {
    auto button = std::make_unique<platform::Button>();
    button->setButtonType(platform::ButtonType::pushOnPushOff);
    button->setBezelStyle(platform::BezelStyle::regularSquare);
    button->setImagePosition(platform::ImagePosition::imageOnly);
    const auto custom = customImages.find(name);
    if (custom != customImages.end()) {
      button->setImage(custom->second);
    } else if (auto symbol = platform::SymbolCatalogue::symbol(name, 14)) {
      button->setImage(std::move(symbol));
      button->setAccessibilityLabel(name);
    }
    button->setState(name == selected ? platform::ControlState::on : platform::ControlState::off);
    platform::Button* raw = button.get();
    button->setAction([this, raw] { pick(*raw); });
    button->setFixedWidth(30);
    button->setFixedHeight(24);
    buttons_.push_back(raw);
    addArrangedSubview(std::move(button));
  }
}

void IconPickerView::pick(platform::Button& sender) {
  const auto found = std::ranges::find(buttons_, &sender);
  if (found == buttons_.end()) return;
  const auto index = static_cast<std::size_t>(found - buttons_.begin());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setState(i == index ? platform::ControlState::on : platform::ControlState::off);
  }
  if (onPick) onPick(symbols_[index]);
}
