#include "app/KeyHighlightableMenuRow.h"
#include "app/TintedSymbolImage.h"

#include "platform/Menu.h"
#include "platform/SymbolCatalogue.h"
#include "platform/View.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::Color;

TEST(TintedSymbolImageTest, ASymbolPaintedInOneColourOnASquareOfTheGivenSize) {
  const auto image = tintedSymbolImage("plus.circle", 20, Color::rgb(255, 0, 0));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (platform::Size{20, 20}));
  int inked = 0;
  for (int y = 0; y < image->height(); ++y) {
    for (int x = 0; x < image->width(); ++x) {
      const platform::Pixel p = image->pixel(x, y);
      if (p.a == 0) continue;
      ++inked;
      // Premultiplied pure red: only the red channel carries the ink.
      ASSERT_EQ(p.g, 0);
      ASSERT_EQ(p.b, 0);
      ASSERT_EQ(p.r, p.a);
    }
  }
  EXPECT_GT(inked, 40);
  // The middle of the ring is clear: only the symbol's own pixels took the colour.
  EXPECT_EQ(image->pixel(12, 12).a, 0);

  EXPECT_FALSE(tintedSymbolImage("no.such.symbol", 20, Color::black()));
}

class Row : public platform::View, public KeyHighlightableMenuRow {
 public:
  bool keyHighlighted() const override { return lit_; }
  void setKeyHighlighted(bool lit) override {
    lit_ = lit;
    ++sets;
  }
  int sets = 0;

 private:
  bool lit_ = false;
};

TEST(UpdateMenuKeyHighlightTest, ClearsEveryRowThenLightsTheHighlightedOne) {
  platform::Menu menu;
  Row* rows[3] = {};
  for (Row*& row : rows) {
    auto view = std::make_unique<Row>();
    row = view.get();
    menu.addItem("row").setView(std::move(view));
  }
  platform::MenuItem& plain = menu.addItem("Quit");

  updateMenuKeyHighlight(menu.item(1), menu);
  EXPECT_FALSE(rows[0]->keyHighlighted());
  EXPECT_TRUE(rows[1]->keyHighlighted());
  EXPECT_FALSE(rows[2]->keyHighlighted());

  // An item without such a row, or none at all, leaves every row dark.
  updateMenuKeyHighlight(&plain, menu);
  EXPECT_FALSE(rows[1]->keyHighlighted());
  updateMenuKeyHighlight(nullptr, menu);
  for (Row* row : rows) EXPECT_FALSE(row->keyHighlighted());
}

}  // namespace
