/*
 * Keeps formatted text as one UTF-8 string beside a list of runs that store only lengths, so a
 * run's position is the sum of the lengths before it. The lengths add up to the text's size, no
 * run is empty and neighbours differ; append and mergeNeighbours uphold this, and the other edits
 * go through one of them. Equality relies on it, because it compares the run lists directly. The
 * serialised form is a magic line followed by a JSON array of runs, which deserialize feeds back
 * through append.
 */
#include "platform/AttributedText.h"

#include "platform/Base64.h"

#include <algorithm>
#include <cairo.h>
#include <cstring>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// The first bytes of the serialised form, so other rich text is told apart at once.
constexpr std::string_view kSerializedMagic = "quorvel-attributed-text/1\n";

// The key present tells colorFromJson the kind. A catalogue colour is stored as its enumerator's
// number, so reordering NamedColor would change the meaning of text already serialised.
nlohmann::json colorJson(const TextColor& color) {
  switch (color.kind) {
    case TextColor::Kind::components:
      return {{"rgba", {color.components.red, color.components.green, color.components.blue, color.components.alpha}}};
    case TextColor::Kind::catalog:
      return {{"named", static_cast<int>(color.named)}};
    case TextColor::Kind::pattern:
      return {{"pattern", true}};
  }
  return {};
}

std::optional<TextColor> colorFromJson(const nlohmann::json& json) {
  if (json.contains("rgba")) {
    const auto& c = json.at("rgba");
    return TextColor::rgb(Color{c.at(0).get<double>(), c.at(1).get<double>(), c.at(2).get<double>(), c.at(3).get<double>()});
  }
  if (json.contains("named")) {
    const int named = json.at("named").get<int>();
    // The check runs before the cast and needs `link` to stay the last enumerator. A refused
    // number leaves the colour unset, and the rest of the text still loads.
    if (named < 0 || named > static_cast<int>(NamedColor::link)) return std::nullopt;
    return TextColor::catalog(static_cast<NamedColor>(named));
  }
  if (json.contains("pattern")) return TextColor::pattern();
  return std::nullopt;
}

// Only attributes that are set get a key, so a missing key reads back as unset. Font, link and
// paragraph are arrays read by position: their order here and in attributesFromJson must change
// together.
nlohmann::json attributesJson(const TextAttributes& a) {
  nlohmann::json json = nlohmann::json::object();
  if (a.font) json["font"] = {a.font->pointSize, a.font->bold, a.font->italic};
  if (a.foregroundColor) json["color"] = colorJson(*a.foregroundColor);
  if (a.underlineStyle) json["underline"] = *a.underlineStyle;
  if (a.strikethroughStyle) json["strikethrough"] = *a.strikethroughStyle;
  if (a.link) json["link"] = {static_cast<int>(a.link->kind), a.link->text};
  if (a.paragraphStyle) {
    const ParagraphStyle& p = *a.paragraphStyle;
    json["paragraph"] = {static_cast<int>(p.alignment), p.hasTextLists, p.hasTextBlocks, p.firstLineHeadIndent,
                         p.headIndent, p.tailIndent};
  }
  if (a.kern) json["kern"] = *a.kern;
  if (a.ligature) json["ligature"] = *a.ligature;
  if (a.tracking) json["tracking"] = *a.tracking;
  // The picture itself is not written; the reader decodes it again from the file contents.
  if (a.attachment) json["attachment"] = base64Encode(a.attachment->fileContents.value_or(""));
  if (!a.otherKeys.empty()) json["other"] = a.otherKeys;
  return json;
}

// A value of the wrong type or an array that is too short throws a JSON exception from here, which
// deserialize turns into none.
TextAttributes attributesFromJson(const nlohmann::json& json) {
  TextAttributes a;
  if (json.contains("font")) {
    const auto& f = json.at("font");
    a.font = TextFont{f.at(0).get<double>(), f.at(1).get<bool>(), f.at(2).get<bool>()};
  }
  if (json.contains("color")) a.foregroundColor = colorFromJson(json.at("color"));
  if (json.contains("underline")) a.underlineStyle = json.at("underline").get<int>();
  if (json.contains("strikethrough")) a.strikethroughStyle = json.at("strikethrough").get<int>();
  if (json.contains("link")) {
    // Clamped so that the cast yields a real enumerator: a stored 7 becomes 2, `other`.
    const int kind = std::clamp(json.at("link").at(0).get<int>(), 0, 2);
    a.link = TextLink{static_cast<TextLink::Kind>(kind), json.at("link").at(1).get<std::string>()};
  }
  if (json.contains("paragraph")) {
    const auto& p = json.at("paragraph");
    // The limits are those of the enum, natural at 0 to justified at 4, so a stored 9 reads as
    // justified. A new alignment needs the upper limit raised.
    const int alignment = std::clamp(p.at(0).get<int>(), 0, 4);
    a.paragraphStyle = ParagraphStyle{static_cast<ParagraphStyle::Alignment>(alignment), p.at(1).get<bool>(),
                                      p.at(2).get<bool>(), p.at(3).get<double>(), p.at(4).get<double>(),
                                      p.at(5).get<double>()};
  }
  if (json.contains("kern")) a.kern = json.at("kern").get<double>();
  if (json.contains("ligature")) a.ligature = json.at("ligature").get<int>();
  if (json.contains("tracking")) a.tracking = json.at("tracking").get<double>();
  if (json.contains("attachment")) {
    TextAttachment attachment;
    // When the decoding gives nothing, the attachment is still set, with neither contents nor
    // picture.
    if (auto bytes = base64Decode(json.at("attachment").get<std::string>())) {
      attachment.fileContents = std::string(bytes->begin(), bytes->end());
      attachment.image = imageFromFileContents(*attachment.fileContents);
    }
    a.attachment = std::move(attachment);
  }
  if (json.contains("other")) a.otherKeys = json.at("other").get<std::vector<std::string>>();
  return a;
}

// Cairo hands its read callback a single pointer, so the bytes and the position in them travel
// together. The bytes are only viewed and must outlive the decoding.
struct PngReader {
  std::string_view bytes;
  std::size_t offset = 0;
};

cairo_status_t readPngChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // Cairo needs exactly `length` bytes, so a short remainder is an error and not a partial read:
  // with 10 bytes and offset 8, a request for 4 fails. The offset grows only after this check, so
  // the subtraction cannot wrap.
  if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

AttributedString::AttributedString(std::string text, TextAttributes attributes) : text_(std::move(text)) {
  // Empty text gets no run and its attributes are dropped, since every run must cover at least one
  // byte.
  if (!text_.empty()) runs_.push_back(Run{text_.size(), std::move(attributes)});
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes) {
  if (text.empty()) return;
  text_.append(text);
  // Equal attributes lengthen the last run, which keeps neighbours different without a later
  // merge.
  if (!runs_.empty() && runs_.back().attributes == attributes) {
    runs_.back().length += text.size();
    return;
  }
  runs_.push_back(Run{text.size(), attributes});
}

void AttributedString::append(const AttributedString& other) {
  std::size_t offset = 0;
  for (const Run& run : other.runs_) {
    append(std::string_view(other.text_).substr(offset, run.length), run.attributes);
    offset += run.length;
  }
}

TextAttributes AttributedString::attributes(std::size_t index) const {
  std::size_t start = 0;
  for (const Run& run : runs_) {
    // With runs of 3 and 4 bytes, index 2 falls in the first and 3 in the second; 7 passes both
    // and gets empty attributes.
    if (index < start + run.length) return run.attributes;
    start += run.length;
  }
  return {};
}

void AttributedString::enumerateAttributes(TextRange range,
                                           const std::function<void(const TextAttributes&, TextRange)>& body) const {
  const std::size_t end = std::min(range.end(), text_.size());
  std::size_t start = 0;
  for (const Run& run : runs_) {
    const std::size_t runEnd = start + run.length;
    // Clips the run to the range in positions of the whole text. With two runs of 5 bytes and a
    // range at 3 of length 4, the body gets 3 with length 2, then 5 with length 2.
    const std::size_t from = std::max(start, range.location);
    const std::size_t to = std::min(runEnd, end);
    if (from < to) body(run.attributes, TextRange{from, to - from});
    start = runEnd;
    if (start >= end) break;
  }
}

// Rebuilds the run list, cutting runs at the edges of the range. One run of 10 bytes with a range
// at 3 of length 4 becomes 3, 4 and 3, and only the middle piece goes to `change`. The callback
// runs once per overlapped run, on a copy of its attributes.
void AttributedString::modifyAttributes(TextRange range, const std::function<void(TextAttributes&)>& change) {
  const std::size_t end = std::min(range.end(), text_.size());
  if (range.location >= end) return;
  std::vector<Run> split;
  std::size_t start = 0;
  for (const Run& run : runs_) {
    const std::size_t runEnd = start + run.length;
    // Clamping to the run covers runs outside the range too: both cuts fall on the same edge, the
    // middle piece is empty and the run is kept whole.
    const std::size_t from = std::clamp(range.location, start, runEnd);
    const std::size_t to = std::clamp(end, start, runEnd);
    if (from > start) split.push_back(Run{from - start, run.attributes});
    if (to > from) {
      Run changed{to - from, run.attributes};
      change(changed.attributes);
      split.push_back(std::move(changed));
    }
    if (runEnd > to) split.push_back(Run{runEnd - to, run.attributes});
    start = runEnd;
  }
  runs_ = std::move(split);
  // The change may have made pieces equal to their neighbours; if it altered nothing, the cut
  // pieces join again here.
  mergeNeighbours();
}

void AttributedString::setAttributes(TextRange range, const TextAttributes& attributes) {
  // Assigns the whole set, so attributes missing from the new one are cleared, not kept.
  modifyAttributes(range, [&](TextAttributes& a) { a = attributes; });
}

AttributedString AttributedString::substring(TextRange range) const {
  AttributedString result;
  enumerateAttributes(range, [&](const TextAttributes& a, TextRange r) {
    result.append(std::string_view(text_).substr(r.location, r.length), a);
  });
  return result;
}

// Assembles head, replacement and tail in a separate string and assigns it last, so the
// replacement may be this very string. A location past the end is clamped, which makes the call an
// append.
void AttributedString::replace(TextRange range, const AttributedString& replacement) {
  const std::size_t location = std::min(range.location, text_.size());
  const std::size_t end = std::min(range.end(), text_.size());
  AttributedString result = substring(TextRange{0, location});
  result.append(replacement);
  result.append(substring(TextRange{end, text_.size() - end}));
  *this = std::move(result);
}

void AttributedString::mergeNeighbours() {
  std::vector<Run> merged;
  for (Run& run : runs_) {
    if (run.length == 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes) {
      merged.back().length += run.length;
      continue;
    }
    merged.push_back(std::move(run));
  }
  runs_ = std::move(merged);
}

// Each run carries its own text, so no offsets are stored. Runs must break between whole
// characters, because the JSON dump throws on broken UTF-8.
std::string AttributedString::serialized() const {
  nlohmann::json runs = nlohmann::json::array();
  std::size_t offset = 0;
  for (const Run& run : runs_) {
    runs.push_back({{"text", text_.substr(offset, run.length)}, {"attributes", attributesJson(run.attributes)}});
    offset += run.length;
  }
  return std::string(kSerializedMagic) + runs.dump();
}

std::optional<AttributedString> AttributedString::deserialize(std::string_view bytes) {
  if (!bytes.starts_with(kSerializedMagic)) return std::nullopt;
  // With exceptions off, malformed JSON gives a discarded value, which the array test below
  // refuses.
  const nlohmann::json json =
      nlohmann::json::parse(bytes.substr(kSerializedMagic.size()), nullptr, /*allow_exceptions=*/false);
  if (!json.is_array()) return std::nullopt;
  try {
    AttributedString result;
    for (const auto& run : json) {
      // Going through append restores the run rules whatever the input holds: empty texts vanish
      // and equal neighbours merge.
      result.append(run.at("text").get<std::string>(), attributesFromJson(run.at("attributes")));
    }
    return result;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

ImageRef imageFromFileContents(std::string_view bytes) {
  PngReader reader{bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPngChunk, &reader);
  // On failure cairo returns a surface in an error state, not null, so the status is what tells,
  // and the surface is released on this path too.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  auto image = Image::make(width, height);
  for (int y = 0; y < height; ++y) {
    // Rows are copied one by one because cairo's stride may differ from the image's row length.
    std::memcpy(image->mutableRow(y), data + static_cast<std::ptrdiff_t>(y) * stride, image->bytesPerRow());
  }
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace platform
