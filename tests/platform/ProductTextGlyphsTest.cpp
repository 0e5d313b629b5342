#include "platform/Canvas.h"
#include "platform/TextShaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>
#include <string>
#include <string_view>
#include <unicode/utf8.h>

using namespace platform;

namespace {

void appendUtf8(std::string& out, std::uint32_t codePoint) {
  char bytes[4];
  std::int32_t length = 0;
  UBool failed = false;
  U8_APPEND(reinterpret_cast<std::uint8_t*>(bytes), length, 4, static_cast<UChar32>(codePoint), failed);
  if (!failed) out.append(bytes, static_cast<std::size_t>(length));
}

// "U+0041 U+00E9 ..." for a failure message, as invisible characters print as nothing.
std::string codePoints(std::string_view text) {
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X ", static_cast<unsigned>(c));
    out += hex;
  }
  return out;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The value of the literal whose body (between the quotes) is `body`, escapes decoded.
std::string decodeLiteral(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    const char kind = body[++i];
    if (kind == 'x') {
      std::size_t end = i + 1;
      while (end < body.size() && isHex(body[end])) ++end;
      out += static_cast<char>(std::stoul(std::string(body.substr(i + 1, end - i - 1)), nullptr, 16));
      i = end - 1;
    } else if (kind == 'u' || kind == 'U') {
      const std::size_t digits = kind == 'u' ? 4 : 8;
      appendUtf8(out, static_cast<std::uint32_t>(std::stoul(std::string(body.substr(i + 1, digits)), nullptr, 16)));
      i += digits;
    } else if (kind == 'n') {
      out += '\n';
    } else if (kind == 't') {
      out += '\t';
    } else if (kind >= '0' && kind <= '7') {
      std::size_t end = i;
      while (end < body.size() && end < i + 3 && body[end] >= '0' && body[end] <= '7') ++end;
      out += static_cast<char>(std::stoul(std::string(body.substr(i, end - i)), nullptr, 8));
      i = end - 1;
    } else {
      out += kind;
    }
  }
  return out;
}

// Every string literal of C++ source, comments and character literals skipped.
std::vector<std::string> stringLiterals(std::string_view source) {
  std::vector<std::string> literals;
  std::size_t i = 0;
  while (i < source.size()) {
    if (source.substr(i, 2) == "//") {
      i = std::min(source.find('\n', i), source.size());
    } else if (source.substr(i, 2) == "/*") {
      i = std::min(source.find("*/", i + 2), source.size() - 2) + 2;
    } else if (source[i] == 'R' && i + 1 < source.size() && source[i + 1] == '"' &&
               (i == 0 || !std::isalnum(static_cast<unsigned char>(source[i - 1])) || source[i - 1] == '8')) {
      const std::size_t open = source.find('(', i + 2);
      if (open == std::string_view::npos) break;
      const std::string close = ")" + std::string(source.substr(i + 2, open - i - 2)) + "\"";
      const std::size_t end = std::min(source.find(close, open), source.size());
      literals.emplace_back(source.substr(open + 1, end - open - 1));
      i = std::min(end + close.size(), source.size());
    } else if (source[i] == '\'') {
      // A character literal, or a digit separator (1'000), which ends at the next non-digit.
      std::size_t end = i + 1;
      if (end < source.size() && source[end] == '\\') ++end;
      end = source.find('\'', end + 1);
      const bool separator = i > 0 && std::isxdigit(static_cast<unsigned char>(source[i - 1]));
      i = separator || end == std::string_view::npos ? i + 1 : end + 1;
    } else if (source[i] == '"') {
      std::size_t end = i + 1;
      while (end < source.size() && source[end] != '"' && source[end] != '\n') end += source[end] == '\\' ? 2 : 1;
      literals.push_back(decodeLiteral(source.substr(i + 1, std::min(end, source.size()) - i - 1)));
      i = end + 1;
    } else {
      ++i;
    }
  }
  return literals;
}

// The text split at every line break: a break is never drawn as a glyph.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t breakLength = 0;
    for (const std::string_view lineBreak : {"\n", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
      if (std::string_view(text).substr(i).starts_with(lineBreak)) breakLength = lineBreak.size();
    }
    if (breakLength == 0) {
      lines.back() += text[i++];
      continue;
    }
    lines.emplace_back();
    i += breakLength;
  }
  return lines;
}

bool isValidUtf8WithNonAscii(std::string_view text) {
  const bool nonAscii = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return nonAscii && TextShaping::validUtf8(text) == text;
}

// Each line of every literal of the product's sources that holds a character outside ASCII.
std::set<std::string> productTextsBeyondAscii() {
  namespace fs = std::filesystem;
  const fs::path root = QUORVEL_SOURCE_DIR;
  std::set<std::string> texts;
  for (const auto& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name.starts_with('.') || name.starts_with("build") || name == "tests" || name == "tools") {
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::stringstream contents;
      contents << file.rdbuf();
      for (const std::string& literal : stringLiterals(contents.str())) {
        for (const std::string& line : linesOf(literal)) {
          if (isValidUtf8WithNonAscii(line)) texts.insert(line);
        }
      }
    }
  }
  return texts;
}

TEST(ProductTextGlyphsTest, EveryTextBeyondAsciiThatTheProductShowsHasAGlyphForEachCharacter) {
  const std::set<std::string> texts = productTextsBeyondAscii();
  // The reading found the texts that once drew as empty boxes, and escaped ones.
  for (const char* known : {"🔒 Locked", "＋ New Note", "…", "⌘⇧V", "\u2713", "\u2303"}) {
    EXPECT_TRUE(texts.contains(known)) << known;
  }
  for (const std::string& text : texts) {
    for (const Font& font : {Font{13, FontWeight::regular}, Font{13, FontWeight::bold}}) {
      EXPECT_EQ(TextShaping::missingGlyphCount(text, font), 0) << '"' << text << "\" " << codePoints(text);
    }
  }
}

TEST(ProductTextGlyphsTest, CharactersTheFirstFamilyLacksComeFromTheFallbacksAndEmojiInColour) {
  const Font font{13, FontWeight::regular};
  EXPECT_EQ(TextShaping::familyAt("Locked", font, 0), "Inter");
  EXPECT_EQ(TextShaping::familyAt("⌘⇧V", font, 0), "Inter");
  EXPECT_EQ(TextShaping::familyAt("\u2699 Settings", font, 0), "DejaVu Sans");
  EXPECT_EQ(TextShaping::familyAt("🔒 Locked", font, 0), "Noto Color Emoji");
  EXPECT_NE(TextShaping::familyAt("＋ New Note", font, 0), "Inter");
  // A character no installed font has is reported, not silently drawn as something else.
  EXPECT_EQ(TextShaping::missingGlyphCount("\U0010FFFD", font), 1);

  // Drawn in black, the padlock still shows colours: the colour bitmap, scaled to the text.
  Canvas canvas(40, 40, 2);
  canvas.drawText("🔒", Point{2, 16}, Font{.size = 13}, Color{0, 0, 0, 1});
  const ImageRef image = canvas.finish();
  int coloured = 0, inked = 0;
  for (int y = 0; y < image->height(); ++y) {
    for (int x = 0; x < image->width(); ++x) {
      const Pixel p = image->pixel(x, y);
      if (p.a == 0) continue;
      ++inked;
      if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 40) ++coloured;
    }
  }
  EXPECT_GT(coloured, 50);
  // About one em at twice the scale: neither the 109-pixel bitmap nor a speck.
  EXPECT_LT(inked, 30 * 30);
  EXPECT_GT(Canvas::measureText("🔒", Font{.size = 13}).width, 10);
  EXPECT_LT(Canvas::measureText("🔒", Font{.size = 13}).width, 20);
}

}  // namespace
