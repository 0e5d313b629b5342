#include "platform/ByteCountFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using platform::ByteCountFormat::CountStyle;
using platform::ByteCountFormat::string;

TEST(ByteCountFormatTest, FileCountsAreWrittenInDecimalUnitsAsTheSystemWritesThem) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // Whole bytes and kilobytes, one digit of megabytes, two of gigabytes; no trailing zeros.
  const Case cases[] = {
      {0, "Zero KB"},          {1, "1 byte"},          {12, "12 bytes"},
      {999, "999 bytes"},      {1000, "1 KB"},         {52000, "52 KB"},
      {1234567, "1.2 MB"},     {2500000, "2.5 MB"},    {1000000, "1 MB"},
      {1230000000, "1.23 GB"}, {2000000000, "2 GB"},   {1500000000000, "1.5 TB"},
      {-12, "-12 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(string(c.bytes), c.text) << c.bytes;
}

TEST(ByteCountFormatTest, ACountThatRoundsUpToTheNextUnitIsWrittenInIt) {
  EXPECT_EQ(string(999999), "1 MB");
  EXPECT_EQ(string(999999999), "1 GB");
  EXPECT_FALSE(string(std::numeric_limits<std::int64_t>::max()).empty());
  EXPECT_FALSE(string(std::numeric_limits<std::int64_t>::min()).empty());
}

TEST(ByteCountFormatTest, MemoryCountsUseUnitsOf1024) {
  EXPECT_EQ(string(1000, CountStyle::memory), "1,000 bytes");
  EXPECT_EQ(string(1024, CountStyle::memory), "1 KB");
  EXPECT_EQ(string(1572864, CountStyle::binary), "1.5 MB");
  EXPECT_EQ(string(1000, CountStyle::decimal), "1 KB");
}

}  // namespace
