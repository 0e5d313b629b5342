#pragma once

#include "platform/Icon.h"
#include "platform/StackView.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// A row of toggle buttons, one per symbol, of which the clicked one stays on.
class IconPickerView : public platform::StackView {
 public:
  IconPickerView(std::vector<std::string> symbols, const std::string& selected,
                 const std::map<std::string, platform::Icon>& customImages);

  std::function<void(const std::string&)> onPick;

  const std::vector<std::string>& symbols() const { return symbols_; }
  const std::vector<platform::Button*>& buttons() const { return buttons_; }
  void pick(platform::Button& sender);

 private:
  std::vector<std::string> symbols_;
  std::vector<platform::Button*> buttons_;
};
