#include "app/AppSettings.h"
#include "platform/SymbolCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The settings pane offers these as the clipboard's menu-bar icon: each must draw, and no two
// alike, or the picker shows blank or twin buttons.
TEST(ClipboardIconChoicesTest, EveryChoiceHasASymbolOfItsOwn) {
  const auto& choices = AppSettings::featureIconOptions().at("clipboard");
  std::set<std::string> pictures;
  for (const std::string& name : choices) {
    const auto icon = platform::SymbolCatalogue::symbol(name);
    ASSERT_TRUE(icon && icon->image) << name;
    const platform::Image& image = *icon->image;
    pictures.emplace(reinterpret_cast<const char*>(image.data()), image.bytesPerRow() * static_cast<std::size_t>(image.height()));
  }
  EXPECT_EQ(pictures.size(), choices.size());
}

}  // namespace
