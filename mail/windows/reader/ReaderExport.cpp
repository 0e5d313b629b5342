#include "mail/windows/reader/ReaderExport.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "mail/windows/reader/ReaderHeader.h"

#include <algorithm>
#include <limits>

namespace mail::ReaderExport {

namespace {

bool isUnsafe(char32_t c) {
  return std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos || UnicodeText::isControlOrFormat(c);
}

std::string trimWhitespace(std::string_view text) { return TextTrim::whitespace(text); }

// The longest run of whole characters from the start that takes at most `maxBytes`.
std::string bytePrefix(std::string_view text, std::size_t maxBytes) {
  return UnicodeText::characterPrefix(text, std::numeric_limits<std::size_t>::max(), maxBytes).text;
}

// Leading dots and the blanks among and before them all go: ". .hidden" must not stay hidden.
std::string withoutLeadingDots(std::string text) {
  for (;;) {
    std::string trimmed = trimWhitespace(text);
    std::size_t dots = 0;
    while (dots < trimmed.size() && trimmed[dots] == '.') ++dots;
    if (dots == 0) return trimmed;
    text = trimmed.substr(dots);
  }
}

// An extension may take at most half of a name, so a long one still leaves room for the rest.
constexpr std::size_t kMaxExtensionBytes = kMaxFilenameBytes / 2;

}  // namespace

std::string safeFilename(std::string_view name, std::string_view fallback) {
  const std::string cleaned = ReaderHeader::clean(std::string(name)).value_or("");
  std::u32string scalars = UnicodeText::scalars(cleaned);
  for (char32_t& c : scalars) {
    if (isUnsafe(c)) c = U' ';
  }
  const std::string spaced =
      UnicodeText::join(UnicodeText::splitDroppingEmpty(UnicodeText::utf8(scalars), UnicodeText::isHorizontalWhiteSpace), " ");
  const std::string result =
      withoutLeadingDots(UnicodeText::characterPrefix(spaced, kMaxFilenameCharacters, kMaxFilenameBytes).text);
  if (result.empty()) return std::string(fallback);
  return result;
}

std::string withExtension(std::string_view stem, std::string_view extension) {
  // The stem gives way to the extension, cut between whole characters.
  const std::size_t room = kMaxFilenameBytes - 1 - std::min(extension.size(), kMaxExtensionBytes);
  std::string shortStem = trimWhitespace(bytePrefix(stem, room));
  if (shortStem.empty()) shortStem = "attachment";
  return shortStem + "." + std::string(extension);
}

std::string safeAttachmentName(std::string_view name) {
  // Split like a path: the extension follows the last dot of the last component, unless
  // that dot starts the component.
  std::string_view path = name;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t componentStart = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  std::string_view rest = name;
  std::string_view extension;
  if (dot != std::string_view::npos && dot > componentStart) {
    rest = path.substr(0, dot);
    extension = path.substr(dot + 1);
  }
  const std::string safeRest = safeFilename(rest, "attachment");
  if (extension.empty()) return safeRest;
  const std::string safeExtension = withoutLeadingDots(bytePrefix(safeFilename(extension, ""), kMaxExtensionBytes));
  if (safeExtension.empty()) return safeRest;
  return withExtension(safeRest, safeExtension);
}

std::string plainText(std::string_view subject, const std::vector<ReaderHeaderRow>& rows,
                      const std::optional<std::string>& body) {
  std::vector<std::string> lines;
  lines.push_back("Subject: " + ReaderHeader::clean(std::string(subject)).value_or("(no subject)"));
  for (const ReaderHeaderRow& row : rows) lines.push_back(row.label + ": " + row.value);
  lines.emplace_back();
  const std::string text = body ? TextTrim::whitespaceAndNewlines(*body) : std::string();
  lines.push_back(text.empty() ? "[This message has no plain-text part - use \u201CSave as Email (.eml)\u201D for the "
                                 "full content.]"
                               : text);
  return UnicodeText::join(lines, "\n");
}

}  // namespace mail::ReaderExport
