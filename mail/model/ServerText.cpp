#include "mail/model/ServerText.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

namespace mail::ServerText {

std::string shown(std::string_view text) {
  const std::string trimmed = TextTrim::whitespaceAndNewlines(text);
  if (!isShortened(trimmed)) return trimmed;
  return TextTrim::whitespaceAndNewlines(UnicodeText::characterPrefix(trimmed, kMostShownCharacters)) + "\u2026";
}

bool isShortened(std::string_view text) {
  const std::string trimmed = TextTrim::whitespaceAndNewlines(text);
  // Bytes first: no character is shorter than a byte, so a short text needs no breaking.
  return trimmed.size() > kMostShownCharacters && UnicodeText::characterCount(trimmed) > kMostShownCharacters;
}

std::string forLog(std::string_view text, std::string_view secret) {
  std::string logged(text);
  if (secret.empty()) return logged;
  constexpr std::string_view kBlank = "\u2022\u2022\u2022";
  for (std::size_t at = logged.find(secret); at != std::string::npos; at = logged.find(secret, at + kBlank.size())) {
    logged.replace(at, secret.size(), kBlank);
  }
  return logged;
}

}  // namespace mail::ServerText
