#include "mail/message/RFC2047.h"

#include "app/UnicodeText.h"
#include "platform/Base64.h"

#include <vector>

namespace mail::RFC2047 {
namespace {

constexpr std::size_t kWordLimit = 76;  // a word must stay shorter than this

std::size_t wordLength(std::size_t bytes) { return 4 * ((bytes + 2) / 3) + 12; }

}  // namespace

bool needsEncoding(std::string_view text) { return !UnicodeText::isAscii(text); }

std::string encodeIfNeeded(std::string_view text) {
  if (!needsEncoding(text)) return std::string(text);
  return encode(text);
}

std::string encode(std::string_view text) {
  // Chunks never split a character, so each word decodes on its own.
  std::vector<std::string_view> chunks;
  std::size_t chunkStart = 0;
  std::size_t chunkEnd = 0;
  while (chunkEnd < text.size()) {
    const std::size_t length = UnicodeText::scalarLength(text, chunkEnd);
    if (chunkEnd > chunkStart && wordLength(chunkEnd + length - chunkStart) >= kWordLimit) {
      chunks.push_back(text.substr(chunkStart, chunkEnd - chunkStart));
      chunkStart = chunkEnd;
    }
    chunkEnd += length;
  }
  if (chunkEnd > chunkStart) chunks.push_back(text.substr(chunkStart, chunkEnd - chunkStart));

  std::string out;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) out += "\r\n ";
    out += "=?UTF-8?B?";
    out += platform::base64Encode(chunks[i]);
    out += "?=";
  }
  return out;
}

}  // namespace mail::RFC2047
