// The catalogue's drawings as a user meets them: a solid form is solid where its outline is open, and
// no drawing runs off its square (the cut edge shows as a flat side in a row or a picker).

#include "platform/SymbolCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::FontWeight;
using platform::SymbolCatalogue::symbol;

// Pixels inside solid ink: opaque, and so are the pixels two away in each direction. A stroke of
// the catalogue's line (three pixels at 16 pt on a 2x screen) has none; a filled area has many.
int solidInk(const platform::Image& image) {
  const auto opaque = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y).a >= 200;
  };
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (opaque(x, y) && opaque(x - 2, y) && opaque(x + 2, y) && opaque(x, y - 2) && opaque(x, y + 2)) ++count;
    }
  }
  return count;
}

TEST(SymbolCatalogueTest, EachSolidFormIsSolidWhereItsOutlineIsOpen) {
  const auto names = platform::SymbolCatalogue::names();
  const std::set<std::string> all(names.begin(), names.end());
  int pairs = 0;
  for (const std::string& name : names) {
    constexpr std::string_view kSuffix = ".fill";
    if (!name.ends_with(kSuffix)) continue;
    const std::string outline = name.substr(0, name.size() - kSuffix.size());
    if (!all.contains(outline)) continue;
    SCOPED_TRACE(name);
    const auto solid = symbol(name, 16);
    const auto open = symbol(outline, 16);
    ASSERT_TRUE(solid && open);
    const int solidPixels = solidInk(*solid->image);
    const int openPixels = solidInk(*open->image);
    EXPECT_GT(solidPixels, openPixels) << name << " is no more solid than " << outline << ": " << solidPixels
                                           << " against " << openPixels;
    ++pairs;
  }
  EXPECT_GE(pairs, 15) << "the catalogue lost its solid forms";
}

TEST(SymbolCatalogueTest, NoDrawingRunsOffItsSquare) {
  for (const FontWeight weight : {FontWeight::regular, FontWeight::bold}) {
    for (const double size : {13.0, 16.0, 32.0}) {
      for (const std::string& name : platform::SymbolCatalogue::names()) {
        const auto icon = symbol(name, size, weight, 2);
        ASSERT_TRUE(icon && icon->image) << name;
        const platform::Image& image = *icon->image;
        const int last = image.width() - 1;
        int edgeInk = 0;
        for (int i = 0; i <= last; ++i) {
          for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, last}, std::pair{0, i}, std::pair{last, i}}) {
            if (image.pixel(x, y).a > 64) ++edgeInk;
          }
        }
        EXPECT_EQ(edgeInk, 0) << name << " at " << size << " pt " << (weight == FontWeight::bold ? "bold" : "regular") << " touches the edge of its square with " << edgeInk << " pixels";
      }
    }
  }
}

}  // namespace
