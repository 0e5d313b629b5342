#pragma once

#include "platform/Appearance.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The character that stands for an attachment in attributed text (U+FFFC).
inline constexpr std::string_view kAttachmentCharacter = "\xEF\xBF\xBC";

// A font of attributed text: the system family at a size, with symbolic traits. Italic is
// drawn with an oblique slant.
struct TextFont {
  double pointSize = 13;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const TextFont&, const TextFont&) = default;
};

// A text colour: components (which may fail to convert to sRGB, as a component that is not a
// number does), a named colour of the system catalogue that follows the appearance, or a
// pattern.
struct TextColor {
  enum class Kind { components, catalog, pattern };
  Kind kind = Kind::components;
  Color components;
  NamedColor named = NamedColor::label;

  static TextColor rgb(Color color) { return TextColor{Kind::components, color, NamedColor::label}; }
  static TextColor catalog(NamedColor name) { return TextColor{Kind::catalog, Color{}, name}; }
  static TextColor pattern() { return TextColor{Kind::pattern, Color{}, NamedColor::label}; }
  friend bool operator==(const TextColor&, const TextColor&) = default;
};

// The value of a link attribute: an address object, a string, or some other object.
struct TextLink {
  enum class Kind { url, string, other };
  Kind kind = Kind::url;
  std::string text;
  friend bool operator==(const TextLink&, const TextLink&) = default;
};

struct ParagraphStyle {
  enum class Alignment { natural, left, center, right, justified };
  Alignment alignment = Alignment::natural;
  bool hasTextLists = false;
  bool hasTextBlocks = false;
  double firstLineHeadIndent = 0;
  double headIndent = 0;
  double tailIndent = 0;
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// What an attachment character holds: a picture to show, the file contents it came from, and
// the bounds it is drawn in (empty for the picture's own size).
struct TextAttachment {
  ImageRef image;
  std::optional<std::string> fileContents;
  Rect bounds;
  friend bool operator==(const TextAttachment& a, const TextAttachment& b) {
    return a.image == b.image && a.fileContents == b.fileContents && a.bounds == b.bounds;
  }
};

// The attributes of one stretch of attributed text. Attributes the program has no field for
// (a background colour, a shadow) are kept by name in `otherKeys`.
struct TextAttributes {
  std::optional<TextFont> font{};
  std::optional<TextColor> foregroundColor{};
  std::optional<int> underlineStyle{};
  std::optional<int> strikethroughStyle{};
  std::optional<TextLink> link{};
  std::optional<ParagraphStyle> paragraphStyle{};
  std::optional<double> kern{};
  std::optional<int> ligature{};
  std::optional<double> tracking{};
  std::optional<TextAttachment> attachment{};
  std::vector<std::string> otherKeys{};
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// A range of attributed text in bytes of its UTF-8 string.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// UTF-8 text with attributes over stretches of it. Neighbouring stretches always differ in
// their attributes, so an enumeration gives each attribute run once.
class AttributedString {
 public:
  struct Run {
    std::size_t length = 0;
    TextAttributes attributes;
    friend bool operator==(const Run&, const Run&) = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});

  const std::string& string() const { return text_; }
  std::size_t length() const { return text_.size(); }
  const std::vector<Run>& runs() const { return runs_; }

  void append(std::string_view text, const TextAttributes& attributes);
  void append(const AttributedString& other);
  // The attributes of the character at `index`; empty past the end.
  TextAttributes attributes(std::size_t index) const;
  // Every attribute run inside `range`, in order, clipped to it.
  void enumerateAttributes(TextRange range, const std::function<void(const TextAttributes&, TextRange)>& body) const;
  void enumerateAttributes(const std::function<void(const TextAttributes&, TextRange)>& body) const {
    enumerateAttributes(TextRange{0, length()}, body);
  }
  // Changes the attributes of every run inside `range` in place.
  void modifyAttributes(TextRange range, const std::function<void(TextAttributes&)>& change);
  void setAttributes(TextRange range, const TextAttributes& attributes);
  // Replaces the characters of `range` (clipped to the text) with `replacement`.
  void replace(TextRange range, const AttributedString& replacement);
  AttributedString substring(TextRange range) const;

  // A document read by the platform's HTML importer: UTF-8 HTML in, none for text that is no
  // UTF-8. The importer loads nothing: no address, file or style sheet is ever opened; only
  // pictures inlined as data addresses become attachments (their file contents, no picture).
  static std::optional<AttributedString> fromHTML(std::string_view html);
  // The platform's own serialised form of attributed text, as rich-text pasteboard items hold
  // it; reading anything else fails.
  std::string serialized() const;
  static std::optional<AttributedString> deserialize(std::string_view bytes);

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  void mergeNeighbours();

  std::string text_;
  std::vector<Run> runs_;
};

// A picture made from the bytes of an image file (PNG); empty when they are no picture.
ImageRef imageFromFileContents(std::string_view bytes);

}  // namespace platform
