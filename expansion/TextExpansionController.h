#pragma once

#include "expansion/TextExpansion.h"

#include <functional>

// Text expansion as the application shell drives it.
// Placeholder: it loads its keywords on start and tells whether it would watch the keyboard;
// the keyboard tap comes with the text-expansion feature.
class TextExpansionController {
 public:
  std::function<TextExpansion::KeywordMap()> keywordProvider;
  TextExpansion::KeywordMap cachedKeywords;

  void start();
  void tearDown();

  bool isWatching() const { return watching_; }
  int startsForTesting() const { return starts_; }

 private:
  bool watching_ = false;
  int starts_ = 0;
};
