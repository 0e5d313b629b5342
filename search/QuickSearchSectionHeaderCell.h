#pragma once

#include "platform/View.h"

#include <string>

// A section header of the quick search list: the title in capitals, small and semibold.
// Header rows are never selected, so it has no selected look.
class QuickSearchSectionHeaderCell : public platform::View {
 public:
  static constexpr const char* reuseID = "QuickSearchSectionHeaderCell";

  QuickSearchSectionHeaderCell() { setIdentifier(reuseID); }

  std::string titleText;
  double leftPad = 12;

  // The text as drawn.
  std::string drawnText() const;
  std::string describe() const override;

 protected:
  void draw(platform::Canvas& canvas) override;
};
