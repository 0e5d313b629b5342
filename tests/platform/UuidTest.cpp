#include "platform/Uuid.h"

#include <gtest/gtest.h>

namespace {

TEST(UuidTest, ReadsEitherCaseAndWritesUpperCase) {
  const auto id = platform::Uuid::fromString("0f8b1c2d-3e4f-4a5b-9c6d-7e8f9a0b1c2d");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->uuidString(), "0F8B1C2D-3E4F-4A5B-9C6D-7E8F9A0B1C2D");
  EXPECT_EQ(platform::Uuid::fromString(id->uuidString()), id);
}

TEST(UuidTest, RefusesAnythingButTheCanonicalForm) {
  for (const char* text : {"", "0F8B1C2D3E4F4A5B9C6D7E8F9A0B1C2D", "0F8B1C2D-3E4F-4A5B-9C6D-7E8F9A0B1C2",
                           "0F8B1C2D-3E4F-4A5B-9C6D-7E8F9A0B1C2DA", "0F8B1C2D-3E4F-4A5B-9C6D_7E8F9A0B1C2D",
                           "GF8B1C2D-3E4F-4A5B-9C6D-7E8F9A0B1C2D", "{0F8B1C2D-3E4F-4A5B-9C6D-7E8F9A0B1C2D}"}) {
    EXPECT_FALSE(platform::Uuid::fromString(text).has_value()) << text;
  }
}

TEST(UuidTest, RandomIdentifiersAreVersionFourAndDistinct) {
  const auto a = platform::Uuid::random();
  const auto b = platform::Uuid::random();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.uuidString()[14], '4');
  EXPECT_NE(std::string("89AB").find(a.uuidString()[19]), std::string::npos);
}

}  // namespace
