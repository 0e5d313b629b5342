#include "platform/PropertyList.h"

#include "platform/Bundle.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <limits>

using namespace platform;

namespace {

std::string xml(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)" +
         body + "</plist>";
}

std::string nestedXml(int levels) {
  std::string text;
  text.reserve(static_cast<std::size_t>(levels) * 15 + 300);
  for (int i = 0; i < levels; ++i) text += "<array>";
  text += "<string>x</string>";
  for (int i = 0; i < levels; ++i) text += "</array>";
  return xml(text);
}

void appendBigEndian(std::string& out, std::uint64_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A binary list written by hand: object i is a one-element array holding object i + 1, the
// last is empty. `loopTo` makes the last array hold that object instead.
std::string nestedBinary(std::uint64_t levels, std::optional<std::uint64_t> loopTo = std::nullopt) {
  std::string out = "bplist00";
  std::vector<std::uint64_t> offsets;
  const std::uint64_t count = levels;
  for (std::uint64_t i = 0; i < count; ++i) {
    offsets.push_back(out.size());
    const bool last = i + 1 == count;
    if (last && !loopTo) {
      out += static_cast<char>(0xA0);
      continue;
    }
    out += static_cast<char>(0xA1);
    appendBigEndian(out, last ? *loopTo : i + 1, 4);
  }
  const std::uint64_t tableStart = out.size();
  for (const auto offset : offsets) appendBigEndian(out, offset, 4);
  out += std::string(6, '\0');
  out += static_cast<char>(4);  // offset width
  out += static_cast<char>(4);  // reference width
  appendBigEndian(out, count, 8);
  appendBigEndian(out, 0, 8);
  appendBigEndian(out, tableStart, 8);
  return out;
}

TEST(PropertyList, BothFormatsRoundTripEveryKind) {
  const Value value(ValueDictionary{
      {"flag", true},
      {"count", std::int64_t{-42}},
      {"big", std::numeric_limits<std::int64_t>::max()},
      {"real", 0.25},
      {"text", "caf\u00e9 & <tags>"},
      {"data", Bytes{0, 1, 254, 255}},
      {"when", DateValue{123}},
      {"list", ValueArray{1, "two", false, ValueArray{}, ValueDictionary{}}},
  });
  for (const auto format : {PropertyList::Format::xml, PropertyList::Format::binary}) {
    const auto written = PropertyList::write(value, format);
    ASSERT_TRUE(written.has_value());
    const auto back = PropertyList::parse(*written);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, value) << back->toJson();
  }
  const auto fraction = PropertyList::write(Value(DateValue{123.5}), PropertyList::Format::binary);
  EXPECT_EQ(PropertyList::parse(*fraction), Value(DateValue{123.5}));
  EXPECT_EQ(PropertyList::write(Value(std::string("a\0b", 3)), PropertyList::Format::xml).error(),
            PropertyList::Error::unsupported);
  EXPECT_EQ(PropertyList::write(Value(DateValue{1e12}), PropertyList::Format::binary).error(),
            PropertyList::Error::unsupported);
}

// Deep lists crashed inside the parser (binary) and inside its free (XML): they are refused
// before the parser sees them, while real lists up to the limit still read.
TEST(PropertyList, DeepOrLoopingListsAreRefusedBeforeTheParser) {
  struct Row {
    const char* what;
    std::string bytes;
    std::expected<void, PropertyList::Error> expected;
  };
  const auto tooDeep = std::unexpected(PropertyList::Error::tooDeep);
  const Row rows[] = {
      {"xml at the limit", nestedXml(PropertyList::kMaxDepth), {}},
      {"xml one past", nestedXml(PropertyList::kMaxDepth + 1), tooDeep},
      {"xml, a million levels", nestedXml(1'000'000), tooDeep},
      {"xml, depth hidden in a comment and CDATA",
       xml("<array><!-- <array><array> --><string><![CDATA[<array><array>]]></string><dict/></array>"), {}},
      {"binary at the limit", nestedBinary(PropertyList::kMaxDepth), {}},
      {"binary one past", nestedBinary(PropertyList::kMaxDepth + 1), tooDeep},
      {"binary, 100,000 levels", nestedBinary(100'000), tooDeep},
      {"binary array holding itself", nestedBinary(1, 0), tooDeep},
      {"binary loop three deep", nestedBinary(3, 1), tooDeep},
      {"binary with a truncated table", nestedBinary(3).substr(0, 20), std::unexpected(PropertyList::Error::notAPropertyList)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size());
    EXPECT_EQ(PropertyList::isWithinLimits(bytes), row.expected);
    const auto parsed = PropertyList::parse(row.bytes);
    if (row.expected) {
      EXPECT_TRUE(parsed.has_value());
    } else {
      EXPECT_EQ(parsed.error(), row.expected.error());
    }
  }
  EXPECT_EQ(PropertyList::parse(std::string(PropertyList::kMaxBytes + 1, ' ')).error(), PropertyList::Error::tooLarge);
  EXPECT_EQ(PropertyList::parse(std::string("not a property list")).error(), PropertyList::Error::notAPropertyList);
}

// Each array refers to the next one twice. The parser builds a copy per reference, so 30 levels
// in a few hundred bytes would make it build 2^30 nodes; the scan counts them, measuring each
// object once, and refuses before the parser starts.
std::string sharedTwicePerLevel(int levels) {
  std::string out = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (int i = 0; i < levels; ++i) {
    offsets.push_back(out.size());
    out += static_cast<char>(0xA2);
    appendBigEndian(out, static_cast<std::uint64_t>(i + 1), 2);
    appendBigEndian(out, static_cast<std::uint64_t>(i + 1), 2);
  }
  offsets.push_back(out.size());
  out += static_cast<char>(0x09);  // true
  const std::uint64_t tableStart = out.size();
  for (const auto offset : offsets) appendBigEndian(out, offset, 2);
  out += std::string(6, '\0');
  out += static_cast<char>(2);
  out += static_cast<char>(2);
  appendBigEndian(out, offsets.size(), 8);
  appendBigEndian(out, 0, 8);
  appendBigEndian(out, tableStart, 8);
  return out;
}

TEST(PropertyList, SharedReferencesThatWouldExpandWithoutBoundAreRefused) {
  const auto small = PropertyList::parse(sharedTwicePerLevel(10));
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->as<ValueArray>()->size(), 2u);
  EXPECT_EQ(PropertyList::parse(sharedTwicePerLevel(30)).error(), PropertyList::Error::tooLarge);
  EXPECT_EQ(PropertyList::parse(sharedTwicePerLevel(200)).error(), PropertyList::Error::tooLarge);
}

class PropertyListBundleTest : public testsupport::WorldTest {};

TEST_F(PropertyListBundleTest, BundleReadsItsInfoThroughTheCheckedParse) {
  writeFile("Good.app/Contents/Info.plist",
            xml("<dict><key>CFBundleIdentifier</key><string>com.ovtek.Good</string>"
                "<key>CFBundleVersion</key><string>7</string><key>CFBundleExecutable</key><integer>3</integer></dict>"));
  const auto good = Bundle::at(home() + "/Good.app");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->identifier(), "com.ovtek.Good");
  EXPECT_EQ(good->build(), "7");
  EXPECT_FALSE(good->executablePath().has_value());  // not a string

  writeFile("Deep.app/Contents/Info.plist", nestedXml(1'000'000));
  EXPECT_FALSE(Bundle::at(home() + "/Deep.app").has_value());
}

}  // namespace
