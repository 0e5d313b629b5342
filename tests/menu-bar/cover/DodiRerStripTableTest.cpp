#include "menu-bar/cover/DodiRerCoverTables.h"
#include "menu-bar/cover/DodiRerStripTable.h"
#include "platform/Base64.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::uint8_t>>;
using Colour = std::array<float, 3>;

// Row k: every byte is k, so a lookup tells which row it read.
Rows constantRows() {
  Rows rows;
  for (std::size_t k = 0; k < DodiRerStripTable::kRows; ++k)
    rows.emplace_back(DodiRerStripTable::kRowBytes, static_cast<std::uint8_t>(k));
  return rows;
}

// Every row: output channel c of cell (i0, i1, i2) is 10 * (c + 1) + i_c, so interpolation is visible.
Rows latticeRows() {
  std::vector<std::uint8_t> row;
  for (int i0 = 0; i0 < 9; ++i0)
    for (int i1 = 0; i1 < 9; ++i1)
      for (int i2 = 0; i2 < 9; ++i2) {
        row.push_back(static_cast<std::uint8_t>(10 + i0));
        row.push_back(static_cast<std::uint8_t>(20 + i1));
        row.push_back(static_cast<std::uint8_t>(30 + i2));
      }
  return Rows(DodiRerStripTable::kRows, row);
}

TEST(StripTableDecode, OnlyTheExactLengthGivesBothAppearances) {
  EXPECT_FALSE(DodiRerStripTable::decode(std::vector<std::uint8_t>(144341)));
  EXPECT_FALSE(DodiRerStripTable::decode(std::vector<std::uint8_t>(144343)));
  std::vector<std::uint8_t> bytes(144342, 0);
  bytes[72171] = 9;  // the dark table's first byte
  const auto set = DodiRerStripTable::decode(bytes);
  ASSERT_TRUE(set);
  ASSERT_EQ(set->size(), 2u);
  EXPECT_EQ(set->at(BarMode::light).rows()[0][0], 0);
  EXPECT_EQ(set->at(BarMode::dark).rows()[0][0], 9);
  EXPECT_EQ(set->at(BarMode::light).rows()[32].size(), 2187u);
}

TEST(StripTableDecode, RowsMustBeExactly33Of2187Bytes) {
  auto rows = constantRows();
  EXPECT_TRUE(DodiRerStripTable::make(rows));
  EXPECT_FALSE(DodiRerStripTable::make(Rows(rows.begin(), rows.end() - 1)));
  auto more = rows;
  more.push_back(rows[0]);
  EXPECT_FALSE(DodiRerStripTable::make(more));
  rows[5].pop_back();
  EXPECT_FALSE(DodiRerStripTable::make(rows));
}

TEST(StripTableDecode, BuiltInTablesDecode) {
  std::string text;
  for (const auto chunk : DodiRerCoverTables::packedBase64Chunks) text += chunk;
  const auto bytes = platform::base64Decode(text);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 144342u);
  const auto set = DodiRerStripTable::decode(*bytes);
  ASSERT_TRUE(set);
  // The light bar over black is lighter than the dark bar over black.
  const auto light = set->at(BarMode::light).lookup(0, {0, 0, 0});
  const auto dark = set->at(BarMode::dark).lookup(0, {0, 0, 0});
  EXPECT_GT((*light)[0], (*dark)[0]);
  EXPECT_EQ(barModeFromRaw("dark"), BarMode::dark);
  EXPECT_EQ(barModeFromRaw("Dark"), std::nullopt);
  EXPECT_EQ(barModeRaw(BarMode::light), "light");
}

TEST(StripTableLookup, PixelRowsShareTableRows) {
  const auto table = *DodiRerStripTable::make(constantRows());
  struct Case {
    int rowPx;
    std::optional<float> value;
  };
  for (const Case& c : {Case{0, 0.0f}, Case{1, 0.0f}, Case{63, 31.0f}, Case{64, 32.0f}, Case{65, std::nullopt},
                        Case{-1, std::nullopt}}) {
    const auto out = table.lookup(c.rowPx, {0.3f, 0.6f, 0.9f});
    ASSERT_EQ(out.has_value(), c.value.has_value()) << c.rowPx;
    if (out) {
      EXPECT_FLOAT_EQ((*out)[1], *c.value) << c.rowPx;
    }
  }
}

TEST(StripTableLookup, LatticeEdgesAndHalfwayPoints) {
  const auto table = *DodiRerStripTable::make(latticeRows());
  EXPECT_EQ(table.lookup(10, {1.0f, 0.5f, 0.0f}), (Colour{18, 24, 30}));
  EXPECT_EQ(table.lookup(10, {1.5f, -0.2f, 0.125f}), (Colour{18, 20, 31}));
  EXPECT_EQ(table.lookup(10, {0.0625f, 0.5f, 0.75f}), (Colour{10.5f, 24, 36}));
}

}  // namespace
