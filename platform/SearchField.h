#pragma once

#include "platform/TextField.h"

namespace platform {

// A search field: an editable field with a magnifier at the left and "Search" as its
// placeholder.
class SearchField : public TextField {
 public:
  static constexpr double kIconWidth = 20;

  SearchField();

 protected:
  void draw(Canvas& canvas) override;
  double horizontalInset() const override { return kIconWidth; }
};

}  // namespace platform
