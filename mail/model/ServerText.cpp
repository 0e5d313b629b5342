#include "mail/model/ServerText.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

namespace mail::ServerText {

namespace {

UnicodeText::BoundedPrefix kept(std::string_view text) {
  return UnicodeText::characterPrefix(TextTrim::whitespaceAndNewlinesView(text), kMostShownCharacters, kMostShownBytes);
}

}  // namespace

std::string shown(std::string_view text) {
  UnicodeText::BoundedPrefix prefix = kept(text);
  if (prefix.isWhole) return std::move(prefix.text);
  return TextTrim::whitespaceAndNewlines(prefix.text) + "\u2026";
}

bool isShortened(std::string_view text) { return !kept(text).isWhole; }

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
