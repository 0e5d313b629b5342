#include "platform/QuickLookContent.h"

#include "platform/Files.h"
#include "platform/ImageSource.h"

#include <unicode/utf8.h>

#include <fstream>
#include <optional>

namespace platform {
namespace {

// The bytes read as text: valid UTF-8 (a sequence cut at the end of the read is dropped),
// no NUL and few other control characters. Empty when it is no text.
std::optional<std::string> textOfBytes(std::string bytes, bool cutShort) {
  std::size_t controls = 0;
  std::size_t validEnd = 0;
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(bytes.data()), at, length, c);
    if (c < 0) {
      // Only a sequence the read cut off may be broken.
      if (cutShort && length - start < 4) break;
      return std::nullopt;
    }
    if (c == 0) return std::nullopt;
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') ++controls;
    validEnd = static_cast<std::size_t>(at);
  }
  if (controls * 20 > bytes.size()) return std::nullopt;
  bytes.resize(validEnd);
  return bytes;
}

}  // namespace

QuickLookContent QuickLookContent::of(const std::string& path, std::size_t maxLines) {
  QuickLookContent content;
  if (path.empty() || !Files::exists(path) || Files::isFolder(path)) return content;
  if (ImageRef picture = ImageSource::thumbnail(path, kLargestPixel)) {
    content.kind = Kind::picture;
    content.picture = std::move(picture);
    return content;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return content;
  std::string bytes(kBytesRead, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  const bool cutShort = bytes.size() == kBytesRead;
  const auto text = textOfBytes(std::move(bytes), cutShort);
  if (!text) return content;
  content.kind = Kind::text;
  std::string line;
  for (const char c : *text) {
    if (content.lines.size() >= maxLines) break;
    if (c == '\n') {
      content.lines.push_back(std::move(line));
      line.clear();
    } else if (c == '\t') {
      line += "    ";
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty() && content.lines.size() < maxLines) content.lines.push_back(std::move(line));
  return content;
}

}  // namespace platform
