#include "expansion/TextExpansionController.h"

#include "platform/Accessibility.h"

void TextExpansionController::start() {
  ++starts_;
  if (watching_) return;
  cachedKeywords = keywordProvider ? keywordProvider() : TextExpansion::KeywordMap{};
  watching_ = platform::Accessibility::isProcessTrusted();
}

void TextExpansionController::tearDown() { watching_ = false; }
