#include "app/JsonWriter.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(JsonWriterTest, WritesAsTheStandardEncoderDoes) {
  JsonWriter writer;
  writer.beginObject();
  writer.key("path").string("a/b \"c\" \\ \t\x01 é");
  writer.key("whole").real(20.0);
  writer.key("date").real(1718031600.0);
  writer.key("fraction").real(19.99);
  writer.key("tiny").real(0.00001);
  writer.key("huge").real(1e20);
  writer.key("list").beginArray().integer(-3).boolean(false).beginObject().endObject().endArray();
  writer.endObject();
  EXPECT_EQ(writer.finish(),
            R"({"path":"a\/b \"c\" \\ \t\u0001 é","whole":20,"date":1718031600,"fraction":19.99,"tiny":1e-05,)"
            R"("huge":1e+20,"list":[-3,false,{}]})");
}

TEST(JsonWriterTest, NothingWhenAValueCannotBeEncoded) {
  EXPECT_FALSE(JsonWriter().beginArray().real(std::numeric_limits<double>::infinity()).endArray().finish());
  EXPECT_FALSE(JsonWriter().beginArray().string("\xc3").endArray().finish());
  EXPECT_FALSE(JsonWriter().beginArray().finish());
}

}  // namespace
