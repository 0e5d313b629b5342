#include "menu-bar/cover/WallpaperStoreSignature.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <vector>

namespace {

using WallpaperStoreSignature::canonicalText;
using WallpaperStoreSignature::signature;

// The span does not own the bytes. A temporary string is fine as an argument, because it lives
// until the end of the full expression that contains the call.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string xml(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)" +
         body + "</plist>";
}

std::string textOf(const std::string& body) { return canonicalText(bytesOf(xml(body))).value_or("<none>"); }
std::string signatureOf(const std::string& body) { return signature(bytesOf(xml(body))).value_or("<none>"); }

TEST(WallpaperStoreSignature, CanonicalTextOfASmallStoreAndItsKnownHash) {
  const std::string store =
      "<dict><key>b</key><array><true/><string>xy</string></array><key>a</key><data>AQI=</data></dict>";
  // Keys come out sorted, so a precedes b although the store lists b first. Keys, strings and data
  // carry their length: "1:a" is a one-character key, "B2:AQI=" two bytes in Base64, "S2:xy" a
  // string. True is written as the number 1.
  EXPECT_EQ(textOf(store), "{1:a=B2:AQI=;1:b=[N1,S2:xy,];}");
  EXPECT_EQ(signatureOf(store), "36e5f5975656d395f89fe7d27108c676859bf7328b6652f93bb18d5c6d591766");
  EXPECT_EQ(
      signatureOf("<dict><key>a</key><data>AQI=</data><key>b</key><array><true/><string>xy</string></array></dict>"),
      signatureOf(store));
}

TEST(WallpaperStoreSignature, BinaryStoresReadTheSame) {
  plist_t dict = plist_new_dict();
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_bool(1));
  plist_array_append_item(list, plist_new_string("xy"));
  plist_dict_set_item(dict, "b", list);
  plist_dict_set_item(dict, "a", plist_new_data("\x01\x02", 2));
  char* bin = nullptr;
  uint32_t length = 0;
  // The containers own the items added to them, so freeing the dictionary frees the whole tree.
  // The output buffer is separate and is copied by length, since binary data may hold zero bytes.
  plist_to_bin(dict, &bin, &length);
  plist_free(dict);
  const std::string bytes(bin, length);
  std::free(bin);
  EXPECT_EQ(canonicalText(bytesOf(bytes)), "{1:a=B2:AQI=;1:b=[N1,S2:xy,];}");
}

TEST(WallpaperStoreSignature, WhatChangesTheSignatureAndWhatDoesNot) {
  const auto base =
      signatureOf("<array><date>2024-01-01T00:00:00Z</date><integer>1</integer><string>a</string></array>");
  // Dates leave no trace in the signature, so a store that differs only in a timestamp counts as
  // unchanged.
  EXPECT_EQ(signatureOf("<array><date>2025-06-01T00:00:00Z</date><integer>1</integer><string>a</string></array>"),
            base);
  // true and the integer 1 both become N1, so swapping them changes nothing.
  EXPECT_EQ(signatureOf("<array><date>2025-06-01T00:00:00Z</date><true/><string>a</string></array>"), base);
  EXPECT_NE(signatureOf("<array><date>2024-01-01T00:00:00Z</date><integer>2</integer><string>a</string></array>"),
            base);
  EXPECT_NE(signatureOf("<array><date>2024-01-01T00:00:00Z</date><string>a</string><integer>1</integer></array>"),
            base);
  EXPECT_NE(signatureOf("<array><date>2024-01-01T00:00:00Z</date><integer>1</integer><string>b</string></array>"),
            base);
  EXPECT_EQ(base.size(), 64u);
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(WallpaperStoreSignature, EmptyValuesNumbersAndPerceivedCharacters) {
  EXPECT_EQ(textOf("<array><dict/><array/><string></string><data></data><real>1.5</real><integer>-3</integer>"
                   "<false/></array>"),
            "[{},[],S0:,B0:,N1.5,N-3,N0,]");
  // An accented letter counts once, composed or decomposed.
  EXPECT_EQ(textOf("<dict><key>caf\u00e9</key><string>e\u0301</string></dict>"), "{4:caf\u00e9=S1:e\u0301;}");
  // The decomposed key has five code points but still counts as 4. The characters themselves are
  // kept as written, so the two forms give different texts.
  EXPECT_EQ(textOf("<dict><key>cafe\u0301</key><string>x</string></dict>"), "{4:cafe\u0301=S1:x;}");
  EXPECT_FALSE(signature({}));
  EXPECT_FALSE(signature(bytesOf("not a property list")));
}

// A deep store overflowed the stack inside the parser (binary) or its free (XML); it is refused
// before the parser sees it.
TEST(WallpaperStoreSignature, DeepStoresAreNoPropertyListAndDoNotCrash) {
  // 100,000 one-element arrays, each holding the next, with 4-byte offsets and references.
  constexpr std::uint32_t kLevels = 100'000;
  std::string binary = "bplist00";
  // Appends the low `width` bytes of value, highest byte first, as the binary format requires.
  auto put = [](std::string& out, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
  };
  std::vector<std::uint64_t> offsets;
  for (std::uint32_t i = 0; i < kLevels; ++i) {
    offsets.push_back(binary.size());
    if (i + 1 == kLevels) {
      // 0xA0 is an array of no elements and ends the chain; 0xA1 is an array of one, followed by
      // the 4-byte index of the next. The objects therefore start at 8, 13, 18 and so on, and the
      // offset table at 8 + 99,999 * 5 + 1 = 500,004.
      binary += static_cast<char>(0xA0);
    } else {
      binary += static_cast<char>(0xA1);
      put(binary, i + 1, 4);
    }
  }
  const std::uint64_t tableStart = binary.size();
  for (const auto offset : offsets) put(binary, offset, 4);
  // The 32-byte trailer: six zero bytes, the offset and reference sizes, then object count, top
  // object and table start in eight bytes each.
  binary += std::string(6, '\0') + "\x04\x04";
  put(binary, kLevels, 8);
  put(binary, 0, 8);
  put(binary, tableStart, 8);
  EXPECT_FALSE(signature(bytesOf(binary)).has_value());

  std::string deepXml;
  for (int i = 0; i < 1'000'000; ++i) deepXml += "<array>";
  for (int i = 0; i < 1'000'000; ++i) deepXml += "</array>";
  EXPECT_FALSE(signature(bytesOf(xml(deepXml))).has_value());
}

}  // namespace
